#pragma once

// The rows of the update and history lists: their building and editing, grouping, filter and
// status, and the click handlers bound into their parts. Their texts come from
// texts/update_texts.h.

#include "engine/update_progress.h"
#include "list_box.h"
#include "list_host.h"
#include "texts/update_texts.h"
#include "wua/WUApiLib_TLB.h"

#include <QDateTime>

#include <memory>

class QComboBox;

// ---- The update lists ------------------------------------------------------------------------
//
// Every row carries its state on itself (see list_box.h): its template name tells its kind, its
// key is the update id, the pseudo-update's id or the group id. An update group header comes
// before its members; a history group header is followed directly by its members. Every change
// to a list outside a batch update (BeginUpdate/EndUpdate) ends with RefreshGroups.

// The window the rows call back into (RefreshUI, ShowUpdateDetails); none until it is set.
void SetListHost(IListHost* aHost);

// Empties the list and fills it from aUpdates (absent: stays empty), then scrolls it to the top.
// An agent error passes to the caller with the rows made so far kept.
void BuildUpdateList(TListBox* aListBox, const std::shared_ptr<IUpdateCollection>& aUpdates);
// Puts the update's row first in its group, making the group's header at the end of the list
// when the list has none yet.
void AddUpdateItem(TListBox* aListBox, const std::shared_ptr<IUpdate>& aUpdate);
// Removes the update's row (the last one with its key) and its header when the group is left
// empty.
void RemoveUpdateItem(TListBox* aListBox, const std::shared_ptr<IUpdate>& aUpdate);
// Appends a header of a new group and the pseudo-update's row below it.
void AddCustomUpdateItem(TListBox* aListBox, const TOfferedFile& aCustomUpdate);
// The first row (headers included) whose key is aKey, exactly: its index or -1, the row or
// nullptr.
int FindItemIndex(TListBox* aListBox, const QString& aKey);
TListBoxItem* FindItem(TListBox* aListBox, const QString& aKey);
// The index of the group's last member; the header's own index when it has none; -1 without
// such a header.
int GetGroupLastIndex(TListBox* aListBox, const QString& aGroupId);
// The number of rows of the group's extent after its header.
int GetGroupItemCount(TListBox* aListBox, const QString& aGroupId);
// Update rows, those the filter hides included; never headers.
int GetUpdateCount(TListBox* aListBox);
// A row the update commands act on: an update row (a pseudo-update's too) that is ticked and that
// the filter shows.
bool IsSelectedUpdateRow(const TListBoxItem* aItem);
// Fills the services box with the services' names, each entry's data the service id, and selects
// the (last) default service for automatic updates. Absent services leave the box empty.
void FillServices(QComboBox* aComboBox, const std::shared_ptr<IUpdateServiceCollection>& aServices);

// The nearest object enclosing aObject (its parent, the parent's parent, ...) that is a TClass;
// nullptr when there is none. A row widget's part is enclosed by the row it shows, so
// FindParentOfClass<TListBoxItem>(aSender) gives the row of a clicked part and
// FindParentOfClass<TListBox>(aSender) its list.
template <class TClass> TClass* FindParentOfClass(const QObject* aObject) {
  for (QObject* lParent = aObject ? aObject->parent() : nullptr; lParent;
       lParent = lParent->parent()) {
    if (auto* lFound = dynamic_cast<TClass*>(lParent))
      return lFound;
  }
  return nullptr;
}
template <> TListBoxItem* FindParentOfClass<TListBoxItem>(const QObject* aObject);

// ---- Filter, group state and card shape ------------------------------------------------------

// Whether aFilter occurs in one of the row's shown texts, lower-cased by the user's locale; false
// for an empty filter and for a header.
bool ItemMatchesFilter(const QString& aFilter, const TListBoxItem* aItem);
// The filter box's change on the list shown: marks the members that don't match (none for an
// empty text) and the headers left without a match, refreshes the groups and the window.
void ApplyFilter(TListBox* aListBox, const QString& aFilter);
// The groups after a change of their rows: visibility, counts and group check boxes from the
// rows' filter, expanded and checked state; then each visible group drawn as one card, with its
// corners and the gap above every card but the first.
void RefreshGroups(TListBox* aListBox);
// The last row of the run of aStyleLookup rows after aHeaderIndex; aHeaderIndex when none
// follows; -1 when aHeaderIndex is past the end.
int GetHistoryGroupLastIndex(TListBox* aListBox, int aHeaderIndex, const QString& aStyleLookup);

// ---- The history list ------------------------------------------------------------------------

// Empties the list and fills it from the history (absent: stays empty), under one header per
// month as the entries come, then scrolls it to the top.
void BuildHistoryList(TListBox* aListBox,
                      const std::shared_ptr<IUpdateHistoryEntryCollection>& aHistory);
// Appends the entry's row, after a new month header when its month differs from the last row's.
// An entry without an update (the zero id) is not listed.
void AddHistoryItem(TListBox* aListBox, const std::shared_ptr<IUpdateHistoryEntry>& aEntry);

// ---- Row handlers ----------------------------------------------------------------------------
// Bound into the rows' parts as their click events. A handler whose sender is not inside a row
// (or, for the group handlers, not inside a list) does nothing.

class TItemUpdate {
public:
  TItemUpdate() = delete;

  static void CheckboxClick(QObject* aSender);
  // Opens the update information panel for the row's update.
  static void IconInformationClick(QObject* aSender);
  // Opens the support article of the row's first KB number.
  static void KBArticleClick(QObject* aSender);

  // Puts the row's status area into the look of aStatus and empties its text; nothing at all
  // when the row is in that status already, so a progress report can set it every time.
  static void SetItemStatus(TListBoxItem* aItem, TUpdateStatus aStatus);
  // Shows the outcome (an OperationResultCode and an HRESULT) as the status text; a success
  // fills the bar.
  static void SetItemResult(TListBoxItem* aItem, int aResultCode, HRESULT aErrorCode);
};

class TItemUpdateGroup {
public:
  TItemUpdateGroup() = delete;

  // Unchecks the group's unfiltered members when all of them are checked, else checks them all.
  static void CheckboxClick(QObject* aSender);
  static void IconExpandClick(QObject* aSender);
};

class TItemHistory {
public:
  TItemHistory() = delete;

  static void SupportUrlClick(QObject* aSender);
};

class TItemHistoryGroup {
public:
  TItemHistoryGroup() = delete;

  static void IconExpandClick(QObject* aSender);
};
