#include "link_text.h"

#include "ui/controls/effects.h"

#include <QMouseEvent>

TLinkText::TLinkText(QWidget* aParent) : TText(aParent), FGlowEffect(new TGlowEffect(this)) {
  setCursor(Qt::PointingHandCursor);
  FGlowEffect->SetOpacity(0);
  setGraphicsEffect(FGlowEffect);
}

void TLinkText::SetGlow(const QColor& aColor, qreal aSoftness, qreal aOpacity) {
  FGlowEffect->SetGlowColor(aColor);
  FGlowEffect->SetSoftness(aSoftness);
  FGlowOpacity = aOpacity;
}

void TLinkText::enterEvent(QEnterEvent* aEvent) {
  TText::enterEvent(aEvent);
  FGlowEffect->SetOpacity(FGlowOpacity);
}

void TLinkText::leaveEvent(QEvent* aEvent) {
  TText::leaveEvent(aEvent);
  FGlowEffect->SetOpacity(0);
}

void TLinkText::mousePressEvent(QMouseEvent* aEvent) {
  FClicks.Press(aEvent);
}

void TLinkText::mouseReleaseEvent(QMouseEvent* aEvent) {
  if (FClicks.Release(*this, aEvent) && FOnClick)
    FOnClick(this);
}
