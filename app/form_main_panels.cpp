// The side panels the window opens: the reboot prompt, an update's details, the donation panel,
// the rules, the offer to start again as an administrator.

#include "form_main.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "ui/controls/button_control.h"
#include "ui/controls/desktop_services.h"
#include "ui/controls/dock_layout.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/icon_loader.h"
#include "ui/controls/icon_names.h"
#include "ui/controls/text_label.h"
#include "ui/panels/frame_panel_donate.h"
#include "ui/panels/frame_panel_information.h"
#include "ui/panels/frame_panel_reboot.h"
#include "ui/panels/frame_panel_rules.h"
#include "ui/panels/frame_side_panel.h"

namespace {

void SetHeader(TFrameSidePanel* aPanel, const QString& aIconName, const QString& aTitle) {
  aPanel->Icon->SetIconData(LoadIconPath(aIconName));
  aPanel->TextHeaderTitle->setText(aTitle);
}

// A question with its description above two buttons: the one that does what it asks, and Cancel.
TFramePanelReboot* FillQuestionPanel(TFrameSidePanel* aPanel, const QString& aTitleKey,
                                     const QString& aDescriptionKey, const QString& aButtonKey) {
  auto* lContent = new TFramePanelReboot;
  lContent->TextDescription->setText(TLanguage::GetLangValue(aDescriptionKey));
  SetButton(lContent->ButtonReboot, icon_reboot, aButtonKey);
  SetButton(lContent->ButtonCancel, icon_cancel, txt_Button_Cancel);
  for (TButton_* lButton : {lContent->ButtonReboot, lContent->ButtonCancel})
    lButton->SetOnClick([aPanel](QObject* aSender) { aPanel->IconHideClick(aSender); });
  aPanel->SetContent(lContent);
  SetHeader(aPanel, icon_help, TLanguage::GetLangValue(aTitleKey));
  return lContent;
}

void FillRebootPanel(TFrameSidePanel* aPanel, TSidePanelType aType) {
  TFramePanelReboot* lContent = FillQuestionPanel(
      aPanel, txt_Title_RebootRequired, txt_Description_RebootRequired, txt_Button_Reboot);
  if (aType == sptRebootNoSearch) {
    SetTag(lContent->ButtonCancel, recDeclineNoSearch);
    SetTag(aPanel->IconHide, recDeclineNoSearch);
    DesktopServices::PlayQuestionSound();
  }
}

void FillInformationPanel(TFrameSidePanel* aPanel, const std::shared_ptr<IUpdate5>& aUpdate) {
  auto* lContent = new TFramePanelInformation;
  // Filled once in the window, so that its rows are measured in the window's look.
  aPanel->SetContent(lContent);
  lContent->Add(aUpdate);
  aPanel->SetPanelSizeAlign(psaParent);
  SetHeader(aPanel, icon_info, TLanguage::GetLangValue(txt_Title_UpdateInformation));
}

void FillDonatePanel(TFrameSidePanel* aPanel) {
  aPanel->SetContent(new TFramePanelDonate);
  SetHeader(aPanel, icon_donate, QStringLiteral("Donate"));
}

void FillRulesPanel(TFrameSidePanel* aPanel, TRuleBook& aBook) {
  aPanel->SetContent(new TFramePanelRules(aBook));
  SetHeader(aPanel, icon_rules, TLanguage::GetLangValue(txt_Title_Rules));
}

} // namespace

// A panel whose content can't be read from the agent is not shown; the failure goes to the
// command that asked for it.
TFrameSidePanel* TFormMain::ShowSidePanel(TSidePanelType aType,
                                          const std::shared_ptr<IUpdate5>& aUpdate) {
  auto lPanel = std::make_unique<TFrameSidePanel>(LayoutForm);
  lPanel->setObjectName(QStringLiteral("SidePanel"));
  switch (aType) {
  case sptReboot:
  case sptRebootNoSearch:
    FillRebootPanel(lPanel.get(), aType);
    break;
  case sptUpdateInfo:
    FillInformationPanel(lPanel.get(), aUpdate);
    break;
  case sptDonate:
    FillDonatePanel(lPanel.get());
    break;
  case sptRules:
    FillRulesPanel(lPanel.get(), FEngine.Rules());
    break;
  case sptElevation:
    FillQuestionPanel(lPanel.get(), txt_Title_NotElevated, txt_Description_NotElevated,
                      txt_Button_StartElevated);
    break;
  }
  lPanel->IconHide->SetIconData(LoadIconPath(icon_close_pane));
  lPanel->SetOnHide([this](QObject* aSender, int aExitCode) {
    RunCommand([&] { SidePanelHidden(aSender, aExitCode); });
  });
  SetTag(lPanel.get(), aType);
  lPanel->ShowPanel();
  return lPanel.release();
}

// The first panel of the window that is not already closing, if any.
TFrameSidePanel* TFormMain::OpenSidePanel() const {
  for (auto* lPanel : LayoutForm->findChildren<TFrameSidePanel*>(Qt::FindDirectChildrenOnly))
    if (!lPanel->IsClosing())
      return lPanel;
  return nullptr;
}

// An update the agent no longer knows shows no panel.
void TFormMain::ShowUpdateDetails(const QString& aId) {
  if (const std::shared_ptr<IUpdate5> lUpdate = FEngine.Update({aId}))
    ShowSidePanel(sptUpdateInfo, lUpdate);
}

void TFormMain::TextDonateClick(QObject*) {
  ShowSidePanel(sptDonate, nullptr);
}
