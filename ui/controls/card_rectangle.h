#pragma once

#include <QColor>
#include <QWidget>

// The background of a list row: a rectangle whose corners are rounded one by one and whose sides
// are stroked one by one, so that a group header and the rows below it draw as one card. The
// stroke lies inside the bounds.
class TCardRectangle : public QWidget {
  Q_OBJECT
  Q_PROPERTY(TCorners Corners READ Corners WRITE SetCorners)

public:
  enum TCorner { cTopLeft = 0x1, cTopRight = 0x2, cBottomLeft = 0x4, cBottomRight = 0x8 };
  Q_DECLARE_FLAGS(TCorners, TCorner)
  Q_FLAG(TCorners)
  enum TSide { sTop = 0x1, sRight = 0x2, sBottom = 0x4, sLeft = 0x8 };
  Q_DECLARE_FLAGS(TSides, TSide)

  explicit TCardRectangle(QWidget* aParent);

  void SetFill(const QColor& aFill);
  void SetStroke(const QColor& aStroke);
  void SetRadius(qreal aRadius);
  TSides Sides() const { return FSides; }
  void SetSides(TSides aSides);
  TCorners Corners() const { return FCorners; }
  void SetCorners(TCorners aCorners);

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  QColor FFill = Qt::white;
  QColor FStroke = Qt::black;
  qreal FRadius = 0;
  TSides FSides = TSides(sTop | sRight | sBottom | sLeft);
  TCorners FCorners = TCorners(cTopLeft | cTopRight | cBottomLeft | cBottomRight);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCardRectangle::TCorners)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCardRectangle::TSides)

using TCorners = TCardRectangle::TCorners;
using enum TCardRectangle::TCorner;
