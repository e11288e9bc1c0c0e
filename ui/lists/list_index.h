#pragma once

// The list's index: what the filter and the group refresh read of every row, kept in arrays by
// the rows' places so that a keystroke in the filter box doesn't walk thousands of rows and their
// values. The list keeps it up to date as rows come, go and change:
// - each row's state (TRowState: its height, margin and flags) and its kind;
// - each row's searchable texts (those the filter looks in, by its template), lowered once by
//   the user's locale into one contiguous store, from the list's first filter on: a list that is
//   never filtered keeps none;
// - which rows the last filter matched, so that typing on (a text that contains the last one)
//   looks only at those, and an empty filter looks at none;
// - the groups' extents and the card corners the last refresh gave each row.

#include "list_box.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A group header's place and that of its group's last row, of either kind.
struct TGroupExtent {
  int Header;
  int Last;
};

// What a row is to the groups, by its template.
enum class TRowKind : unsigned char { rkOther, rkUpdate, rkHistory };

// A row's card corners, as the group refresh gives them.
enum class TCardCorners : signed char { ccUnknown = -1, ccMiddle, ccBottom, ccTop, ccAlone };

class TListIndex {
public:
  explicit TListIndex(const TListBox& aListBox);

  // The list's rows: one came at aIndex, one went from it, all went.
  void Insert(int aIndex, const TListBoxItem& aItem);
  void Remove(int aIndex);
  void Clear();
  // A value of the row at aIndex was written, by the number of its name.
  void ValueWritten(int aIndex, const TListBoxItem& aItem, int aName);
  // The row's template or key changed.
  void RowChanged(int aIndex, const TListBoxItem& aItem);

  TRowState& State(int aIndex) { return FStates[size_t(aIndex)]; }
  TRowKind Kind(int aIndex) const { return FKinds[size_t(aIndex)]; }

  // For every row, whether one of its searchable texts contains aFilter, both lowered by the
  // user's locale; every row matches an empty filter.
  const std::vector<char>& Matches(const QString& aFilter);

  // The groups as the last refresh found them; nothing once a row came, went or changed its
  // template, key or group.
  const std::optional<std::vector<TGroupExtent>>& Groups() const { return FGroups; }
  void SetGroups(std::vector<TGroupExtent> aGroups) { FGroups = std::move(aGroups); }
  // Records the corners the refresh gives the row at aIndex; false when it had them already.
  bool SetCorners(int aIndex, TCardCorners aCorners);

private:
  // Where a row's texts are in the store: each lowered, followed by a zero.
  struct TSpan {
    size_t Start = 0;
    size_t Size = 0;
  };

  TSpan Indexed(const TListBoxItem& aItem);
  void Reindex(int aIndex, const TListBoxItem& aItem);
  void ReindexAll();
  void Compact();
  std::string_view TextsOf(int aIndex) const;
  // The matches of the last filter no longer hold.
  void Forget() { FLastValid = false; }

  const TListBox& FListBox;
  // The texts are kept (FTexts, FSpans' places in it).
  bool FTextsKept = false;
  QLocale FLocale;
  // Plain ASCII lowers A-Z to a-z, except in the languages that lower I to a dotless i.
  bool FAsciiLowering;
  std::string FTexts;
  // The part of the store that no row uses any more.
  size_t FUnused = 0;
  std::vector<TRowState> FStates;
  std::vector<TRowKind> FKinds;
  std::vector<TSpan> FSpans;
  std::vector<char> FMatches;
  // The last filter, lowered, and whether FMatches still holds for it.
  std::string FLastFilter;
  bool FLastValid = false;
  std::optional<std::vector<TGroupExtent>> FGroups;
  std::vector<TCardCorners> FCorners;
};

// Whether aFilter, lowered by the user's locale, occurs in one of the row's searchable texts,
// lowered alike; false for an empty filter and for a row that has none (a header).
bool RowTextsContain(const TListBoxItem& aItem, const QString& aFilter);
