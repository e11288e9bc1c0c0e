#include "focus_mark.h"

#include "window_look.h"

#include <QPainter>

namespace {

constexpr qreal MarkWidth = 2;
constexpr qreal MarkRadius = 4;

} // namespace

TFocusMark::TFocusMark(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("FocusMark"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void TFocusMark::ShowAt(const QRect& aArea) {
  if (aArea.isEmpty()) {
    hide();
    return;
  }
  setGeometry(aArea);
  raise();
  show();
}

bool TFocusMark::IsKeyboardReason(Qt::FocusReason aReason) {
  return aReason == Qt::TabFocusReason || aReason == Qt::BacktabFocusReason ||
         aReason == Qt::ShortcutFocusReason;
}

void TFocusMark::paintEvent(QPaintEvent*) {
  QPainter lPainter(this);
  lPainter.setRenderHint(QPainter::Antialiasing);
  lPainter.setPen(QPen(Look::AccentColor, MarkWidth));
  lPainter.setBrush(Qt::NoBrush);
  const qreal lInset = MarkWidth / 2;
  lPainter.drawRoundedRect(QRectF(rect()).adjusted(lInset, lInset, -lInset, -lInset), MarkRadius,
                           MarkRadius);
}
