// The three update lists: their rows, their building and editing, the lookups by key, and the
// services box.

#include "update_and_history_rows.h"

#include "item_parts.h"
#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "list_rows.h"
#include "ui/controls/icon_names.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_templates.h"

#include <QComboBox>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QUuid>

namespace {

void AddCheckBox(TListBoxItem& aRow, void (*aOnClick)(QObject*)) {
  aRow.SetData(ItemPart::CheckBoxChecked, false);
  aRow.SetData(ItemPart::CheckBoxEnabled, true);
  aRow.SetData(ItemPart::CheckBoxOnClick, ClickHandler(aOnClick));
  aRow.SetData(ItemPart::CheckBoxIconChecked, IconPath(icon_checked_checkbox));
  aRow.SetData(ItemPart::CheckBoxIconUnchecked, IconPath(icon_unchecked_checkbox));
}

// What every update row starts with, an agent's update or a pseudo-update.
std::unique_ptr<TListBoxItem> NewUpdateRowBase(const QString& aKey, const QString& aGroupId) {
  std::unique_ptr<TListBoxItem> lRow = NewRow(item_update_style, RowHeight, aKey);
  TItemUpdate::SetItemStatus(lRow.get(), usPending);
  lRow->SetData(item_group_id, aGroupId);
  AddCheckBox(*lRow, TItemUpdate::CheckboxClick);
  lRow->SetData(ItemPart::InformationIconData, IconPath(icon_info));
  return lRow;
}

// The rows of a build, kept apart until they go into the list together, in the order adding
// them one by one gives: the groups as their first members come, each header followed by its
// members newest first. Inserting each row below its header in a long list would move the rows
// after it every time.
class TGroupedRows {
public:
  // The group id as the group's header keeps it, so that its members share it.
  QString GroupId(const QString& aGroupId) const { return FIndexes.constFind(aGroupId).key(); }
  bool HasGroup(const QString& aGroupId) const { return FIndexes.contains(aGroupId); }
  void AddGroup(const QString& aGroupId, std::unique_ptr<TListBoxItem> aHeader) {
    FIndexes.insert(aGroupId, FGroups.size());
    FGroups.push_back({std::move(aHeader), {}});
  }
  void AddMember(const QString& aGroupId, std::unique_ptr<TListBoxItem> aRow) {
    FGroups[FIndexes.value(aGroupId)].Members.push_back(std::move(aRow));
  }
  void MoveTo(TListBox* aListBox) {
    for (TGroup& lGroup : FGroups) {
      aListBox->AddItem(std::move(lGroup.Header));
      for (auto lRow = lGroup.Members.rbegin(); lRow != lGroup.Members.rend(); ++lRow)
        aListBox->AddItem(std::move(*lRow));
    }
    FGroups.clear();
    FIndexes.clear();
  }

private:
  struct TGroup {
    std::unique_ptr<TListBoxItem> Header;
    std::vector<std::unique_ptr<TListBoxItem>> Members;
  };
  std::vector<TGroup> FGroups;
  QHash<QString, size_t> FIndexes;
};

} // namespace

std::unique_ptr<TListBoxItem> NewUpdateGroupHeader(const QString& aGroupId, const QString& aTitle) {
  std::unique_ptr<TListBoxItem> lHeader = NewRow(item_update_group_style, HeaderHeight, aGroupId);
  lHeader->SetData(item_group_expanded, true);
  AddCheckBox(*lHeader, TItemUpdateGroup::CheckboxClick);
  lHeader->SetData(ItemPart::ExpandIconData, IconPath(icon_collapse_arrow));
  lHeader->SetData(ItemPart::ExpandOnClick, ClickHandler(TItemUpdateGroup::IconExpandClick));
  lHeader->SetData(ItemPart::TitleText, aTitle);
  return lHeader;
}

std::unique_ptr<TListBoxItem> NewUpdateRow(const std::shared_ptr<IUpdate>& aUpdate,
                                           const QString& aGroupId) {
  std::unique_ptr<TListBoxItem> lRow = NewUpdateRowBase(GetUpdateId(aUpdate), aGroupId);
  lRow->SetData(ItemPart::InformationOnClick, ClickHandler(TItemUpdate::IconInformationClick));
  lRow->SetData(ItemPart::TitleText, GetUpdateTitle(aUpdate));
  const QString lCategories = GetUpdateCategories(aUpdate, false);
  lRow->SetData(ItemPart::CategoryText, lCategories);
  lRow->SetData(ItemPart::CategoryVisible, !lCategories.isEmpty());
  const QString lKBArticles = GetUpdateKBArticles(aUpdate, false);
  lRow->SetData(ItemPart::KBText, lKBArticles);
  lRow->SetData(ItemPart::KBOnClick, ClickHandler(TItemUpdate::KBArticleClick));
  lRow->SetData(ItemPart::KBVisible, !lKBArticles.isEmpty());
  lRow->SetData(ItemPart::StatusText, GetPendingStatusText(aUpdate));
  lRow->SetData(ItemPart::DateText, GetPublishedDate(aUpdate));
  lRow->SetData(ItemPart::SizeText, GetDownloadSize(aUpdate));
  if (aUpdate->AutoSelectOnWebSites())
    lRow->SetData(item_selected_by_wu, true);
  return lRow;
}

