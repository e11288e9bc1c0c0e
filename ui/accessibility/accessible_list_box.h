#pragma once

#include <QAccessibleWidget>
#include <QHash>

class TListBox;
class TListBoxItem;

// The rows a list shows (visible, of some height), whether or not they are in view: assistive
// technology sees them all, as a person scrolling would.
int ShownRowCount(const TListBox& aListBox);
// The list's row at that place among the shown ones; nothing past the end.
TListBoxItem* ShownRow(const TListBox& aListBox, int aShownIndex);
// The row's place among the shown ones; -1 when it is not shown.
int ShownRowIndex(const TListBox& aListBox, const TListBoxItem* aItem);

// A TListBox as assistive technology sees it: a list whose children are its shown rows, each
// answered from the row's values, not from a widget, since only the rows in view have one.
class TAccessibleListBox : public QAccessibleWidget {
public:
  explicit TAccessibleListBox(TListBox* aListBox);
  ~TAccessibleListBox() override;

  int childCount() const override;
  QAccessibleInterface* child(int aIndex) const override;
  int indexOfChild(const QAccessibleInterface* aChild) const override;
  QAccessibleInterface* childAt(int aX, int aY) const override;

private:
  TListBox* ListBox() const;
  // The one interface of the row at that index of the list, made on first use.
  QAccessibleInterface* RowInterface(int aItemIndex) const;

  mutable QHash<int, QAccessible::Id> FRows;
};
