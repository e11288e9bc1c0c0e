#pragma once

#include "ui/controls/control.h"
#include "ui/controls/text_label.h"

// A text part of a list row's template. Its look is one TTextSettings value that can be changed
// by name ("textsettings.font.size"); with a click handler it is a link. A text that fits its
// width stays as wide as its text, so that what follows it on the line moves with it, but no
// wider than its line. A text longer than its place is cut with "…" and shows whole as its tip.
class TItemText : public TControl {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(TTextSettings TextSettings READ TextSettings WRITE SetTextSettings)

public:
  TItemText(QWidget* aParent, bool aFitsWidth);

  QString Text() const;
  void SetText(const QString& aText);
  const TTextSettings& TextSettings() const;
  void SetTextSettings(const TTextSettings& aSettings);
  // What the row shows of the text.
  QString ShownText() const;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void FitWidth();

  TText* FText;
  bool FFitsWidth;
};
