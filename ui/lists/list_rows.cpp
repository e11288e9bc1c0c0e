#include "list_rows.h"

#include "item_parts.h"
#include "ui/controls/control.h"
#include "ui/controls/icon_loader.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_templates.h"
#include "update_and_history_rows.h"

#include <QScopeGuard>

namespace {

IListHost* GListHost = nullptr;

} // namespace

void SetListHost(IListHost* aHost) {
  GListHost = aHost;
}

IListHost* ListHost() {
  return GListHost;
}

QString IconPath(const QString& aName) {
  static QHash<QString, QString> sPaths;
  auto lFound = sPaths.constFind(aName);
  if (lFound == sPaths.cend())
    lFound = sPaths.insert(aName, LoadIconPath(aName));
  return *lFound;
}

void UpdateData(TListBoxItem& aItem, const QString& aName, const QVariant& aValue) {
  if (aItem.Data(aName) != aValue)
    aItem.SetData(aName, aValue);
}

bool IsGroupHeader(const TListBoxItem& aItem) {
  return aItem.StyleLookup() == item_update_group_style ||
         aItem.StyleLookup() == item_history_group_style;
}

void SetRowChecked(TListBoxItem& aItem, bool aChecked) {
  aItem.SetIsChecked(aChecked);
  UpdateData(aItem, ItemPart::CheckBoxChecked, aChecked);
}

int GroupLastIndex(TListBox* aListBox, int aHeaderIndex) {
  const TListBoxItem* lHeader = aListBox->ItemByIndex(aHeaderIndex);
  if (lHeader->StyleLookup() == item_history_group_style)
    return GetHistoryGroupLastIndex(aListBox, aHeaderIndex, item_history_style);
  // Rows without a group id (other headers) are passed over; the group ends before the first
  // row of another group.
  int lLast = aHeaderIndex;
  const int lGroupIdName = TListBoxItem::NameNumber(item_group_id);
  for (int i = aHeaderIndex + 1; i < aListBox->Count(); ++i) {
    const QVariant& lGroupId = aListBox->ItemByIndex(i)->Data(lGroupIdName);
    if (!lGroupId.isValid())
      continue;
    if (lGroupId.toString() != lHeader->TagString())
      break;
    lLast = i;
  }
  return lLast;
}

std::unique_ptr<TListBoxItem> NewRow(const QString& aStyleLookup, qreal aHeight,
                                     const QString& aKey) {
  auto lRow = std::make_unique<TListBoxItem>();
  lRow->SetStyleLookup(aStyleLookup);
  lRow->SetHeight(aHeight);
  lRow->SetTagString(aKey);
  return lRow;
}

// One value for each handler, which every row shares rather than holding a copy of its own. A
// click on a row is a command of the window's, run as the window runs them.
QVariant ClickHandler(void (*aHandler)(QObject*)) {
  static QHash<quintptr, QVariant> sHandlers;
  const quintptr lKey = reinterpret_cast<quintptr>(aHandler);
  auto lFound = sHandlers.constFind(lKey);
  if (lFound == sHandlers.cend()) {
    const TNotifyEvent lGuarded = [aHandler](QObject* aSender) {
      if (IListHost* lHost = ListHost())
        lHost->RunCommand([&] { aHandler(aSender); });
      else
        aHandler(aSender);
    };
    lFound = sHandlers.insert(lKey, QVariant::fromValue(lGuarded));
  }
  return *lFound;
}

bool IsKeptOutOfSelectAll(TListBox* aListBox, int aIndex) {
  const TListBoxItem* lItem = aListBox->ItemByIndex(aIndex);
  if (!IsGroupHeader(*lItem))
    return lItem->Data(item_kept_out).toBool();
  const int lLast = GroupLastIndex(aListBox, aIndex);
  for (int i = aIndex + 1; i <= lLast; ++i)
    if (aListBox->ItemByIndex(i)->Data(item_kept_out).toBool())
      return true;
  return false;
}

void RefreshAfterChange(TListBox* aListBox) {
  if (aListBox->IsUpdating())
    return;
  RefreshGroups(aListBox);
}

void FillList(TListBox* aListBox, const std::function<void()>& aFill) {
  aListBox->BeginUpdate();
  {
    const auto lEnd = qScopeGuard([aListBox] {
      aListBox->EndUpdate();
      aListBox->ScrollToTop();
    });
    aFill();
  }
  RefreshGroups(aListBox);
}
