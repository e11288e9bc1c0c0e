// The search settings, which the facade keeps for the next search, and the two policy controls,
// which write the registry at once.

#include "form_main.h"

#include "policy/unit_windows_update_gpo.h"
#include "ui/controls/unit_controls.h"
#include "wua/unit_windows_update.h"

#include <QComboBox>

namespace {

// The automatic-updates entry of a mode set elsewhere: nothing to write.
constexpr int OtherChoice = 4;

// A click leaves a check box as it is; answers the state it is flipped to.
bool FlipChecked(TCheckBox_* aCheckBox) {
  aCheckBox->SetChecked(!aCheckBox->Checked());
  return aCheckBox->Checked();
}

} // namespace

// The agent's answer may differ from the wish (the registration can fail unreported), so the
// box and the services show what the agent has afterwards.
void TFormMain::CheckBoxMicrosoftUpdateClick(QObject*) {
  TWindowsUpdate::SetMicrosoftUpdateEnabled(FlipChecked(CheckBoxMicrosoftUpdate));
  ShowServices();
}

void TFormMain::CheckBoxIncludeSupersededClick(QObject*) {
  TWindowsUpdate::IncludeSuperseded = FlipChecked(CheckBoxIncludeSuperseded);
}

void TFormMain::CheckBoxIncludeDriversClick(QObject*) {
  TWindowsUpdateGPO::SetIncludeDrivers(FlipChecked(CheckBoxIncludeDrivers));
}

// The services box means nothing offline; the next command state enables it again.
void TFormMain::CheckBoxOfflineModeClick(QObject*) {
  const bool lOffline = FlipChecked(CheckBoxOfflineMode);
  ComboBoxServices->setEnabled(!lOffline);
  TWindowsUpdate::IsOffline = lOffline;
}

void TFormMain::ComboBoxServicesChange(QObject*) {
  if (ComboBoxServices->currentIndex() != -1)
    TWindowsUpdate::SelectedServiceID = ComboBoxServices->currentData().toString();
}

// "Other" can't be chosen: the box goes back to what the registry holds. That runs this handler
// again, which then finds the registry's choice, or "Other" unchanged, and writes nothing.
void TFormMain::ComboBoxWindowsUpdateGPOChange(QObject*) {
  const int lChoice = ComboBoxWindowsUpdateGPO->currentIndex();
  if (lChoice == -1)
    return;
  const int lRegistryChoice = TWindowsUpdateGPO::GetAutomaticUpdates();
  if (lChoice == OtherChoice)
    ComboBoxWindowsUpdateGPO->setCurrentIndex(lRegistryChoice);
  else if (lChoice != lRegistryChoice)
    TWindowsUpdateGPO::SetAutomaticUpdates(lChoice);
}
