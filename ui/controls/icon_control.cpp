#include "icon_control.h"

#include "control_parts.h"
#include "effects.h"
#include "float_animation.h"
#include "shapes.h"

namespace {

// A disabled icon is drawn this faint as well as blurred: blurred alone it still looks usable.
constexpr qreal DisabledIconOpacity = 0.35;

} // namespace

TIcon_::TIcon_(QWidget* aParent) : TControl(aParent) {
  auto* lLayout = new TDockLayout(this);
  FLayout = AddPart(lLayout, new QWidget(this), "Layout", alContents);
  FPath = AddPart(new TDockLayout(FLayout), new TPath(FLayout), "Path", alContents);
  FPath->SetFill(FColor);
  FGlowEffect = Named(new TGlowEffect(FPath), "GlowEffect");
  FGlowEffect->SetGlowColor(FColor);
  FGlowEffect->SetSoftness(0.1);
  FGlowEffect->SetOpacity(0);
  FPath->setGraphicsEffect(FGlowEffect);
  FBlurEffect = Named(new TBlurEffect(FLayout), "BlurEffect");
  FBlurEffect->SetSoftness(0.2);
  FLayout->setGraphicsEffect(FBlurEffect);
  FFloatAnimation =
      Named(new TFloatAnimation(FGlowEffect, "Opacity", GlowFadeMs, this), "FloatAnimation");
  SetSize(QSizeF(24, 24));
}

void TIcon_::SetColor(const QColor& aColor) {
  FColor = aColor;
  ShowColor();
  FGlowEffect->SetGlowColor(aColor);
}

void TIcon_::ShowColor() {
  QColor lFill = FColor;
  if (!isEnabled())
    lFill.setAlphaF(FColor.alphaF() * DisabledIconOpacity);
  FPath->SetFill(lFill);
}

// The blur follows the new shape by itself: the effect draws from the path on every repaint.
// (Toggling the enabled state to refresh it, as some toolkits need, would make an icon that a
// disabled parent disables stay disabled after the parent is enabled again.)
void TIcon_::SetIconData(const QString& aIconData) {
  if (aIconData == FIconData)
    return;
  FIconData = aIconData;
  FPath->SetData(aIconData);
}

QMarginsF TIcon_::IconMargins() const {
  return TDock::Of(FPath)->Margins();
}

void TIcon_::SetIconMargins(const QMarginsF& aMargins) {
  TDock::Of(FPath)->SetMargins(aMargins);
}

void TIcon_::GlowTo(qreal aOpacity) {
  FFloatAnimation->SetStopValue(aOpacity);
  FFloatAnimation->Start();
}

void TIcon_::DoMouseEnter() {
  if (OnClick())
    GlowTo(IconGlowOpacity);
}

void TIcon_::DoMouseLeave() {
  if (OnClick() && isEnabled())
    GlowTo(0);
}

void TIcon_::EnabledChanged() {
  if (!isEnabled() && IsMouseOver()) {
    FFloatAnimation->Stop();
    FGlowEffect->SetOpacity(0);
  }
  FBlurEffect->setEnabled(!isEnabled());
  ShowColor();
}
