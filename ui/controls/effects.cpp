#include "effects.h"

namespace {

// Softness is given as a fraction; these turn it into blur radii in pixels that look alike at
// the sizes the controls have.
constexpr qreal GlowRadiusPerSoftness = 25;
constexpr qreal BlurRadiusPerSoftness = 8;

} // namespace

// ---- TGlowEffect -----------------------------------------------------------------------------

TGlowEffect::TGlowEffect(QObject* aParent) : QGraphicsDropShadowEffect(aParent) {
  setOffset(0, 0);
  Apply();
}

void TGlowEffect::SetGlowColor(const QColor& aColor) {
  FGlowColor = aColor;
  Apply();
}

void TGlowEffect::SetSoftness(qreal aSoftness) {
  FSoftness = aSoftness;
  Apply();
}

void TGlowEffect::SetOpacity(qreal aOpacity) {
  FOpacity = aOpacity;
  Apply();
}

void TGlowEffect::Apply() {
  QColor lColor = FGlowColor;
  lColor.setAlphaF(FGlowColor.alphaF() * qBound(0.0, FOpacity, 1.0));
  setColor(lColor);
  setBlurRadius(FSoftness * GlowRadiusPerSoftness);
  setEnabled(FOpacity > 0);
}

// ---- TBlurEffect -----------------------------------------------------------------------------

TBlurEffect::TBlurEffect(QObject* aParent) : QGraphicsBlurEffect(aParent) {
  setBlurHints(QGraphicsBlurEffect::QualityHint);
  SetSoftness(FSoftness);
  setEnabled(false);
}

void TBlurEffect::SetSoftness(qreal aSoftness) {
  FSoftness = aSoftness;
  setBlurRadius(aSoftness * BlurRadiusPerSoftness);
}
