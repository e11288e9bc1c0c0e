#include "item_text.h"

#include <QEvent>

TItemText::TItemText(QWidget* aParent, bool aFitsWidth)
    : TControl(aParent), FText(new TText(this)), FFitsWidth(aFitsWidth) {
  MakeInternal(FText);
  (new TDockLayout(this))->Add(FText, alContents);
  // A text that fits its width follows the width of its line.
  if (FFitsWidth)
    aParent->installEventFilter(this);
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

QString TItemText::ShownText() const {
  return FText->ShownText();
}

bool TItemText::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::Resize)
    FitWidth();
  return TControl::eventFilter(aWatched, aEvent);
}

void TItemText::FitWidth() {
  if (!FFitsWidth)
    return;
  const qreal lLine = parentWidget()->width() - Margins().left() - Margins().right();
  SetWidth(qMax(0.0, qMin(FText->FittingWidth(), lLine)));
}
