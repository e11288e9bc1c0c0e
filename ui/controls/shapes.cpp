#include "shapes.h"

#include "icon_renderer.h"

#include <QPainter>

// ---- TRectangle ------------------------------------------------------------------------------

TRectangle::TRectangle(QWidget* aParent) : QWidget(aParent) {}

void TRectangle::SetFill(const QColor& aFill) {
  FFill = aFill;
  update();
}

void TRectangle::SetStroke(const QColor& aStroke) {
  FStroke = aStroke;
  update();
}

void TRectangle::SetStrokeEnabled(bool aEnabled) {
  FStrokeEnabled = aEnabled;
  update();
}

void TRectangle::SetStrokeThickness(qreal aThickness) {
  FStrokeThickness = aThickness;
  update();
}

void TRectangle::SetRadius(qreal aRadius) {
  FRadius = aRadius;
  update();
}

void TRectangle::SetOpacity(qreal aOpacity) {
  FOpacity = aOpacity;
  update();
}

void TRectangle::paintEvent(QPaintEvent*) {
  if (FOpacity <= 0)
    return;
  QPainter lPainter(this);
  lPainter.setRenderHint(QPainter::Antialiasing);
  lPainter.setOpacity(FOpacity);
  const qreal lInset = FStrokeEnabled ? FStrokeThickness / 2 : 0;
  const QRectF lShape = QRectF(rect()).adjusted(lInset, lInset, -lInset, -lInset);
  lPainter.setPen(FStrokeEnabled ? QPen(FStroke, FStrokeThickness) : QPen(Qt::NoPen));
  lPainter.setBrush(FFill);
  lPainter.drawRoundedRect(lShape, FRadius, FRadius);
}

// ---- TLine -----------------------------------------------------------------------------------

TLine::TLine(QWidget* aParent) : QWidget(aParent) {}

void TLine::SetStroke(const QColor& aStroke) {
  FStroke = aStroke;
  update();
}

void TLine::paintEvent(QPaintEvent*) {
  QPainter lPainter(this);
  lPainter.fillRect(QRect(width() - 1, 0, 1, height()), FStroke);
}

// ---- TPath -----------------------------------------------------------------------------------

TPath::TPath(QWidget* aParent) : QWidget(aParent) {}

void TPath::SetData(const QString& aData) {
  FData = aData;
  update();
}

void TPath::SetFill(const QColor& aFill) {
  FFill = aFill;
  update();
}

void TPath::paintEvent(QPaintEvent*) {
  QPainter lPainter(this);
  DrawIconPath(lPainter, rect(), FData, FFill);
}
