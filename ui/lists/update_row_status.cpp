// The status area of an update row: its look in each running state, and an operation's outcome.

#include "update_and_history_rows.h"

#include "item_parts.h"
#include "list_rows.h"
#include "ui/controls/icon_names.h"
#include "ui/controls/progress_bar_control.h"
#include "ui/lists/item_data_keys.h"

namespace {

constexpr int PendingFontSize = 12;
constexpr int RunningFontSize = 10;

const QString& StatusIcon(TUpdateStatus aStatus) {
  switch (aStatus) {
  case usInstalling:
    return icon_installing_updates;
  case usUninstalling:
    return icon_uninstalling_updates;
  default:
    return icon_downloading_updates;
  }
}

QVariant Alignment(Qt::Alignment aAlignment) {
  return QVariant::fromValue(aAlignment);
}

} // namespace

// A pending row shows its text alone, centred; a running one the icon, the bar and a small text.
void TItemUpdate::SetItemStatus(TListBoxItem* aItem, TUpdateStatus aStatus) {
  const QVariant lStored = aItem->Data(item_status);
  if (lStored.isValid() && lStored.value<TUpdateStatus>() == aStatus)
    return;
  aItem->SetData(item_status, QVariant::fromValue(aStatus));
  if (aStatus == usPending) {
    aItem->SetData(ItemPart::StatusIconVisible, false);
    aItem->SetData(ItemPart::ProgressVisible, false);
    aItem->SetData(ItemPart::StatusText, QString());
    aItem->SetData(ItemPart::StatusFontSize, PendingFontSize);
    aItem->SetData(ItemPart::StatusHorzAlign, Alignment(Qt::AlignHCenter));
    return;
  }
  const bool lBusy = aStatus == usInitializing || aStatus == usVerifying;
  aItem->SetData(ItemPart::StatusIconData, IconPath(StatusIcon(aStatus)));
  aItem->SetData(ItemPart::StatusText, QString());
  aItem->SetData(ItemPart::StatusFontSize, RunningFontSize);
  aItem->SetData(ItemPart::StatusHorzAlign, Alignment(Qt::AlignLeading));
  aItem->SetData(ItemPart::StatusIconVisible, true);
  aItem->SetData(ItemPart::ProgressStyle, QVariant::fromValue(lBusy ? pbsBusy : pbsProgress));
  aItem->SetData(ItemPart::ProgressValue, TProgressBar_::ResetValue);
  aItem->SetData(ItemPart::ProgressVisible, true);
}

// A failure leaves the bar where the work stopped.
void TItemUpdate::SetItemResult(TListBoxItem* aItem, int aResultCode, HRESULT aErrorCode) {
  if (aResultCode == orcSucceeded || aResultCode == orcSucceededWithErrors)
    aItem->SetData(ItemPart::ProgressValue, 100);
  aItem->SetData(ItemPart::StatusText, GetOperationResultText(aResultCode, aErrorCode));
}
