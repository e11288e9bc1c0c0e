#pragma once

#include <QGraphicsBlurEffect>
#include <QGraphicsDropShadowEffect>

// A soft halo of one colour around what its widget paints. Opacity 0 switches it off, so that an
// idle glow costs nothing.
class TGlowEffect : public QGraphicsDropShadowEffect {
  Q_OBJECT
  Q_PROPERTY(qreal Opacity READ Opacity WRITE SetOpacity)

public:
  explicit TGlowEffect(QObject* aParent);

  QColor GlowColor() const { return FGlowColor; }
  void SetGlowColor(const QColor& aColor);
  qreal Softness() const { return FSoftness; }
  void SetSoftness(qreal aSoftness);
  qreal Opacity() const { return FOpacity; }
  void SetOpacity(qreal aOpacity);

private:
  void Apply();

  QColor FGlowColor = Qt::white;
  qreal FSoftness = 0.4;
  qreal FOpacity = 1;
};

// Blurs what its widget paints; switched off unless enabled.
class TBlurEffect : public QGraphicsBlurEffect {
  Q_OBJECT

public:
  explicit TBlurEffect(QObject* aParent);

  qreal Softness() const { return FSoftness; }
  void SetSoftness(qreal aSoftness);

private:
  qreal FSoftness = 0.3;
};
