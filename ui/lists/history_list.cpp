// The update history list: the agent's history entries under one header per month.

#include "update_and_history_rows.h"

#include "item_parts.h"
#include "list_rows.h"
#include "ui/controls/icon_names.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_templates.h"

#include <QLocale>

namespace {

// The update id of history entries that belong to no update, which aren't listed.
const QString NoUpdateId = QStringLiteral("00000000-0000-0000-0000-000000000000");
// Shown as it stands, in every language.
const QString SupportUrlCaption = QStringLiteral("Support URL");

// The full month name as it stands alone ("May", not the "of May" some languages write in a
// date) and the four-digit year.
QString MonthTitle(const QDateTime& aDate) {
  const QDate lDate = aDate.date();
  return QLocale().standaloneMonthName(lDate.month(), QLocale::LongFormat) + QLatin1Char(' ') +
         QStringLiteral("%1").arg(lDate.year(), 4, 10, QLatin1Char('0'));
}

// The title of the header the list's last row is under; empty when there is none.
QString LastMonthTitle(TListBox* aListBox) {
  for (int i = aListBox->Count() - 1; i >= 0; --i) {
    const TListBoxItem* lItem = aListBox->ItemByIndex(i);
    if (lItem->StyleLookup() == item_history_group_style)
      return lItem->Data(ItemPart::TitleText).toString();
  }
  return QString();
}

std::unique_ptr<TListBoxItem> NewHistoryGroupHeader(const QString& aTitle) {
  std::unique_ptr<TListBoxItem> lHeader = NewRow(item_history_group_style, HeaderHeight);
  lHeader->SetData(item_group_expanded, true);
  lHeader->SetData(ItemPart::TitleText, aTitle);
  lHeader->SetData(ItemPart::ExpandIconData, IconPath(icon_collapse_arrow));
  lHeader->SetData(ItemPart::ExpandOnClick, ClickHandler(TItemHistoryGroup::IconExpandClick));
  return lHeader;
}

std::unique_ptr<TListBoxItem> NewHistoryRow(const std::shared_ptr<IUpdateHistoryEntry>& aEntry) {
  std::unique_ptr<TListBoxItem> lRow = NewRow(item_history_style, RowHeight);
  switch (aEntry->Operation()) {
  case uoInstallation:
    lRow->SetData(ItemPart::OperationIconData, IconPath(icon_installing_updates));
    break;
  case uoUninstallation:
    lRow->SetData(ItemPart::OperationIconData, IconPath(icon_uninstalling_updates));
    break;
  }
  const QString lSupportUrl = GetHistorySupportUrl(aEntry);
  lRow->SetData(item_support_url, lSupportUrl);
  lRow->SetData(ItemPart::UrlText, SupportUrlCaption);
  lRow->SetData(ItemPart::UrlOnClick, ClickHandler(TItemHistory::SupportUrlClick));
  lRow->SetData(ItemPart::UrlVisible, !lSupportUrl.isEmpty());
  lRow->SetData(ItemPart::TitleText, GetHistoryTitle(aEntry));
  const QString lCategories = GetHistoryCategories(aEntry);
  lRow->SetData(ItemPart::CategoryText, lCategories);
  lRow->SetData(ItemPart::CategoryVisible, !lCategories.isEmpty());
  lRow->SetData(ItemPart::DateText, GetHistoryDate(aEntry));
  lRow->SetData(ItemPart::StatusText,
                GetOperationResultText(aEntry->ResultCode(), aEntry->HResult()));
  lRow->SetData(ItemPart::ClientApplicationIdText, GetHistoryClientId(aEntry));
  return lRow;
}

} // namespace

void BuildHistoryList(TListBox* aListBox,
                      const std::shared_ptr<IUpdateHistoryEntryCollection>& aHistory) {
  aListBox->Clear();
  if (!aHistory)
    return;
  FillList(aListBox, [&] {
    const int lCount = aHistory->Count();
    for (int i = 0; i < lCount; ++i)
      AddHistoryItem(aListBox, aHistory->Item(i));
  });
}

// A new month starts a new header, also when it came before: entries come newest first, and a
// month that comes back after another gets a header of its own again. The month is compared by
// its header's title rather than by reading the last row's date back from its short text, whose
// two-digit year would not tell the century.
void AddHistoryItem(TListBox* aListBox, const std::shared_ptr<IUpdateHistoryEntry>& aEntry) {
  if (aEntry->UpdateIdentity()->UpdateID() == NoUpdateId)
    return;
  const QString lMonth = MonthTitle(aEntry->Date());
  if (LastMonthTitle(aListBox) != lMonth)
    aListBox->AddItem(NewHistoryGroupHeader(lMonth));
  aListBox->AddItem(NewHistoryRow(aEntry));
  RefreshAfterChange(aListBox);
}
