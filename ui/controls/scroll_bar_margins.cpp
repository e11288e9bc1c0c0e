#include "scroll_bar_margins.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

namespace {

void SetScrollBarMargin(QScrollBar* aScrollBar, const char* aSide, int aMargin) {
  const QString lStyle =
      QStringLiteral("QScrollBar { margin-%1: %2px; }").arg(QLatin1String(aSide)).arg(aMargin);
  if (aScrollBar->styleSheet() != lStyle)
    aScrollBar->setStyleSheet(lStyle);
}

// Watches the box and its two scroll bars for the events that can change the margins.
class TScrollBarWatcher : public QObject {
public:
  explicit TScrollBarWatcher(QAbstractScrollArea* aArea) : QObject(aArea), FArea(aArea) {
    aArea->installEventFilter(this);
    for (QScrollBar* lBar : {aArea->verticalScrollBar(), aArea->horizontalScrollBar()}) {
      lBar->installEventFilter(this);
      connect(lBar, &QScrollBar::valueChanged, this, [this] { ApplyScrollBarMargins(FArea); });
    }
  }

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    const QEvent::Type lType = aEvent->type();
    if ((aWatched == FArea && lType == QEvent::Resize) ||
        (aWatched != FArea && (lType == QEvent::Show || lType == QEvent::Hide)))
      ApplyScrollBarMargins(FArea);
    return false;
  }

private:
  QAbstractScrollArea* FArea;
};

} // namespace

void ApplyScrollBarMargins(QAbstractScrollArea* aArea) {
  QScrollBar* lVertical = aArea->verticalScrollBar();
  QScrollBar* lHorizontal = aArea->horizontalScrollBar();
  if (lVertical->isVisible())
    SetScrollBarMargin(lVertical, "bottom", lHorizontal->isVisible() ? 4 : 10);
  if (lHorizontal->isVisible())
    SetScrollBarMargin(lHorizontal, "right", 10);
}

void KeepScrollBarMargins(QAbstractScrollArea* aArea) {
  new TScrollBarWatcher(aArea);
}
