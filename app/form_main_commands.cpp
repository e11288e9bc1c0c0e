// The user's commands: each click becomes one of the engine's operations on the ticked rows of
// the list it concerns. Every control's handler, every click on a row and every answer of a side
// panel goes through RunCommand, so that no failure ends the program or leaves the window busy
// with nothing running.

#include "form_main.h"

#include "ui/controls/check_box_control.h"
#include "ui/controls/control.h"
#include "ui/controls/icon_control.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_templates.h"
#include "ui/lists/list_box.h"
#include "ui/lists/list_rows.h"
#include "ui/lists/update_and_history_rows.h"
#include "ui/panels/side_panel_type.h"

#include <algorithm>

namespace {

// A header is ticked when all of its members are, those the filter hides included.
void TickHeadersOfTickedGroups(TListBox* aListBox) {
  for (int i = 0; i < aListBox->Count(); ++i) {
    TListBoxItem* lHeader = aListBox->ItemByIndex(i);
    if (lHeader->StyleLookup() != item_update_group_style)
      continue;
    bool lAllChecked = true;
    const int lLast = GroupLastIndex(aListBox, i);
    for (int j = i + 1; j <= lLast && lAllChecked; ++j)
      lAllChecked = aListBox->ItemByIndex(j)->IsChecked();
    SetRowChecked(*lHeader, lAllChecked);
  }
}

} // namespace

void TFormMain::RunCommand(const std::function<void()>& aStep) {
  if (!FEngine.RunStep(aStep))
    UpdateCommandState();
}

std::function<void(QObject*)> TFormMain::Command(void (TFormMain::*aHandler)(QObject*)) {
  return [this, aHandler](QObject* aSender) { RunCommand([&] { (this->*aHandler)(aSender); }); };
}

TUpdateIds TFormMain::SelectedIds(const TListBox* aListBox) const {
  TUpdateIds lIds;
  for (int i = 0; i < aListBox->Count(); ++i) {
    const TListBoxItem* lItem = aListBox->ItemByIndex(i);
    if (IsSelectedUpdateRow(lItem))
      lIds.push_back({lItem->TagString()});
  }
  return lIds;
}

void TFormMain::IconSearchClick(QObject*) {
  FEngine.Search();
}

void TFormMain::IconDownloadClick(QObject*) {
  FEngine.Download(SelectedIds(ListBoxWindowsUpdate));
}

void TFormMain::IconInstallClick(QObject*) {
  FEngine.Install(SelectedIds(ListBoxWindowsUpdate));
}

void TFormMain::IconUninstallClick(QObject*) {
  FEngine.Uninstall(SelectedIds(ListBoxInstalled));
}

// The list shown says which way: its rows are hidden from the Windows Update list and unhidden
// from the Hidden list. They go from the last up: each moved update goes first in its group of
// the other list, so that they keep their order there.
void TFormMain::IconShowHideClick(QObject*) {
  TUpdateIds lIds = SelectedIds(FListBox);
  std::reverse(lIds.begin(), lIds.end());
  FEngine.SetHidden(lIds, FListBox != ListBoxHidden);
  RefreshUI();
}

// A refusal leaves the operation running and the icon ready for another try.
void TFormMain::IconCancelClick(QObject*) {
  IconCancel->setEnabled(false);
  if (!FEngine.Cancel())
    IconCancel->setEnabled(true);
}

// A running operation is cancelled first, as the cancel icon does.
void TFormMain::IconRebootClick(QObject*) {
  if (FEngine.IsBusy())
    IconCancel->setEnabled(false);
  if (!FEngine.Reboot())
    IconCancel->setEnabled(true);
}

// Only the reboot prompts ask anything.
void TFormMain::SidePanelHidden(QObject* aSender, int aExitCode) {
  if (Tag(aSender) < sptUpdateInfo)
    FEngine.AnswerRestart(aExitCode == recReboot);
  else if (Tag(aSender) == sptElevation && aExitCode == recReboot)
    StartElevated();
}

// Rows the filter hides keep their state; the updates a rule keeps out of "Select all" are not
// ticked, and neither are the headers of their groups.
void TFormMain::CheckBoxSelectAllClick(QObject*) {
  if (FListBox == ListBoxHistory)
    return;
  CheckBoxSelectedByWU->SetChecked(false);
  CheckBoxSelectAll->SetChecked(!CheckBoxSelectAll->Checked());
  const bool lChecked = CheckBoxSelectAll->Checked();
  for (int i = 0; i < FListBox->Count(); ++i) {
    TListBoxItem* lItem = FListBox->ItemByIndex(i);
    if (!lItem->IsFiltered())
      SetRowChecked(*lItem, lChecked && !IsKeptOutOfSelectAll(FListBox, i));
  }
  UpdateCommandState();
}

// Windows Update's own choice reaches every update row, those the filter hides included; every
// other update is unticked.
void TFormMain::CheckBoxSelectedByWUClick(QObject*) {
  if (FListBox == ListBoxHistory)
    return;
  CheckBoxSelectAll->SetChecked(false);
  CheckBoxSelectedByWU->SetChecked(!CheckBoxSelectedByWU->Checked());
  const bool lByWindowsUpdate = CheckBoxSelectedByWU->Checked();
  for (int i = 0; i < FListBox->Count(); ++i) {
    TListBoxItem* lItem = FListBox->ItemByIndex(i);
    if (lItem->StyleLookup() == item_update_style)
      SetRowChecked(*lItem, lByWindowsUpdate && lItem->Data(item_selected_by_wu).toBool());
  }
  TickHeadersOfTickedGroups(FListBox);
  UpdateCommandState();
}
