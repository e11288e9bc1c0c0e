#pragma once

// The rows of the program's lists are the model: every row is a TListBoxItem that carries its
// template name, key, height, visibility, top margin, checked and filtered flags and a store of
// named values.
// A name "part.property" is a property of the named part of the row's template ("text_title.text");
// a name without a dot is a plain value kept on the row ("item_status"). Reading a value gives
// back what was written; a name never written reads as an invalid QVariant (false, 0 or empty).
//
// TListBox shows the rows. It has a current row, which the keyboard moves over the rows shown
// and works on as the mouse works on a row (list_box_keys.cpp). It scales to many thousands of
// rows: only the rows in view get widgets, which are recycled while scrolling and bound to their
// row by applying its part.property values to the named parts of the row's template.

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

class TFocusMark;
class TListBox;
class TListIndex;
class QKeyEvent;

// What the list lays out and filters a row by. The list keeps it in an array while the row is
// in it (list_index.h), so that the passes over every row don't visit each one.
struct TRowState {
  qreal Height = 0;
  qreal TopMargin = 0;
  bool Visible = true;
  bool IsChecked = false;
  bool IsFiltered = false;
};

class TListBoxItem {
public:
  TListBoxItem() = default;
  TListBoxItem(const TListBoxItem&) = delete;
  TListBoxItem& operator=(const TListBoxItem&) = delete;

  // The template the row is drawn with; the kind of a row is decided by this name.
  const QString& StyleLookup() const { return FStyleLookup; }
  void SetStyleLookup(const QString& aStyleLookup);
  // The row's key: an update id, a pseudo-update id or a group id; empty on history rows.
  const QString& TagString() const { return FTagString; }
  void SetTagString(const QString& aTagString);
  qreal Height() const { return State().Height; }
  void SetHeight(qreal aHeight);
  bool Visible() const { return State().Visible; }
  void SetVisible(bool aVisible);
  qreal TopMargin() const { return State().TopMargin; }
  void SetTopMargin(qreal aTopMargin);
  bool IsChecked() const { return State().IsChecked; }
  void SetIsChecked(bool aIsChecked) { State().IsChecked = aIsChecked; }
  // The list's filter leaves the row out; what that shows is the list's to decide.
  bool IsFiltered() const { return State().IsFiltered; }
  void SetIsFiltered(bool aIsFiltered) { State().IsFiltered = aIsFiltered; }

  // Valid until the row's next write; a name never written reads as an invalid value.
  const QVariant& Data(const QString& aName) const;
  // A name as a number, for the loops that read the same values from thousands of rows: -1 for
  // a name no row has been given, which every row reads as an invalid value.
  static int NameNumber(const QString& aName);
  // A name's number, which it is given when no row has been given it yet: for the tables of
  // names kept for good.
  static int GivenNameNumber(const QString& aName);
  const QVariant& Data(int aNameNumber) const;
  void SetData(const QString& aName, const QVariant& aValue);
  // The part.property values in the order they were last written: written again in that order,
  // they give the parts the state the writes gave them.
  QList<std::pair<QString, QVariant>> PartValues() const;

  // The list the row belongs to; nothing before it is added.
  TListBox* ListBox() const { return FListBox; }
  // The row's place in its list, or -1.
  int Index() const { return FListBox ? FIndex : -1; }

private:
  friend class TListBox;
  friend class TListIndex;
  void Changed(bool aLayout);
  // The list's copy while the row is in one, else the row's own.
  const TRowState& State() const;
  TRowState& State();

  // The place of the value of the named number, or -1.
  int Find(int aName) const;

  // An update row has 24 values, 27 once it has run.
  static constexpr qsizetype RowValues = 24;

  QString FStyleLookup;
  QString FTagString;
  TRowState FState;
  // The values by the numbers of their names, in the order of their last writes: rows keep
  // thousands of values of a few dozen names. The numbers apart, so that a lookup reads them
  // all at once. An update row has some two dozen values, kept within the row itself: a list of
  // 100,000 rows is then 100,000 blocks of memory rather than 300,000 scattered ones.
  QVarLengthArray<quint16, RowValues> FNames;
  QVarLengthArray<QVariant, RowValues> FValues;
  TListBox* FListBox = nullptr;
  // Kept by the list.
  int FIndex = -1;
};

