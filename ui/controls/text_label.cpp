#include "text_label.h"

TText::TText(QWidget* aParent) : QLabel(aParent) {
  // The text always draws in its own colour: without this, Qt picks the input-field text
  // colour for a label inside a scroll area's viewport.
  setForegroundRole(QPalette::WindowText);
  SetTextSettings(FTextSettings);
}

void TText::SetTextSettings(const TTextSettings& aSettings) {
  FTextSettings = aSettings;
  setFont(aSettings.Font);
  QPalette lPalette = palette();
  lPalette.setColor(QPalette::Active, QPalette::WindowText, aSettings.FontColor);
  lPalette.setColor(QPalette::Inactive, QPalette::WindowText, aSettings.FontColor);
  setPalette(lPalette);
  setAlignment(aSettings.HorzAlign | aSettings.VertAlign);
  setWordWrap(aSettings.WordWrap);
}

qreal TText::FittingWidth() const {
  return text().isEmpty() ? 0 : sizeHint().width();
}
