// What the window shows and allows while an operation runs and while it is idle.

#include "form_main.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "ui/controls/button_control.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/icon_loader.h"
#include "ui/controls/icon_names.h"
#include "ui/controls/progress_bar_control.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_parts.h"
#include "ui/lists/item_templates.h"
#include "ui/lists/list_box.h"
#include "ui/lists/list_rows.h"
#include "ui/lists/update_and_history_rows.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>

namespace {

// What the rows of the shown list tell the commands.
struct TListScan {
  bool AnySelected = false;
  // A pseudo-update (a file the program fetches itself) is offered: what its file is for.
  bool HasPseudoUpdate = false;
  TFilePurpose PseudoPurpose = fpOfflineCatalogue;
};

// Scans the rows; on the way, their check boxes can be used exactly while the window is idle.
TListScan ScanRows(TListBox* aListBox, const TUpdateEngine& aEngine, bool aBusy) {
  TListScan lScan;
  for (int i = 0; i < aListBox->Count(); ++i) {
    TListBoxItem* lItem = aListBox->ItemByIndex(i);
    const TOfferedFile* lFile =
        lScan.HasPseudoUpdate ? nullptr : aEngine.OfferedFile(lItem->TagString());
    if (lFile) {
      lScan.HasPseudoUpdate = true;
      lScan.PseudoPurpose = lFile->Purpose;
    }
    UpdateData(*lItem, ItemPart::CheckBoxEnabled, !aBusy);
    lScan.AnySelected = lScan.AnySelected || (lItem->IsChecked() && !lItem->IsFiltered());
  }
  return lScan;
}

// Every row the filter shows is checked, headers included, but for those "Select all" leaves
// out, and one is.
bool AllRowsSelected(TListBox* aListBox) {
  bool lAnyChecked = false;
  for (int i = 0; i < aListBox->Count(); ++i) {
    const TListBoxItem* lItem = aListBox->ItemByIndex(i);
    if (lItem->IsFiltered())
      continue;
    if (lItem->IsChecked())
      lAnyChecked = true;
    else if (!IsKeptOutOfSelectAll(aListBox, i))
      return false;
  }
  return lAnyChecked;
}

// The update rows the filter shows are checked exactly where the agent would select the update,
// and one of them is.
bool RowsSelectedAsWindowsUpdate(TListBox* aListBox) {
  bool lAnyChecked = false;
  for (int i = 0; i < aListBox->Count(); ++i) {
    const TListBoxItem* lItem = aListBox->ItemByIndex(i);
    if (lItem->StyleLookup() != item_update_style || lItem->IsFiltered())
      continue;
    if (lItem->IsChecked() != lItem->Data(item_selected_by_wu).toBool())
      return false;
    lAnyChecked = lAnyChecked || lItem->IsChecked();
  }
  return lAnyChecked;
}

} // namespace

bool TFormMain::IsBusy() const {
  return !LayoutStatus->isHidden();
}

// Busy shows the status area with the operation's text; the selection's check state is left as
// it is while an operation starts. Idle hides it and shows the list as it is.
void TFormMain::ShowEngineState(TEngineState aState) {
  if (aState == esIdle) {
    LayoutStatus->hide();
    EditFilter->clear();
    UpdateButtonCounters();
    ShowViewState();
    return;
  }
  static const QHash<TEngineState, QString> sTextKeys{{esSearching, txt_SearchProcess},
                                                      {esDownloading, txt_DownloadProcess},
                                                      {esInstalling, txt_InstallationProcess},
                                                      {esUninstalling, txt_UninstallationProcess}};
  if (aState == esSearching)
    EditFilter->clear();
  TextStatus->setText(TLanguage::GetLangValue(sTextKeys.value(aState)));
  ProgressBarStatus->SetStyle(pbsBusy);
  ProgressBarStatus->SetValue(TProgressBar_::ResetValue);
  IconCancel->setEnabled(FEngine.Cancellable());
  LayoutStatus->show();
  if (aState == esSearching)
    RefreshUI();
  else
    UpdateCommandState();
}

// The hide icon hides from every list but the Hidden list, where it unhides.
void TFormMain::ShowViewState() {
  const bool lHidden = FListBox == ListBoxHidden;
  IconShowHide->SetIconData(
      LoadIconPath(lHidden ? icon_mark_view_as_non_hidden : icon_mark_view_as_hidden));
  IconShowHide->setToolTip(TLanguage::GetLangValue(lHidden ? txt_Hint_Unhide : txt_Hint_Hide));
  RefreshUI();
}

