#pragma once

#include "text_label.h"

#include <functional>

// A word-wrapped text label that works out, whenever its width changes, the height its text
// needs, and gives it to its handler: by default the label takes that height itself.
class TWrappedText : public TText {
  Q_OBJECT

public:
  using TFittedEvent = std::function<void(qreal aHeight)>;

  explicit TWrappedText(QWidget* aParent);

  // Keeps the text wrapped, whatever the settings say.
  void SetTextSettings(TTextSettings aSettings);
  void SetOnFitted(const TFittedEvent& aOnFitted) { FOnFitted = aOnFitted; }
  // The height the text needs at the label's width.
  qreal FittedHeight() const;

protected:
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  TFittedEvent FOnFitted;
};
