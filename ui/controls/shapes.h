#pragma once

#include <QColor>
#include <QWidget>

// The drawing primitives the controls are built of.

// A rectangle with rounded corners: a fill, and a stroke drawn inside its bounds.
class TRectangle : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qreal Opacity READ Opacity WRITE SetOpacity)

public:
  explicit TRectangle(QWidget* aParent);

  QColor Fill() const { return FFill; }
  void SetFill(const QColor& aFill);
  QColor Stroke() const { return FStroke; }
  void SetStroke(const QColor& aStroke);
  bool StrokeEnabled() const { return FStrokeEnabled; }
  void SetStrokeEnabled(bool aEnabled);
  qreal StrokeThickness() const { return FStrokeThickness; }
  void SetStrokeThickness(qreal aThickness);
  qreal Radius() const { return FRadius; }
  void SetRadius(qreal aRadius);
  qreal Opacity() const { return FOpacity; }
  void SetOpacity(qreal aOpacity);

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  QColor FFill = Qt::transparent;
  QColor FStroke = Qt::black;
  bool FStrokeEnabled = false;
  qreal FStrokeThickness = 1;
  qreal FRadius = 0;
  qreal FOpacity = 1;
};

// A line along the right-hand edge of its bounds.
class TLine : public QWidget {
  Q_OBJECT

public:
  explicit TLine(QWidget* aParent);

  QColor Stroke() const { return FStroke; }
  void SetStroke(const QColor& aStroke);

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  QColor FStroke = Qt::black;
};

// An outline in SVG path syntax filled with one colour, fitted to its bounds.
class TPath : public QWidget {
  Q_OBJECT

public:
  explicit TPath(QWidget* aParent);

  QString Data() const { return FData; }
  void SetData(const QString& aData);
  QColor Fill() const { return FFill; }
  void SetFill(const QColor& aFill);

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  QString FData;
  QColor FFill = Qt::black;
};
