#include "accessible_list_row.h"

#include "accessible_row_texts.h"

#include "ui/lists/item_data_keys.h"
#include "ui/lists/list_box.h"

#include <QWidget>
#include <QWindow>

namespace {

// The keyboard's current row of a list that has the focus.
bool IsCurrentRow(const TListBox& aListBox, int aItemIndex) {
  return aListBox.hasFocus() && aListBox.CurrentIndex() == aItemIndex;
}

} // namespace

TAccessibleListRow::TAccessibleListRow(TListBox* aListBox, int aItemIndex)
    : FListBox(aListBox), FItemIndex(aItemIndex) {}

TListBoxItem* TAccessibleListRow::Item() const {
  if (!FListBox || FItemIndex >= FListBox->Count())
    return nullptr;
  return FListBox->ItemByIndex(FItemIndex);
}

QWindow* TAccessibleListRow::window() const {
  return FListBox ? FListBox->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TAccessibleListRow::parent() const {
  return QAccessible::queryAccessibleInterface(FListBox.data());
}

QString TAccessibleListRow::text(QAccessible::Text aText) const {
  const TListBoxItem* lItem = Item();
  if (!lItem)
    return QString();
  switch (aText) {
  case QAccessible::Name:
    return RowName(*lItem);
  case QAccessible::Description:
    return RowDescription(*lItem);
  default:
    return QString();
  }
}

// The row's place on the screen while it is in view; a row out of view has none.
QRect TAccessibleListRow::rect() const {
  const TListBoxItem* lItem = Item();
  const QWidget* lView = lItem ? FListBox->ItemWidget(lItem) : nullptr;
  if (!lView || !lView->isVisible())
    return QRect();
  return QRect(lView->mapToGlobal(QPoint(0, 0)), lView->size());
}

QAccessible::State TAccessibleListRow::state() const {
  QAccessible::State lState;
  const TListBoxItem* lItem = Item();
  if (!lItem) {
    lState.invalid = true;
    return lState;
  }
  lState.disabled = !FListBox->isEnabled();
  lState.offscreen = rect().isEmpty();
  lState.checkable = RowIsCheckable(*lItem);
  lState.checked = lState.checkable && lItem->IsChecked();
  lState.expandable = RowIsGroup(*lItem);
  lState.expanded = lState.expandable && lItem->Data(item_group_expanded).toBool();
  lState.collapsed = lState.expandable && !lState.expanded;
  lState.focusable = true;
  lState.focused = IsCurrentRow(*FListBox, FItemIndex);
  return lState;
}
