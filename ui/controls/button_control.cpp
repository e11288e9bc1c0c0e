#include "button_control.h"

#include "control_parts.h"
#include "effects.h"
#include "float_animation.h"
#include "icon_control.h"
#include "shapes.h"

#include <QAccessible>
#include <QtMath>

namespace {

// A button's icon is this share of its height wide, and its selection bar as tall.
constexpr qreal ButtonIconShare = 0.45;

} // namespace

TButton_::TButton_(QWidget* aParent) : TControl(aParent) {
  constexpr QSizeF DefaultSize(120, 30);
  const qreal lBarInset = 0.2 * DefaultSize.height();
  auto* lLayout = new TDockLayout(this);
  FRectangleBackground = AddPart(lLayout, new TRectangle(this), "RectangleBackground", alContents);
  FRectangleBackground->SetRadius(4);
  FRectangleSelectedIcon = AddPart(lLayout, new TRectangle(this), "RectangleSelectedIcon",
                                   alMostLeft, {0, lBarInset, 0, lBarInset});
  TDock::Of(FRectangleSelectedIcon)->SetWidth(3);
  FRectangleSelectedIcon->SetRadius(2);
  FRectangleSelectedIcon->SetOpacity(0);
  FIcon = AddPart(lLayout, new TIcon_(this), "Icon", alLeft, {4, 0, 4, 0});
  FIcon->SetWidth(ButtonIconShare * DefaultSize.height());
  FTextCount = AddPart(lLayout, new TText(this), "TextCount", alMostRight, {3, 3, 3, 3});
  FTextCount->hide();
  FLine = AddPart(lLayout, new TLine(this), "Line", alRight, {0, 3, 0, 3});
  TDock::Of(FLine)->SetWidth(1);
  FLine->hide();
  // The icon's own margin keeps the caption clear of it, with a little more.
  FText = AddPart(lLayout, new TText(this), "Text", alClient, {2, 3, 3, 3});
  FGlowEffect = Named(new TGlowEffect(this), "GlowEffect");
  FGlowEffect->SetSoftness(0.15);
  FGlowEffect->SetOpacity(0);
  setGraphicsEffect(FGlowEffect);
  FFloatAnimation =
      Named(new TFloatAnimation(FGlowEffect, "Opacity", GlowFadeMs, this), "FloatAnimation");
  FFloatAnimationSelected =
      Named(new TFloatAnimation(FRectangleSelectedIcon, "Opacity", GlowFadeMs, this),
            "FloatAnimationSelected");

  PaintBackground();
  FitCount();
  SetColorBorder(FColorBorder);
  SetColorGlowEffect(FColorGlowEffect);
  SetColorIconSelector(FColorIconSelector);
  SetSize(DefaultSize);
}

bool TButton_::BorderEnabled() const {
  return FRectangleBackground->StrokeEnabled();
}

// The selection bar moves inside the border, so that the border runs unbroken past it.
void TButton_::SetBorderEnabled(bool aEnabled) {
  FRectangleBackground->SetStrokeEnabled(aEnabled);
  TDock* lBar = TDock::Of(FRectangleSelectedIcon);
  QMarginsF lMargins = lBar->Margins();
  lMargins.setLeft(aEnabled ? FRectangleBackground->StrokeThickness() : 0);
  lBar->SetMargins(lMargins);
}

bool TButton_::CountEnabled() const {
  return !FTextCount->isHidden() && !FLine->isHidden();
}

void TButton_::SetCountEnabled(bool aEnabled) {
  FTextCount->setVisible(aEnabled);
  FLine->setVisible(aEnabled);
}

void TButton_::SetColorBackground(const QColor& aColor) {
  FColorBackground = aColor;
  PaintBackground();
}

void TButton_::SetColorBackgroundSelected(const QColor& aColor) {
  FColorBackgroundSelected = aColor;
  PaintBackground();
}

void TButton_::PaintBackground() {
  FRectangleBackground->SetFill(FSelected ? FColorBackgroundSelected : FColorBackground);
}

void TButton_::SetColorBorder(const QColor& aColor) {
  FColorBorder = aColor;
  FRectangleBackground->SetStroke(aColor);
  FLine->SetStroke(aColor);
}

