// The list's keyboard: the keys that move the current row over the rows shown, and those that
// work on it as the mouse works on a row, each through the same handler as the mouse.

#include "list_box.h"

#include "item_data_keys.h"
#include "ui/controls/focus_mark.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

const QString CheckBoxPart = QStringLiteral("checkbox");
const QString InformationPart = QStringLiteral("icon_information");
const QString ExpandPart = QStringLiteral("icon_expand");

Qt::KeyboardModifiers HeldModifiers(const QKeyEvent* aEvent) {
  return aEvent->modifiers() & ~Qt::KeypadModifier;
}

bool IsContextMenuKey(const QKeyEvent* aEvent) {
  return (aEvent->key() == Qt::Key_Menu && HeldModifiers(aEvent) == Qt::NoModifier) ||
         (aEvent->key() == Qt::Key_F10 && HeldModifiers(aEvent) == Qt::ShiftModifier);
}

} // namespace

void TListBox::keyPressEvent(QKeyEvent* aEvent) {
  if (!MoveByKey(aEvent) && !ActOnRowByKey(aEvent)) {
    QAbstractScrollArea::keyPressEvent(aEvent);
    return;
  }
  // A key shows where the keyboard is, however the list got its focus.
  FKeyboardFocus = true;
  ShowFocusMark();
  aEvent->accept();
}

bool TListBox::MoveByKey(const QKeyEvent* aEvent) {
  if (HeldModifiers(aEvent) != Qt::NoModifier)
    return false;
  int lTarget;
  switch (aEvent->key()) {
  case Qt::Key_Up:
    lTarget = NextShownRow(FCurrentIndex, -1);
    break;
  case Qt::Key_Down:
    lTarget = NextShownRow(FCurrentIndex, 1);
    break;
  case Qt::Key_Home:
    lTarget = NextShownRow(-1, 1);
    break;
  case Qt::Key_End:
    lTarget = NextShownRow(Count(), -1);
    break;
  case Qt::Key_PageUp:
    lTarget = PageFrom(FCurrentIndex, -1);
    break;
  case Qt::Key_PageDown:
    lTarget = PageFrom(FCurrentIndex, 1);
    break;
  default:
    return false;
  }
  SetCurrentIndex(lTarget);
  return true;
}

// Space ticks the row, Enter opens its information, Left folds and Right unfolds a group, and
// the menu key or Shift+F10 asks for the row's menu, as a right click on it does.
bool TListBox::ActOnRowByKey(const QKeyEvent* aEvent) {
  const TListBoxItem* lItem = ItemByIndex(FCurrentIndex);
  if (!lItem)
    return false;
  if (IsContextMenuKey(aEvent)) {
    ScrollIntoView(FCurrentIndex);
    const QWidget* lRow = ItemWidget(lItem);
    const QPoint lCentre = lRow ? lRow->geometry().center() : QPoint();
    QContextMenuEvent lRequest(QContextMenuEvent::Keyboard, lCentre,
                               viewport()->mapToGlobal(lCentre));
    QCoreApplication::sendEvent(viewport(), &lRequest);
    return true;
  }
  if (HeldModifiers(aEvent) != Qt::NoModifier)
    return false;
  const bool lExpanded = lItem->Data(item_group_expanded).toBool();
  switch (aEvent->key()) {
  case Qt::Key_Space:
    return ClickPart(FCurrentIndex, CheckBoxPart);
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return ClickPart(FCurrentIndex, InformationPart);
  case Qt::Key_Left:
    return lExpanded && ClickPart(FCurrentIndex, ExpandPart);
  case Qt::Key_Right:
    return !lExpanded && ClickPart(FCurrentIndex, ExpandPart);
  default:
    return false;
  }
}

int TListBox::NextShownRow(int aIndex, int aDirection) const {
  for (int i = aIndex + aDirection; i >= 0 && i < Count(); i += aDirection) {
    if (IsRowShown(i))
      return i;
  }
  return aIndex;
}

int TListBox::PageFrom(int aIndex, int aDirection) const {
  const qreal lPage = viewport()->height();
  qreal lPassed = 0;
  int lFound = NextShownRow(aIndex, aDirection);
  for (int i = lFound; i >= 0 && i < Count(); i += aDirection) {
    if (!IsRowShown(i))
      continue;
    const TListBoxItem* lItem = ItemByIndex(i);
    lPassed += lItem->TopMargin() + lItem->Height();
    if (lPassed > lPage)
      break;
    lFound = i;
  }
  return lFound;
}

// The focus that comes by a key shows the mark, on the row that was current or else on the first
// row shown in view.
void TListBox::focusInEvent(QFocusEvent* aEvent) {
  QAbstractScrollArea::focusInEvent(aEvent);
  FKeyboardFocus = TFocusMark::IsKeyboardReason(aEvent->reason());
  EnsureCurrentRow();
  ShowFocusMark();
}

// A list with the focus has a current row among those shown: the first in view unless it has one.
void TListBox::EnsureCurrentRow() {
  if (IsRowShown(FCurrentIndex))
    return;
  const TListBoxItem* lTop = ItemAt(QPoint(0, 0));
  SetCurrentIndex(NextShownRow(lTop ? lTop->Index() - 1 : -1, 1));
}

void TListBox::focusOutEvent(QFocusEvent* aEvent) {
  QAbstractScrollArea::focusOutEvent(aEvent);
  FKeyboardFocus = false;
  ShowFocusMark();
}
