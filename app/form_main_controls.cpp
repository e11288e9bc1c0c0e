// The controls' texts in the current language, their icons, hints and first states. Applied
// once, at start-up.

#include "form_main.h"

#include "lang/language_table.h"
#include "lang/project_info.h"
#include "lang/text_keys.h"
#include "ui/controls/button_control.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/dock_layout.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/icon_loader.h"
#include "ui/controls/icon_names.h"
#include "ui/controls/link_text.h"
#include "ui/controls/style_sheet.h"
#include "ui/lists/list_box.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

void SetButton(TButton_* aButton, const QString& aIconName, const QString& aTextKey) {
  aButton->SetIconData(LoadIconPath(aIconName));
  aButton->SetText(Lang(aTextKey));
}

namespace {

// The filter box's text keeps this far from its right edge, clear of the magnifier; the box's
// look pads its text by FilterPadding already.
constexpr int FilterTextRightMargin = 24;
constexpr int FilterPadding = 6;

void SetCheckBox(TCheckBox_* aCheckBox, const QString& aTextKey, bool aChecked = false) {
  aCheckBox->SetText(Lang(aTextKey));
  aCheckBox->SetIconChecked(LoadIconPath(icon_checked_checkbox));
  aCheckBox->SetIconUnchecked(LoadIconPath(icon_unchecked_checkbox));
  aCheckBox->SetChecked(aChecked);
}

void SetFittedText(TText* aText, const QString& aValue) {
  aText->setText(aValue);
  TDock::Of(aText)->SetWidth(aText->FittingWidth());
}

} // namespace

void TFormMain::InitializeControls() {
  setWindowTitle(QStringLiteral("Corvalle"));
  for (QComboBox* lComboBox : {ComboBoxServices, ComboBoxWindowsUpdateGPO})
    SetStyleLookup(lComboBox->view(), QStringLiteral("listbox_dropdown_style"));
  MemoLog->setCursorWidth(0);
  InitializeNavigation();
  InitializeSettings();
  EditFilter->setTextMargins(0, 0, FilterTextRightMargin - FilterPadding, 0);
  IconEditFilter->SetIconData(LoadIconPath(icon_search));
  for (QWidget* lCommand : std::initializer_list<QWidget*>{
           IconSearch, IconDownload, IconInstall, IconUninstall, IconShowHide, ComboBoxServices,
           CheckBoxMicrosoftUpdate, CheckBoxIncludeSuperseded, CheckBoxIncludeDrivers,
           CheckBoxOfflineMode, CheckBoxSelectAll, CheckBoxSelectedByWU})
    lCommand->setEnabled(false);
  IconReboot->hide();
  LayoutStatus->hide();
  UpdateButtonCounters();
  ButtonHistory->SetTextCount(QStringLiteral("0"));
  InitializeHints();
  ShowShortcutsInHints();
  EditFilter->setPlaceholderText(Lang(txt_Prompt_Filter));
  // The about line names this program and its version; the version link leads to its home page.
  SetFittedText(TextAuthor, ProjectInfo::Name);
  SetFittedText(TextDonate, QStringLiteral("Donate"));
  SetFittedText(TextVersion, ProjectInfo::Version);
}

void TFormMain::InitializeNavigation() {
  SetButton(ButtonWindowsUpdate, icon_synchronize, txt_Button_WindowsUpdate);
  ButtonWindowsUpdate->SetSelected(true);
  SetButton(ButtonInstalled, icon_installing_updates, txt_Button_Installed);
  SetButton(ButtonHidden, icon_mark_view_as_hidden, txt_Button_Hidden);
  SetButton(ButtonHistory, icon_time_machine, txt_Button_History);
  ListBoxWindowsUpdate->setAccessibleName(ButtonWindowsUpdate->Text());
  ListBoxInstalled->setAccessibleName(ButtonInstalled->Text());
  ListBoxHidden->setAccessibleName(ButtonHidden->Text());
  ListBoxHistory->setAccessibleName(ButtonHistory->Text());
  IconSearch->SetIconData(LoadIconPath(icon_synchronize));
  IconDownload->SetIconData(LoadIconPath(icon_downloading_updates));
  IconInstall->SetIconData(LoadIconPath(icon_installing_updates));
  IconUninstall->SetIconData(LoadIconPath(icon_uninstalling_updates));
  IconShowHide->SetIconData(LoadIconPath(icon_mark_view_as_hidden));
  IconCancel->SetIconData(LoadIconPath(icon_cancel));
  IconReboot->SetIconData(LoadIconPath(icon_reboot));
  IconRules->SetIconData(LoadIconPath(icon_rules));
}

// The automatic-updates box is filled without its change handler: the first entry added becomes
// the current one, and the handler would write it over the registry's choice.
void TFormMain::InitializeSettings() {
  {
    const QSignalBlocker lFilling(ComboBoxWindowsUpdateGPO);
    for (const QString& lKey : TUpdateEngine::AutomaticUpdatesChoiceKeys())
      ComboBoxWindowsUpdateGPO->addItem(Lang(lKey));
    ComboBoxWindowsUpdateGPO->setCurrentIndex(FEngine.AutomaticUpdates());
  }
  SetCheckBox(CheckBoxMicrosoftUpdate, txt_Checkbox_MicrosoftUpdate);
  SetCheckBox(CheckBoxIncludeDrivers, txt_Checkbox_IncludeDrivers,
              FEngine.CanExcludeDrivers() && FEngine.IncludeDrivers());
  SetCheckBox(CheckBoxIncludeSuperseded, txt_Checkbox_IncludeSuperseded);
  SetCheckBox(CheckBoxOfflineMode, txt_Checkbox_OfflineMode);
  SetCheckBox(CheckBoxSelectAll, txt_Checkbox_SelectAll);
  SetCheckBox(CheckBoxSelectedByWU, txt_Checkbox_SelectedByWU);
  GroupBoxSearchSettings->setTitle(Lang(txt_Groupbox_SearchSettings));
  GroupBoxWindowsUpdateGPO->setTitle(Lang(txt_Groupbox_AutomaticUpdates));
}

void TFormMain::InitializeHints() {
  IconSearch->setToolTip(Lang(txt_Hint_Search));
  IconDownload->setToolTip(Lang(txt_Hint_Download));
  IconInstall->setToolTip(Lang(txt_Hint_Install));
  IconUninstall->setToolTip(Lang(txt_Hint_Uninstall));
  IconShowHide->setToolTip(Lang(txt_Hint_Hide));
  IconCancel->setToolTip(Lang(txt_Hint_Cancel));
  IconReboot->setToolTip(Lang(txt_Hint_Reboot));
  IconRules->setToolTip(Lang(txt_Hint_Rules));
}
