#include "item_text.h"

TItemText::TItemText(QWidget* aParent, bool aFitsWidth)
    : TControl(aParent), FText(new TText(this)), FFitsWidth(aFitsWidth) {
  MakeInternal(FText);
  (new TDockLayout(this))->Add(FText, alContents);
}

QString TItemText::Text() const {
  return FText->text();
}

void TItemText::SetText(const QString& aText) {
  FText->setText(aText);
  FitWidth();
}

const TTextSettings& TItemText::TextSettings() const {
  return FText->TextSettings();
}

void TItemText::SetTextSettings(const TTextSettings& aSettings) {
  FText->SetTextSettings(aSettings);
  FitWidth();
}

void TItemText::FitWidth() {
  if (FFitsWidth)
    SetWidth(FText->FittingWidth());
}
