#pragma once

// What the operations on the list rows share: the rows' makers, the group extents, the refresh
// after a change and the way out to the window.

#include "list_box.h"
#include "list_host.h"
#include "wua/WUApiLib_TLB.h"

#include <functional>
#include <memory>

// The window's side; none until SetListHost.
IListHost* ListHost();

// The path data of the named icon. Every row writes a few, so each is read once.
QString IconPath(const QString& aName);

// Writes a value unless the row has it already: the refreshes run over every row on every
// keystroke of the filter, and most rows keep their state.
void UpdateData(TListBoxItem& aItem, const QString& aName, const QVariant& aValue);
bool IsGroupHeader(const TListBoxItem& aItem);
// The row's checked flag and the tick of its check box.
void SetRowChecked(TListBoxItem& aItem, bool aChecked);
// The index of the last member of the group, of either kind, whose header is at aHeaderIndex.
int GroupLastIndex(TListBox* aListBox, int aHeaderIndex);
// A row that "Select all" leaves out: an update row a rule keeps out (item_kept_out), or the
// header of a group that holds one.
bool IsKeptOutOfSelectAll(TListBox* aListBox, int aIndex);

// The group state and card shape after a change, unless the list is in a batch.
void RefreshAfterChange(TListBox* aListBox);
// Fills the list in one batch: the batch ends and the list goes to the top whether or not aFill
// completes; the groups are refreshed when it does.
void FillList(TListBox* aListBox, const std::function<void()>& aFill);

constexpr qreal HeaderHeight = 30;
constexpr qreal RowHeight = 60;

// A row not yet in a list, not filtered.
std::unique_ptr<TListBoxItem> NewRow(const QString& aStyleLookup, qreal aHeight,
                                     const QString& aKey = QString());
// A handler to write into an onclick value.
QVariant ClickHandler(void (*aHandler)(QObject*));
std::unique_ptr<TListBoxItem> NewUpdateGroupHeader(const QString& aGroupId, const QString& aTitle);
std::unique_ptr<TListBoxItem> NewUpdateRow(const std::shared_ptr<IUpdate>& aUpdate,
                                           const QString& aGroupId);
