#include "control.h"
#include "focus_mark.h"
#include "text_label.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

TControl::TControl(QWidget* aParent) : QWidget(aParent) {}

void TControl::SetPosition(const QPointF& aPosition) {
  Dock()->SetBounds(QRectF(aPosition, Dock()->Bounds().size()));
}

void TControl::SetOnClick(const TNotifyEvent& aOnClick) {
  FOnClick = aOnClick;
  UpdateFocusPolicy();
}

void TControl::SetTabStop(bool aTabStop) {
  FTabStop = aTabStop;
  UpdateFocusPolicy();
}

// Tab reaches what can be clicked; the mouse gives no focus, so a click looks as it always did.
void TControl::UpdateFocusPolicy() {
  setFocusPolicy(FTabStop && FOnClick ? Qt::TabFocus : Qt::NoFocus);
}

void TControl::SetShowHint(bool aShowHint) {
  FShowHint = aShowHint;
  FParentShowHint = false;
}

namespace {
const char* const TagProperty = "Tag";
}

int Tag(const QObject* aObject) {
  return aObject->property(TagProperty).toInt();
}

void SetTag(QObject* aObject, int aTag) {
  aObject->setProperty(TagProperty, aTag);
}

QSize TControl::sizeHint() const {
  return TDockLayout::SnapToPixels(QRectF(QPointF(), Size())).size();
}

void TControl::MakeInternal(QWidget* aPart) {
  aPart->setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool TControl::HintsShown() const {
  if (FParentShowHint && parentWidget()) {
    const QVariant lParentShowHint = parentWidget()->property("ShowHint");
    if (lParentShowHint.isValid())
      return lParentShowHint.toBool();
  }
  return FShowHint;
}

// A text part of the control that is cut shows whole as the control's tip.
bool TControl::ShowWholeTextOfPart(const QHelpEvent* aEvent) {
  for (const TText* lText : findChildren<TText*>(Qt::FindDirectChildrenOnly)) {
    if (lText->isVisible() && lText->geometry().contains(aEvent->pos()) &&
        lText->ShowWholeText(aEvent, this))
      return true;
  }
  return false;
}

// The hint, a language file's text, shows as plain text like every other text.
bool TControl::event(QEvent* aEvent) {
  if (aEvent->type() != QEvent::ToolTip)
    return QWidget::event(aEvent);
  const auto* lHelp = static_cast<QHelpEvent*>(aEvent);
  if (!HintsShown() || ShowWholeTextOfPart(lHelp))
    return true;
  if (toolTip().isEmpty())
    return QWidget::event(aEvent);
  QToolTip::showText(lHelp->globalPos(), PlainTip(toolTip()), this, QRect(), toolTipDuration());
  return true;
}

void TControl::changeEvent(QEvent* aEvent) {
  QWidget::changeEvent(aEvent);
  if (aEvent->type() == QEvent::EnabledChange)
    EnabledChanged();
}

void TControl::enterEvent(QEnterEvent* aEvent) {
  QWidget::enterEvent(aEvent);
  FIsMouseOver = true;
  if (isEnabled())
    DoMouseEnter();
}

void TControl::leaveEvent(QEvent* aEvent) {
  QWidget::leaveEvent(aEvent);
  FIsMouseOver = false;
  DoMouseLeave();
}

void TControl::mousePressEvent(QMouseEvent* aEvent) {
  FClicks.Press(aEvent);
}

void TControl::mouseReleaseEvent(QMouseEvent* aEvent) {
  if (FClicks.Release(*this, aEvent) && FOnClick)
    FOnClick(this);
}

// Enter and Space click the focused control. A disabled control gets no keys.
void TControl::keyPressEvent(QKeyEvent* aEvent) {
  const bool lClickKey = aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter ||
                         aEvent->key() == Qt::Key_Space;
  if (!lClickKey || !FOnClick || (aEvent->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QWidget::keyPressEvent(aEvent);
    return;
  }
  FOnClick(this);
}

void TControl::focusInEvent(QFocusEvent* aEvent) {
  QWidget::focusInEvent(aEvent);
  if (!TFocusMark::IsKeyboardReason(aEvent->reason()))
    return;
  if (!FFocusMark)
    FFocusMark = new TFocusMark(this);
  FFocusMark->ShowAt(rect());
}

void TControl::focusOutEvent(QFocusEvent* aEvent) {
  QWidget::focusOutEvent(aEvent);
  if (FFocusMark)
    FFocusMark->hide();
}

void TControl::resizeEvent(QResizeEvent* aEvent) {
  QWidget::resizeEvent(aEvent);
  if (FFocusMark && FFocusMark->isVisible())
    FFocusMark->ShowAt(rect());
}
