#include "card_rectangle.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <optional>

namespace {

// The corners clockwise from the top left, each with the side that ends in it and the side that
// starts from it, and where its arc begins on the square corner's circle.
struct TCornerWay {
  TCardRectangle::TCorner Corner;
  TCardRectangle::TSide SideIn;
  TCardRectangle::TSide SideOut;
  qreal StartAngle;
};

constexpr std::array<TCornerWay, 4> Clockwise{{
    {cTopLeft, TCardRectangle::sLeft, TCardRectangle::sTop, 180},
    {cTopRight, TCardRectangle::sTop, TCardRectangle::sRight, 90},
    {cBottomRight, TCardRectangle::sRight, TCardRectangle::sBottom, 0},
    {cBottomLeft, TCardRectangle::sBottom, TCardRectangle::sLeft, 270},
}};

QPointF CornerPoint(const QRectF& aShape, TCardRectangle::TCorner aCorner) {
  switch (aCorner) {
  case cTopLeft:
    return aShape.topLeft();
  case cTopRight:
    return aShape.topRight();
  case cBottomRight:
    return aShape.bottomRight();
  case cBottomLeft:
    return aShape.bottomLeft();
  }
  return {};
}

// The square that holds a corner's arc.
QRectF ArcSquare(const QRectF& aShape, TCardRectangle::TCorner aCorner, qreal aRadius) {
  const QPointF lCorner = CornerPoint(aShape, aCorner);
  const qreal lX =
      aCorner == cTopLeft || aCorner == cBottomLeft ? lCorner.x() : lCorner.x() - 2 * aRadius;
  const qreal lY =
      aCorner == cTopLeft || aCorner == cTopRight ? lCorner.y() : lCorner.y() - 2 * aRadius;
  return QRectF(lX, lY, 2 * aRadius, 2 * aRadius);
}

// A corner, rounded or square, drawn on from the current point or started at its far end. (A
// path takes no arc of radius 0, so a square corner is its point.)
void CornerTo(QPainterPath& aPath, const QRectF& aShape, const TCornerWay& aWay, qreal aRadius) {
  if (aRadius > 0)
    aPath.arcTo(ArcSquare(aShape, aWay.Corner, aRadius), aWay.StartAngle, -90);
  else
    aPath.lineTo(CornerPoint(aShape, aWay.Corner));
}

void MoveToCorner(QPainterPath& aPath, const QRectF& aShape, const TCornerWay& aWay,
                  qreal aRadius) {
  if (aRadius > 0)
    aPath.arcMoveTo(ArcSquare(aShape, aWay.Corner, aRadius), aWay.StartAngle - 90);
  else
    aPath.moveTo(CornerPoint(aShape, aWay.Corner));
}

// The outline clockwise from the top left. With aSides, the sides left out break the line; a
// corner is rounded only where both its sides are drawn.
QPainterPath Outline(const QRectF& aShape, TCardRectangle::TCorners aCorners, qreal aRadius,
                     std::optional<TCardRectangle::TSides> aSides) {
  const auto lDrawn = [&](TCardRectangle::TSide aSide) {
    return !aSides || aSides->testFlag(aSide);
  };
  const auto lRadius = [&](const TCornerWay& aWay) {
    return aCorners.testFlag(aWay.Corner) && lDrawn(aWay.SideIn) && lDrawn(aWay.SideOut) ? aRadius
                                                                                         : 0;
  };
  QPainterPath lPath;
  bool lDrawing = false;
  for (const TCornerWay& lWay : Clockwise) {
    if (lDrawing)
      CornerTo(lPath, aShape, lWay, lRadius(lWay));
    else if (lDrawn(lWay.SideOut))
      MoveToCorner(lPath, aShape, lWay, lRadius(lWay));
    lDrawing = lDrawn(lWay.SideOut);
  }
  // Back to the start along the left side.
  if (lDrawing)
    CornerTo(lPath, aShape, Clockwise.front(), lRadius(Clockwise.front()));
  return lPath;
}

} // namespace

TCardRectangle::TCardRectangle(QWidget* aParent) : QWidget(aParent) {}

void TCardRectangle::SetFill(const QColor& aFill) {
  FFill = aFill;
  update();
}

void TCardRectangle::SetStroke(const QColor& aStroke) {
  FStroke = aStroke;
  update();
}

void TCardRectangle::SetRadius(qreal aRadius) {
  FRadius = aRadius;
  update();
}

void TCardRectangle::SetSides(TSides aSides) {
  FSides = aSides;
  update();
}

void TCardRectangle::SetCorners(TCorners aCorners) {
  if (aCorners == FCorners)
    return;
  FCorners = aCorners;
  update();
}

void TCardRectangle::paintEvent(QPaintEvent*) {
  QPainter lPainter(this);
  lPainter.setRenderHint(QPainter::Antialiasing);
  // A one-pixel line on whole pixels.
  const QRectF lShape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  lPainter.setPen(Qt::NoPen);
  lPainter.setBrush(FFill);
  lPainter.drawPath(Outline(lShape, FCorners, FRadius, std::nullopt));
  lPainter.setPen(QPen(FStroke, 1));
  lPainter.setBrush(Qt::NoBrush);
  lPainter.drawPath(Outline(lShape, FCorners, FRadius, FSides));
}
