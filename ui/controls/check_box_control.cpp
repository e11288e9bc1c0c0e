#include "check_box_control.h"

#include "control_parts.h"
#include "icon_control.h"

TCheckBox_::TCheckBox_(QWidget* aParent) : TControl(aParent) {
  auto* lLayout = new TDockLayout(this);
  FIcon = AddPart(lLayout, new TIcon_(this), "Icon", alMostLeft);
  FText = AddPart(lLayout, new TText(this), "Text", alLeft, {0, 0, 3, 0});
  FText->hide();
  ShowState();
  SetHeight(24);
  FitWidth();
}

void TCheckBox_::SetChecked(bool aChecked) {
  FChecked = aChecked;
  ShowState();
}

void TCheckBox_::ShowState() {
  FIcon->SetIconData(FChecked ? FIconChecked : FIconUnchecked);
  FIcon->SetColor(FChecked ? FColorChecked : FColorUnchecked);
}

void TCheckBox_::SetColorChecked(const QColor& aColor) {
  FColorChecked = aColor;
  ShowState();
}

void TCheckBox_::SetColorUnchecked(const QColor& aColor) {
  FColorUnchecked = aColor;
  ShowState();
}

void TCheckBox_::SetIconChecked(const QString& aIconData) {
  FIconChecked = aIconData;
  ShowState();
}

void TCheckBox_::SetIconUnchecked(const QString& aIconData) {
  FIconUnchecked = aIconData;
  ShowState();
}

QMarginsF TCheckBox_::IconMargins() const {
  return FIcon->Margins();
}

void TCheckBox_::SetIconMargins(const QMarginsF& aMargins) {
  FIcon->SetMargins(aMargins);
  FitWidth();
}

QString TCheckBox_::Text() const {
  return FText->text();
}

void TCheckBox_::SetText(const QString& aText) {
  FText->setText(aText);
  FText->setVisible(!aText.isEmpty());
  FitWidth();
}

TTextSettings TCheckBox_::TextSettings() const {
  return FText->TextSettings();
}

void TCheckBox_::SetTextSettings(const TTextSettings& aSettings) {
  FText->SetTextSettings(aSettings);
  FitWidth();
}

// As wide as a square icon and, when there is one, the caption sized to its text.
void TCheckBox_::FitWidth() {
  const QMarginsF lIconMargins = IconMargins();
  const qreal lIconSize = qMax(0.0, height() - lIconMargins.top() - lIconMargins.bottom());
  FIcon->SetWidth(lIconSize);
  qreal lWidth = lIconMargins.left() + lIconSize + lIconMargins.right();
  if (!FText->isHidden()) {
    TDock* lText = TDock::Of(FText);
    lText->SetWidth(FText->FittingWidth());
    lWidth += lText->Margins().left() + lText->Width() + lText->Margins().right();
  }
  SetWidth(lWidth);
}

void TCheckBox_::DoMouseEnter() {
  if (OnClick())
    FIcon->GlowTo(IconGlowOpacity);
}

void TCheckBox_::DoMouseLeave() {
  if (OnClick())
    FIcon->GlowTo(0);
}

void TCheckBox_::EnabledChanged() {
  if (IsMouseOver())
    isEnabled() ? DoMouseEnter() : DoMouseLeave();
}

void TCheckBox_::resizeEvent(QResizeEvent* aEvent) {
  TControl::resizeEvent(aEvent);
  FitWidth();
}