QColor TButton_::ColorIcon() const {
  return FIcon->Color();
}

void TButton_::SetColorIcon(const QColor& aColor) {
  FIcon->SetColor(aColor);
}

void TButton_::SetColorIconSelector(const QColor& aColor) {
  FColorIconSelector = aColor;
  FRectangleSelectedIcon->SetFill(aColor);
}

void TButton_::SetColorGlowEffect(const QColor& aColor) {
  FColorGlowEffect = aColor;
  FGlowEffect->SetGlowColor(aColor);
}

QString TButton_::IconData() const {
  return FIcon->IconData();
}

void TButton_::SetIconData(const QString& aIconData) {
  FIcon->SetIconData(aIconData);
}

QString TButton_::Text() const {
  return FText->text();
}

void TButton_::SetText(const QString& aText) {
  FText->setText(aText);
  updateGeometry();
}

TTextSettings TButton_::TextSettings() const {
  return FText->TextSettings();
}

void TButton_::SetTextSettings(const TTextSettings& aSettings) {
  FText->SetTextSettings(aSettings);
  updateGeometry();
}

QString TButton_::TextCount() const {
  return FTextCount->text();
}

// The counter is part of the button's accessible name ("Installed, 5").
void TButton_::SetTextCount(const QString& aText) {
  FTextCount->setText(aText);
  FitCount();
  QAccessibleEvent lNameChanged(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&lNameChanged);
}

TTextSettings TButton_::TextCountSettings() const {
  return FTextCount->TextSettings();
}

void TButton_::SetTextCountSettings(const TTextSettings& aSettings) {
  FTextCount->SetTextSettings(aSettings);
  FitCount();
}

// Room for three digits, so that the separators of buttons side by side line up and the caption
// keeps the rest; a longer count widens the counter rather than run into the separator.
void TButton_::FitCount() {
  const QFontMetrics lMetrics = FTextCount->fontMetrics();
  TDock::Of(FTextCount)
      ->SetWidth(qMax(lMetrics.horizontalAdvance(QStringLiteral("000")),
                      lMetrics.horizontalAdvance(FTextCount->text())));
}

QSize TButton_::sizeHint() const {
  QSize lSize = TControl::sizeHint();
  lSize.setWidth(qMax(lSize.width(), qCeil(FittingWidth())));
  return lSize;
}

// The icon's width follows the button's height (see resizeEvent), so it is worked out here from
// the height the button will have.
qreal TButton_::FittingWidth() const {
  qreal lWidth = 0;
  for (QWidget* lPart :
       std::initializer_list<QWidget*>{FRectangleSelectedIcon, FIcon, FTextCount, FLine, FText}) {
    if (lPart->isHidden())
      continue;
    const TDock* lDock = TDock::Of(lPart);
    lWidth += lDock->Margins().left() + lDock->Margins().right();
    if (lPart == FIcon)
      lWidth += ButtonIconShare * Height();
    else if (lPart == FText)
      lWidth += FText->FittingWidth();
    else
      lWidth += lDock->Width();
  }
  return lWidth;
}

void TButton_::SetSelected(bool aSelected) {
  if (aSelected == FSelected)
    return;
  FSelected = aSelected;
  PaintBackground();
  FFloatAnimationSelected->SetStopValue(aSelected ? 1 : 0);
  FFloatAnimationSelected->Start();
}

void TButton_::DoMouseEnter() {
  FFloatAnimation->SetStopValue(1);
  FFloatAnimation->Start();
}

void TButton_::DoMouseLeave() {
  FFloatAnimation->SetStopValue(0);
  FFloatAnimation->Start();
}

// The icon keeps its share of the height, and the selection bar is as tall as the icon is wide,
// centred.
void TButton_::resizeEvent(QResizeEvent* aEvent) {
  TControl::resizeEvent(aEvent);
  const qreal lIconSize = ButtonIconShare * height();
  FIcon->SetWidth(lIconSize);
  TDock* lBar = TDock::Of(FRectangleSelectedIcon);
  QMarginsF lMargins = lBar->Margins();
  lMargins.setTop((height() - lIconSize) / 2);
  lMargins.setBottom((height() - lIconSize) / 2);
  lBar->SetMargins(lMargins);
}
