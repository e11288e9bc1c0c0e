// What the engine tells, shown: its state on the status area and the commands, its lists, the
// progress of each update on its row, the log, and its questions as side panels.

#include "form_main.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "rules/rule_book.h"
#include "texts/update_texts.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/progress_bar_control.h"
#include "ui/lists/item_parts.h"
#include "ui/lists/list_box.h"
#include "ui/lists/update_and_history_rows.h"

#include <QComboBox>
#include <QLocale>

namespace {

QString ShortDate(const QDateTime& aTime) {
  return QLocale().toString(aTime.toUTC().date(), QLocale::ShortFormat);
}

} // namespace

// What the engine's state and lists show reads the agent, whose failure is logged; the engine's
// own step goes on.
void TFormMain::ConnectEngine() {
  const auto lShown = [this](auto aShow) {
    return [this, aShow](const auto&... aArguments) {
      FEngine.RunLogged([&] { (this->*aShow)(aArguments...); });
    };
  };
  connect(&FEngine.Log(), &TEngineLog::LineAdded, this, &TFormMain::ShowLogLine);
  connect(&FEngine.Log(), &TEngineLog::LineAppended, this, &TFormMain::ShowLogAppend);
  connect(&FEngine, &TUpdateEngine::StateChanged, this, lShown(&TFormMain::ShowEngineState));
  connect(&FEngine, &TUpdateEngine::ListsChanged, this, lShown(&TFormMain::ShowLists));
  connect(&FEngine, &TUpdateEngine::ListsChanged, this, &TFormMain::WatchFirstSearch);
  connect(&FEngine, &TUpdateEngine::UpdateChanged, this, &TFormMain::ShowUpdateProgress);
  connect(&FEngine, &TUpdateEngine::ProgressChanged, this, &TFormMain::ShowJobProgress);
  connect(&FEngine, &TUpdateEngine::UpdateMoved, this, &TFormMain::MoveUpdate);
  connect(&FEngine, &TUpdateEngine::FileOffered, this, &TFormMain::ShowOfferedFile);
  connect(&FEngine, &TUpdateEngine::CommandsChanged, this, &TFormMain::RefreshUI);
  connect(&FEngine, &TUpdateEngine::HistoryChanged, this, &TFormMain::UpdateHistoryCounter);
  connect(&FEngine, &TUpdateEngine::ServicesChanged, this, &TFormMain::ShowServices);
  connect(&FEngine, &TUpdateEngine::RestartQuestionAsked, this, &TFormMain::AskRestart);
  connect(&FEngine, &TUpdateEngine::RestartPostponed, IconReboot, &QWidget::show);
  connect(&FEngine, &TUpdateEngine::TaskEnded, this, &TFormMain::EngineTaskEnded);
  connect(&FEngine.Rules(), &TRuleBook::Changed, this, &TFormMain::RulesChanged);
}

// An empty list for a search, and a filled one once it has found: a list the agent fails to
// describe keeps the rows made so far, and the log tells why.
void TFormMain::ShowLists(TListsContent aContent) {
  if (aContent == lcSearching)
    for (TListBox* lListBox : {ListBoxWindowsUpdate, ListBoxInstalled, ListBoxHidden})
      lListBox->Clear();
  if (aContent == lcSearchResult) {
    FEngine.RunLogged([this] {
      for (const TUpdateCollectionType lType : {uctWindowsUpdate, uctInstalled, uctHidden})
        BuildUpdateList(ListBoxOf(lType), FEngine.Updates(lType));
    });
    MarkKeptOutRows();
  }
  UpdateButtonCounters();
  UpdateEmptyTexts();
  if (aContent == lcSearchResult && FListBox != ListBoxHistory)
    ShowViewState();
}

void TFormMain::ShowUpdateProgress(const TUpdateProgress& aProgress) {
  TListBoxItem* lItem = FindItem(ListBoxOf(aProgress.List), aProgress.Id.Value);
  if (!lItem)
    return;
  if (aProgress.Status)
    TItemUpdate::SetItemStatus(lItem, *aProgress.Status);
  if (aProgress.Busy)
    lItem->SetData(ItemPart::ProgressStyle,
                   QVariant::fromValue(*aProgress.Busy ? pbsBusy : pbsProgress));
  if (aProgress.Percent)
    lItem->SetData(ItemPart::ProgressValue, *aProgress.Percent);
  if (aProgress.StatusText)
    lItem->SetData(ItemPart::StatusText, *aProgress.StatusText);
  if (aProgress.Outcome)
    TItemUpdate::SetItemResult(lItem, aProgress.Outcome->ResultCode, aProgress.Outcome->HResult);
  if (aProgress.Date)
    lItem->SetData(ItemPart::DateText, ShortDate(*aProgress.Date));
  if (aProgress.Size)
    lItem->SetData(ItemPart::SizeText, FormatSize(*aProgress.Size));
}

void TFormMain::ShowJobProgress(const TJobProgress& aProgress) {
  ProgressBarStatus->SetStyle(aProgress.Busy ? pbsBusy : pbsProgress);
  ProgressBarStatus->SetValue(aProgress.Percent);
  TextStatus->setText(aProgress.Text);
}

void TFormMain::MoveUpdate(const std::shared_ptr<IUpdate>& aUpdate, TUpdateCollectionType aFrom,
                           TUpdateCollectionType aTo) {
  RemoveUpdateItem(ListBoxOf(aFrom), aUpdate);
  AddUpdateItem(ListBoxOf(aTo), aUpdate);
  UpdateButtonCounters();
  if (aTo != uctWindowsUpdate)
    return;
  if (TListBoxItem* lRow = FindItem(ListBoxWindowsUpdate, GetUpdateId(aUpdate)))
    MarkKeptOut(*lRow);
}

void TFormMain::ShowOfferedFile(const TOfferedFile& aFile) {
  AddCustomUpdateItem(ListBoxWindowsUpdate, aFile);
  UpdateButtonCounters();
}

// A services list the agent can't give leaves the box as it is; the failure is logged.
void TFormMain::ShowServices() {
  FEngine.RunLogged([this] { FillServices(ComboBoxServices, FEngine.Agent().GetServices()); });
  CheckBoxMicrosoftUpdate->SetChecked(FEngine.Agent().IsMicrosoftUpdateEnabled());
}

void TFormMain::AskRestart(TRestartQuestion aQuestion) {
  ShowSidePanel(aQuestion == rqSearchAfterDecline ? sptReboot : sptRebootNoSearch, nullptr);
}

// A close that waited for the program goes on.
void TFormMain::EngineTaskEnded() {
  if (FCloseWhenTaskEnds)
    close();
}
