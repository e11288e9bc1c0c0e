#pragma once

#include "ui/controls/click_tracker.h"
#include "ui/controls/control.h"
#include "ui/controls/text_label.h"

class TGlowEffect;

// A text that works as a link: a hand cursor, a glow while the mouse is over it, and a click
// event.
class TLinkText : public TText {
  Q_OBJECT

public:
  explicit TLinkText(QWidget* aParent);

  void SetGlow(const QColor& aColor, qreal aSoftness, qreal aOpacity);
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& aOnClick) { FOnClick = aOnClick; }

protected:
  void enterEvent(QEnterEvent* aEvent) override;
  void leaveEvent(QEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
  TGlowEffect* FGlowEffect;
  qreal FGlowOpacity = 0;
  TClickTracker FClicks;
  TNotifyEvent FOnClick;
};