void BuildUpdateList(TListBox* aListBox, const std::shared_ptr<IUpdateCollection>& aUpdates) {
  aListBox->Clear();
  if (!aUpdates)
    return;
  FillList(aListBox, [&] {
    TGroupedRows lRows;
    // The rows made before an agent error stay.
    const auto lPlace = qScopeGuard([&] { lRows.MoveTo(aListBox); });
    const int lCount = aUpdates->Count();
    for (int i = 0; i < lCount; ++i) {
      const std::shared_ptr<IUpdate> lUpdate = aUpdates->Item(i);
      const QString lGroupId = GetGroupId(lUpdate);
      if (!lRows.HasGroup(lGroupId))
        lRows.AddGroup(lGroupId, NewUpdateGroupHeader(lGroupId, GetGroupTitle(lUpdate)));
      lRows.AddMember(lGroupId, NewUpdateRow(lUpdate, lRows.GroupId(lGroupId)));
    }
  });
}

void AddUpdateItem(TListBox* aListBox, const std::shared_ptr<IUpdate>& aUpdate) {
  const QString lGroupId = GetGroupId(aUpdate);
  if (FindItemIndex(aListBox, lGroupId) < 0)
    aListBox->AddItem(NewUpdateGroupHeader(lGroupId, GetGroupTitle(aUpdate)));
  std::unique_ptr<TListBoxItem> lRow = NewUpdateRow(aUpdate, lGroupId);
  aListBox->InsertItem(FindItemIndex(aListBox, lGroupId) + 1, std::move(lRow));
  RefreshAfterChange(aListBox);
}

void RemoveUpdateItem(TListBox* aListBox, const std::shared_ptr<IUpdate>& aUpdate) {
  const QString lKey = GetUpdateId(aUpdate);
  for (int i = aListBox->Count() - 1; i >= 0; --i) {
    if (aListBox->ItemByIndex(i)->TagString() != lKey)
      continue;
    aListBox->RemoveItem(i);
    const QString lGroupId = GetGroupId(aUpdate);
    if (GetGroupItemCount(aListBox, lGroupId) == 0)
      aListBox->RemoveItem(FindItemIndex(aListBox, lGroupId));
    break;
  }
  RefreshAfterChange(aListBox);
}

void AddCustomUpdateItem(TListBox* aListBox, const TOfferedFile& aCustomUpdate) {
  const QString lGroupId = QUuid::createUuid().toString(QUuid::WithBraces);
  aListBox->AddItem(NewUpdateGroupHeader(lGroupId, aCustomUpdate.TitleGroup));
  std::unique_ptr<TListBoxItem> lRow = NewUpdateRowBase(aCustomUpdate.Id, lGroupId);
  lRow->SetData(ItemPart::InformationEnabled, false);
  lRow->SetData(ItemPart::TitleText, aCustomUpdate.Title);
  lRow->SetData(ItemPart::CategoryText, aCustomUpdate.Category);
  lRow->SetData(ItemPart::KBText, QString());
  lRow->SetData(ItemPart::KBVisible, false);
  lRow->SetData(ItemPart::StatusText, TLanguage::GetLangValue(txt_UpdateStatus_PendingForDownload));
  lRow->SetData(ItemPart::DateText,
                QLocale().toString(aCustomUpdate.Date.date(), QLocale::ShortFormat));
  lRow->SetData(ItemPart::SizeText, FormatSize(aCustomUpdate.Size));
  aListBox->AddItem(std::move(lRow));
  RefreshAfterChange(aListBox);
}

int FindItemIndex(TListBox* aListBox, const QString& aKey) {
  for (int i = 0; i < aListBox->Count(); ++i) {
    if (aListBox->ItemByIndex(i)->TagString() == aKey)
      return i;
  }
  return -1;
}

TListBoxItem* FindItem(TListBox* aListBox, const QString& aKey) {
  return aListBox->ItemByIndex(FindItemIndex(aListBox, aKey));
}

int GetGroupLastIndex(TListBox* aListBox, const QString& aGroupId) {
  const int lHeader = FindItemIndex(aListBox, aGroupId);
  return lHeader < 0 ? -1 : GroupLastIndex(aListBox, lHeader);
}

int GetGroupItemCount(TListBox* aListBox, const QString& aGroupId) {
  return GetGroupLastIndex(aListBox, aGroupId) - FindItemIndex(aListBox, aGroupId);
}

int GetUpdateCount(TListBox* aListBox) {
  int lCount = 0;
  for (int i = 0; i < aListBox->Count(); ++i) {
    if (!aListBox->ItemByIndex(i)->StyleLookup().contains(QLatin1String("group")))
      ++lCount;
  }
  return lCount;
}

bool IsSelectedUpdateRow(const TListBoxItem* aItem) {
  return aItem->IsChecked() && aItem->StyleLookup() == item_update_style && !aItem->IsFiltered();
}

// The box selects nothing while it fills, so that the window hears of one change only: the
// default service, when there is one.
void FillServices(QComboBox* aComboBox,
                  const std::shared_ptr<IUpdateServiceCollection>& aServices) {
  aComboBox->clear();
  if (!aServices)
    return;
  int lDefault = -1;
  {
    const QSignalBlocker lBatch(aComboBox);
    const int lCount = aServices->Count();
    for (int i = 0; i < lCount; ++i) {
      const std::shared_ptr<IUpdateService> lService = aServices->Item(i);
      aComboBox->addItem(lService->Name(), lService->ServiceID());
      if (lService->IsDefaultAUService())
        lDefault = i;
    }
    aComboBox->setCurrentIndex(-1);
  }
  aComboBox->setCurrentIndex(lDefault);
}
