// The search settings, which the engine keeps for the next search, and the policy controls,
// which the engine writes at once and reads back.

#include "form_main.h"

#include "ui/controls/check_box_control.h"

#include <QComboBox>

namespace {

// A click leaves a check box as it is; answers the state it is flipped to.
bool FlipChecked(TCheckBox_* aCheckBox) {
  aCheckBox->SetChecked(!aCheckBox->Checked());
  return aCheckBox->Checked();
}

} // namespace

// The box and the services show what the agent has afterwards (ServicesChanged).
void TFormMain::CheckBoxMicrosoftUpdateClick(QObject*) {
  FEngine.SetMicrosoftUpdate(FlipChecked(CheckBoxMicrosoftUpdate));
}

void TFormMain::CheckBoxIncludeSupersededClick(QObject*) {
  FEngine.SetIncludeSuperseded(FlipChecked(CheckBoxIncludeSuperseded));
}

void TFormMain::CheckBoxIncludeDriversClick(QObject*) {
  FEngine.SetIncludeDrivers(FlipChecked(CheckBoxIncludeDrivers));
}

// The services box means nothing offline; the next command state enables it again.
void TFormMain::CheckBoxOfflineModeClick(QObject*) {
  const bool lOffline = FlipChecked(CheckBoxOfflineMode);
  ComboBoxServices->setEnabled(!lOffline);
  FEngine.SetOffline(lOffline);
}

void TFormMain::ComboBoxServicesChange(QObject*) {
  if (ComboBoxServices->currentIndex() != -1)
    FEngine.SetServiceId(ComboBoxServices->currentData().toString());
}

// The box shows what the registry holds after the engine's write, so a refused one doesn't look
// taken and "Other" can't be chosen. Setting the box runs this handler again, which then finds
// the registry's choice and writes nothing.
void TFormMain::ComboBoxWindowsUpdateGPOChange(QObject*) {
  const int lChoice = ComboBoxWindowsUpdateGPO->currentIndex();
  if (lChoice == -1)
    return;
  const int lHeld = FEngine.SetAutomaticUpdates(lChoice);
  if (lHeld != lChoice)
    ComboBoxWindowsUpdateGPO->setCurrentIndex(lHeld);
}
