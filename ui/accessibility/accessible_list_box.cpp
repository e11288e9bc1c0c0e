#include "accessible_list_box.h"

#include "accessible_list_row.h"

#include "ui/lists/list_box.h"

namespace {

bool IsShown(const TListBoxItem& aItem) {
  return aItem.Visible() && aItem.Height() > 0;
}

} // namespace

int ShownRowCount(const TListBox& aListBox) {
  int lCount = 0;
  for (int i = 0; i < aListBox.Count(); ++i)
    lCount += IsShown(*aListBox.ItemByIndex(i)) ? 1 : 0;
  return lCount;
}

TListBoxItem* ShownRow(const TListBox& aListBox, int aShownIndex) {
  int lShown = -1;
  for (int i = 0; i < aListBox.Count(); ++i) {
    TListBoxItem* lItem = aListBox.ItemByIndex(i);
    if (IsShown(*lItem) && ++lShown == aShownIndex)
      return lItem;
  }
  return nullptr;
}

int ShownRowIndex(const TListBox& aListBox, const TListBoxItem* aItem) {
  if (!aItem || !IsShown(*aItem))
    return -1;
  int lShown = -1;
  for (int i = 0; i < aListBox.Count(); ++i) {
    const TListBoxItem* lItem = aListBox.ItemByIndex(i);
    lShown += IsShown(*lItem) ? 1 : 0;
    if (lItem == aItem)
      return lShown;
  }
  return -1;
}

TAccessibleListBox::TAccessibleListBox(TListBox* aListBox)
    : QAccessibleWidget(aListBox, QAccessible::List) {}

TAccessibleListBox::~TAccessibleListBox() {
  for (const QAccessible::Id lId : std::as_const(FRows))
    QAccessible::deleteAccessibleInterface(lId);
}

TListBox* TAccessibleListBox::ListBox() const {
  return static_cast<TListBox*>(widget());
}

QAccessibleInterface* TAccessibleListBox::RowInterface(int aItemIndex) const {
  if (const auto lFound = FRows.constFind(aItemIndex); lFound != FRows.cend())
    return QAccessible::accessibleInterface(*lFound);
  auto* lRow = new TAccessibleListRow(ListBox(), aItemIndex);
  FRows.insert(aItemIndex, QAccessible::registerAccessibleInterface(lRow));
  return lRow;
}

int TAccessibleListBox::childCount() const {
  return ShownRowCount(*ListBox());
}

QAccessibleInterface* TAccessibleListBox::child(int aIndex) const {
  const TListBoxItem* lItem = ShownRow(*ListBox(), aIndex);
  return lItem ? RowInterface(lItem->Index()) : nullptr;
}

int TAccessibleListBox::indexOfChild(const QAccessibleInterface* aChild) const {
  const auto* lRow = dynamic_cast<const TAccessibleListRow*>(aChild);
  if (!lRow || lRow->ListBox() != ListBox())
    return -1;
  return ShownRowIndex(*ListBox(), lRow->Item());
}

QAccessibleInterface* TAccessibleListBox::childAt(int aX, int aY) const {
  const QPoint lPoint = ListBox()->viewport()->mapFromGlobal(QPoint(aX, aY));
  const TListBoxItem* lItem = ListBox()->ItemAt(lPoint);
  return lItem ? RowInterface(lItem->Index()) : nullptr;
}