TListBox* TFormMain::ListBoxOf(TUpdateCollectionType aType) const {
  switch (aType) {
  case uctInstalled:
    return ListBoxInstalled;
  case uctHidden:
    return ListBoxHidden;
  case uctWindowsUpdate:
    break;
  }
  return ListBoxWindowsUpdate;
}

void TFormMain::RefreshUI() {
  UpdateSelectionState();
  UpdateCommandState();
  UpdateEmptyTexts();
}

void TFormMain::UpdateCommandState() {
  const bool lBusy = IsBusy();
  const bool lIdleAndReady = !lBusy && FEngine.Ready();
  const bool lOnWindowsUpdate = FListBox == ListBoxWindowsUpdate;
  CheckBoxSelectAll->setEnabled(!lBusy && FListBox->Count() > 0 && FListBox != ListBoxHistory);
  CheckBoxSelectedByWU->setEnabled(CheckBoxSelectAll->isEnabled());

  const TListScan lScan = ScanRows(FListBox, FEngine, lBusy);
  const bool lCanFetch = lScan.AnySelected && lOnWindowsUpdate && !lBusy;
  if (lScan.HasPseudoUpdate) {
    // Only the file can be fetched: the offline catalogue, then searched; the agent installer,
    // then installed.
    const bool lIsCatalogue = lScan.PseudoPurpose == fpOfflineCatalogue;
    IconSearch->setEnabled(!lBusy && lIsCatalogue);
    IconDownload->setEnabled(lCanFetch);
    IconInstall->setEnabled(lCanFetch && !lIsCatalogue);
    IconUninstall->setEnabled(false);
    IconShowHide->setEnabled(false);
  } else {
    IconSearch->setEnabled(lIdleAndReady);
    IconDownload->setEnabled(lCanFetch && FEngine.Ready());
    IconInstall->setEnabled(IconDownload->isEnabled());
    IconUninstall->setEnabled(lScan.AnySelected && FListBox == ListBoxInstalled && lIdleAndReady);
    IconShowHide->setEnabled(lScan.AnySelected && lIdleAndReady &&
                             (lOnWindowsUpdate || FListBox == ListBoxHidden));
  }

  for (QWidget* lSetting :
       std::initializer_list<QWidget*>{ComboBoxServices, CheckBoxMicrosoftUpdate,
                                       CheckBoxIncludeSuperseded, CheckBoxOfflineMode})
    lSetting->setEnabled(lIdleAndReady);
  CheckBoxIncludeDrivers->setEnabled(lIdleAndReady && FEngine.CanExcludeDrivers());
}

void TFormMain::UpdateSelectionState() {
  const bool lAllSelected = AllRowsSelected(FListBox);
  CheckBoxSelectAll->SetChecked(lAllSelected);
  CheckBoxSelectedByWU->SetChecked(!lAllSelected && RowsSelectedAsWindowsUpdate(FListBox));
}

void TFormMain::UpdateButtonCounters() {
  ButtonWindowsUpdate->SetTextCount(QString::number(GetUpdateCount(ListBoxWindowsUpdate)));
  ButtonInstalled->SetTextCount(QString::number(GetUpdateCount(ListBoxInstalled)));
  ButtonHidden->SetTextCount(QString::number(GetUpdateCount(ListBoxHidden)));
}

// The list's "Tag" holds the count it was last built with; while the list is hidden it keeps its
// old value, so the list is built on the first call after it is shown. A count that stood in for
// one the agent failed to give, and a history it failed to give, tell the failure; a list that
// couldn't be built is built again next time. The flows that call this go on whatever happens
// here.
void TFormMain::UpdateHistoryCounter() {
  FEngine.RunLogged([this] {
    int lFailure = 0;
    const int lCount = FEngine.Agent().GetHistoryCount(&lFailure);
    if (lFailure != 0)
      FEngine.LogFailure(lFailure);
    if (lCount == ListBoxHistory->property("Tag").toInt())
      return;
    ButtonHistory->SetTextCount(QString::number(lCount));
    if (ListBoxHistory->isHidden())
      return;
    ListBoxHistory->setProperty("Tag", QVariant());
    const std::shared_ptr<IUpdateHistoryEntryCollection> lHistory =
        FEngine.Agent().GetHistory(&lFailure);
    if (lFailure != 0)
      FEngine.LogFailure(lFailure);
    BuildHistoryList(ListBoxHistory, lHistory);
    if (lHistory)
      ListBoxHistory->setProperty("Tag", lCount);
  });
}
