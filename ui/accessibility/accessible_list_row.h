#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class TListBox;
class TListBoxItem;

// A row of a TListBox as assistive technology sees it: a list item named by its title and
// described by its other texts, checkable where it has a check box, expandable where it heads a
// group. It stands for whatever row is at its place in the list, and is gone with the list.
class TAccessibleListRow : public QAccessibleInterface {
public:
  TAccessibleListRow(TListBox* aListBox, int aItemIndex);

  TListBox* ListBox() const { return FListBox; }
  // The row at the interface's place; nothing once the list is gone or shorter.
  TListBoxItem* Item() const;

  bool isValid() const override { return Item() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text aText) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override;

private:
  QPointer<TListBox> FListBox;
  int FItemIndex;
};
