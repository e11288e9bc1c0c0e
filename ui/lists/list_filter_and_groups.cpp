// The filter, the group state and the card shape of the lists.

#include "update_and_history_rows.h"

#include "item_parts.h"
#include "list_rows.h"
#include "ui/controls/card_rectangle.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_templates.h"
#include "ui/lists/list_index.h"

namespace {

// The gap above every card but the first.
constexpr qreal CardGap = 14;

// The groups of the list, found in one pass when its rows came, went or changed their group. A
// copy: a refresh writes rows, which may change them.
std::vector<TGroupExtent> GroupExtents(TListBox* aListBox) {
  TListIndex& lIndex = aListBox->ListIndex();
  if (!lIndex.Groups()) {
    std::vector<TGroupExtent> lGroups;
    for (int i = 0; i < aListBox->Count(); ++i) {
      if (IsGroupHeader(*aListBox->ItemByIndex(i)))
        lGroups.push_back({i, GroupLastIndex(aListBox, i)});
    }
    lIndex.SetGroups(std::move(lGroups));
  }
  return *lIndex.Groups();
}

// Collapsed members still count and still decide the tick: collapsing hides, it doesn't filter.
void RefreshGroupState(TListBox* aListBox, const std::vector<TGroupExtent>& aGroups) {
  TListIndex& lIndex = aListBox->ListIndex();
  for (const TGroupExtent& lGroup : aGroups) {
    TListBoxItem& lHeader = *aListBox->ItemByIndex(lGroup.Header);
    lHeader.SetVisible(!lHeader.IsFiltered());
    const bool lExpanded = lHeader.Data(item_group_expanded).toBool();
    int lCount = 0;
    bool lAllChecked = true;
    for (int i = lGroup.Header + 1; i <= lGroup.Last; ++i) {
      const TRowState& lMember = lIndex.State(i);
      aListBox->SetRowVisible(i, !lMember.IsFiltered && lExpanded);
      if (lMember.IsFiltered)
        continue;
      if (lIndex.Kind(i) == TRowKind::rkUpdate) {
        ++lCount;
        lAllChecked = lAllChecked && lMember.IsChecked;
      } else if (lIndex.Kind(i) == TRowKind::rkHistory) {
        ++lCount;
      }
    }
    UpdateData(lHeader, ItemPart::CountText, QString::number(lCount));
    if (lHeader.StyleLookup() == item_update_group_style)
      SetRowChecked(lHeader, lAllChecked);
  }
}

// Only the rows whose corners change are written: those the index knows are passed over.
void SetCorners(TListBox* aListBox, int aIndex, TCardCorners aCorners) {
  static const QVariant sCorners[] = {
      QVariant::fromValue(TCorners()),
      QVariant::fromValue(TCorners(cBottomLeft | cBottomRight)),
      QVariant::fromValue(TCorners(cTopLeft | cTopRight)),
      QVariant::fromValue(TCorners(cTopLeft | cTopRight | cBottomLeft | cBottomRight)),
  };
  if (aListBox->ListIndex().SetCorners(aIndex, aCorners))
    UpdateData(*aListBox->ItemByIndex(aIndex), ItemPart::BackgroundCorners,
               sCorners[int(aCorners)]);
}

// Invisible rows keep their corners; rows outside any group are never touched.
void RefreshCardShape(TListBox* aListBox, const std::vector<TGroupExtent>& aGroups) {
  bool lFirst = true;
  for (const TGroupExtent& lGroup : aGroups) {
    TListBoxItem& lHeader = *aListBox->ItemByIndex(lGroup.Header);
    if (!lHeader.Visible())
      continue;
    lHeader.SetTopMargin(lFirst ? 0 : CardGap);
    lFirst = false;
    int lLastVisible = -1;
    for (int i = lGroup.Header + 1; i <= lGroup.Last; ++i) {
      if (!aListBox->ListIndex().State(i).Visible)
        continue;
      if (lLastVisible >= 0)
        SetCorners(aListBox, lLastVisible, TCardCorners::ccMiddle);
      lLastVisible = i;
    }
    if (lLastVisible >= 0)
      SetCorners(aListBox, lLastVisible, TCardCorners::ccBottom);
    SetCorners(aListBox, lGroup.Header,
               lLastVisible >= 0 ? TCardCorners::ccTop : TCardCorners::ccAlone);
  }
}

void RefreshGroups(TListBox* aListBox, const std::vector<TGroupExtent>& aGroups) {
  aListBox->BeginUpdate();
  RefreshGroupState(aListBox, aGroups);
  RefreshCardShape(aListBox, aGroups);
  aListBox->EndUpdate();
}

} // namespace

bool ItemMatchesFilter(const QString& aFilter, const TListBoxItem* aItem) {
  return RowTextsContain(*aItem, aFilter);
}

void ApplyFilter(TListBox* aListBox, const QString& aFilter) {
  const std::vector<char>& lMatching = aListBox->ListIndex().Matches(aFilter);
  const std::vector<TGroupExtent> lGroups = GroupExtents(aListBox);
  for (const TGroupExtent& lGroup : lGroups) {
    bool lAllFiltered = true;
    for (int i = lGroup.Header + 1; i <= lGroup.Last; ++i) {
      const bool lMatches = lMatching[size_t(i)];
      aListBox->SetRowFiltered(i, !lMatches);
      lAllFiltered = lAllFiltered && !lMatches;
    }
    aListBox->ItemByIndex(lGroup.Header)->SetIsFiltered(lAllFiltered);
  }
  RefreshGroups(aListBox, lGroups);
  if (IListHost* lHost = ListHost())
    lHost->RefreshUI();
}

void RefreshGroups(TListBox* aListBox) {
  RefreshGroups(aListBox, GroupExtents(aListBox));
}

int GetHistoryGroupLastIndex(TListBox* aListBox, int aHeaderIndex, const QString& aStyleLookup) {
  if (aHeaderIndex < 0 || aHeaderIndex >= aListBox->Count())
    return -1;
  int lLast = aHeaderIndex;
  while (lLast + 1 < aListBox->Count() &&
         aListBox->ItemByIndex(lLast + 1)->StyleLookup() == aStyleLookup)
    ++lLast;
  return lLast;
}
