#include "wrapped_text.h"

#include "dock_layout.h"

#include <QResizeEvent>

TWrappedText::TWrappedText(QWidget* aParent)
    : TText(aParent), FOnFitted([this](qreal aHeight) { TDock::Of(this)->SetHeight(aHeight); }) {
  SetTextSettings(TextSettings());
}

void TWrappedText::SetTextSettings(TTextSettings aSettings) {
  aSettings.WordWrap = true;
  TText::SetTextSettings(aSettings);
}

qreal TWrappedText::FittedHeight() const {
  return text().isEmpty() ? 0 : heightForWidth(width());
}

void TWrappedText::resizeEvent(QResizeEvent* aEvent) {
  TText::resizeEvent(aEvent);
  if (aEvent->size().width() != aEvent->oldSize().width())
    FOnFitted(FittedHeight());
}
