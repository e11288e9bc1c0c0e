// The click handlers bound into the rows' parts, and how a part finds its row.

#include "update_and_history_rows.h"

#include "item_parts.h"
#include "lang/text_format.h"
#include "list_item_view.h"
#include "list_rows.h"
#include "ui/controls/icon_names.h"
#include "ui/lists/item_data_keys.h"
#include "web_address.h"

namespace {

const QString KBArticleAddress = QStringLiteral("https://support.microsoft.com/help/");
const QString ListSeparator = QStringLiteral(" | ");

void RefreshWindow() {
  if (IListHost* lHost = ListHost())
    lHost->RefreshUI();
}

void RefreshAll(TListBox* aListBox) {
  RefreshGroups(aListBox);
  RefreshWindow();
}

// Both kinds of group header expand and collapse alike.
void ToggleGroup(QObject* aSender) {
  TListBoxItem* lHeader = FindParentOfClass<TListBoxItem>(aSender);
  TListBox* lListBox = FindParentOfClass<TListBox>(aSender);
  if (!lHeader || !lListBox)
    return;
  const bool lExpanded = !lHeader->Data(item_group_expanded).toBool();
  lHeader->SetData(item_group_expanded, lExpanded);
  lHeader->SetData(ItemPart::ExpandIconData,
                   IconPath(lExpanded ? icon_collapse_arrow : icon_expand_arrow));
  RefreshGroups(lListBox);
}

} // namespace

template <> TListBoxItem* FindParentOfClass<TListBoxItem>(const QObject* aObject) {
  const TListItemView* lView = FindParentOfClass<TListItemView>(aObject);
  return lView ? lView->Item() : nullptr;
}

void TItemUpdate::CheckboxClick(QObject* aSender) {
  TListBoxItem* lItem = FindParentOfClass<TListBoxItem>(aSender);
  if (!lItem)
    return;
  SetRowChecked(*lItem, !lItem->IsChecked());
  if (TListBox* lListBox = FindParentOfClass<TListBox>(aSender))
    RefreshAll(lListBox);
}

void TItemUpdate::IconInformationClick(QObject* aSender) {
  const TListBoxItem* lItem = FindParentOfClass<TListBoxItem>(aSender);
  IListHost* lHost = ListHost();
  if (lItem && lHost)
    lHost->ShowUpdateDetails(lItem->TagString());
}

// The KB line may name several articles ("KB123 | KB456"); the first one is opened.
void TItemUpdate::KBArticleClick(QObject* aSender) {
  const TListBoxItem* lItem = FindParentOfClass<TListBoxItem>(aSender);
  if (!lItem)
    return;
  const QString lFirst = lItem->Data(ItemPart::KBText).toString().section(ListSeparator, 0, 0);
  OpenWebAddress(Format("%s%s", KBArticleAddress, lFirst.mid(2)));
}

void TItemUpdateGroup::CheckboxClick(QObject* aSender) {
  TListBoxItem* lHeader = FindParentOfClass<TListBoxItem>(aSender);
  TListBox* lListBox = FindParentOfClass<TListBox>(aSender);
  if (!lHeader || !lListBox)
    return;
  // The header's own flag follows from its members in the refresh.
  const bool lChecked = !lHeader->IsChecked();
  const int lLast = GetGroupLastIndex(lListBox, lHeader->TagString());
  for (int i = lHeader->Index() + 1; i <= lLast; ++i) {
    TListBoxItem* lMember = lListBox->ItemByIndex(i);
    if (!lMember->IsFiltered())
      SetRowChecked(*lMember, lChecked);
  }
  RefreshAll(lListBox);
}

void TItemUpdateGroup::IconExpandClick(QObject* aSender) {
  ToggleGroup(aSender);
}

void TItemHistory::SupportUrlClick(QObject* aSender) {
  if (const TListBoxItem* lItem = FindParentOfClass<TListBoxItem>(aSender))
    OpenWebAddress(lItem->Data(item_support_url).toString());
}

void TItemHistoryGroup::IconExpandClick(QObject* aSender) {
  ToggleGroup(aSender);
}