class TListBox : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit TListBox(QWidget* aParent = nullptr);
  ~TListBox() override;

  int Count() const { return int(FItems.size()); }
  TListBoxItem* ItemByIndex(int aIndex) const;
  // Takes the row; aIndex past the end appends. Returns the row.
  TListBoxItem* InsertItem(int aIndex, std::unique_ptr<TListBoxItem> aItem);
  TListBoxItem* AddItem(std::unique_ptr<TListBoxItem> aItem) {
    return InsertItem(Count(), std::move(aItem));
  }
  void RemoveItem(int aIndex);
  void Clear();

  // Between BeginUpdate and the matching EndUpdate, row changes don't lay the list out again.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const;
  void ScrollToTop();
  // The widget that shows a row at the moment, if the row is in view.
  QWidget* ItemWidget(const TListBoxItem* aItem) const;
  // The row shown at aPoint of the viewport; nothing over the list's empty area.
  TListBoxItem* ItemAt(const QPoint& aPoint) const;
  // Called by a row when it changed: aLayout when its size, visibility or margin changed.
  void ItemChanged(TListBoxItem* aItem, bool aLayout);
  // What the filter and the group refresh read of every row (list_index.h).
  TListIndex& ListIndex() const;
  // The flags of the row at aIndex, for the passes over every row, which read them from the
  // index rather than from the rows.
  void SetRowVisible(int aIndex, bool aVisible);
  void SetRowFiltered(int aIndex, bool aFiltered);

  // The row the keyboard works on, or -1. It follows its row as rows come and go before it; a
  // row that goes hands it to the row that takes its place.
  int CurrentIndex() const { return FCurrentIndex; }
  void SetCurrentIndex(int aIndex);
  // The row is shown and not left out by the filter: the keyboard can make it current.
  bool IsRowShown(int aIndex) const;
  // Scrolls the list as little as it takes to show the whole row.
  void ScrollIntoView(int aIndex);
  // Clicks the named part of the row (scrolled into view) as the mouse does; false when the row
  // has no such part that is shown, enabled and has a click handler.
  bool ClickPart(int aIndex, const QString& aPartName);

  // What the list says in its empty area while it shows no row: why it is empty.
  const QString& EmptyText() const { return FEmptyText; }
  void SetEmptyText(const QString& aText);
  // The empty text when the list shows it, that is when no row is shown; else nothing.
  QString EmptyTextShown() const;

signals:
  // The current row changed: by a key, by SetCurrentIndex, or as rows came and went.
  void CurrentIndexChanged(int aIndex);

protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void focusInEvent(QFocusEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void scrollContentsBy(int aDx, int aDy) override;
  void wheelEvent(QWheelEvent* aEvent) override;

private:
  friend class TListBoxItem;
  void ValueChanged(TListBoxItem* aItem, const QString& aName, const QVariant& aValue);
  // Gives the rows from aFirst on their places.
  void Renumber(int aFirst);
  // The keys that move the current row; answers whether aEvent was one.
  bool MoveByKey(const QKeyEvent* aEvent);
  // The keys that work on the current row as the mouse does; answers whether aEvent was one.
  bool ActOnRowByKey(const QKeyEvent* aEvent);
  // The next shown row after aIndex going forward (aDirection 1) or back (-1); aIndex itself when
  // none is.
  int NextShownRow(int aIndex, int aDirection) const;
  void EnsureCurrentRow();
  // The farthest shown row from aIndex, forward or back, that the rows on the way still fit a
  // page with.
  int PageFrom(int aIndex, int aDirection) const;
  // Sets the current row without scrolling, as rows come and go.
  void ChangeCurrentIndex(int aIndex);
  // Puts the focus mark over the current row while the keyboard gave the list its focus.
  void ShowFocusMark();

  std::vector<std::unique_ptr<TListBoxItem>> FItems;
  QString FEmptyText;
  int FCurrentIndex = -1;
  bool FKeyboardFocus = false;
  TFocusMark* FFocusMark;
  struct TPrivate;
  std::unique_ptr<TPrivate> F;
};
