// The uninstall command: the updates are removed one at a time by the system's standalone
// installer "wusa.exe" on a worker task, or, on a system without it, by the agent as one job
// whose reports go to the installation steps. A restart is asked for when one is needed,
// otherwise a new search shows the new state.

#include "update_engine.h"
#include "worker_task.h"

#include "engine/run_and_wait.h"
#include "lang/language_table.h"
#include "lang/text_format.h"
#include "lang/text_keys.h"
#include "platform/platform.h"
#include "texts/update_texts.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr quint32 Cancelled = 1223;
constexpr quint32 ActionNotSupported = 0x80242004;

QString WusaPath() {
  return QDir(Platform().SystemFolder()).filePath(QStringLiteral("wusa.exe"));
}

} // namespace

bool TUpdateEngine::IsWusaAvailable() {
  return QFileInfo(WusaPath()).isFile();
}

void TUpdateEngine::Uninstall(const TUpdateIds& aIds) {
  if (!CanStart())
    return;
  MakeJobCollections();
  const bool lByWusa = IsWusaAvailable();
  SetState(esUninstalling, !lByWusa);
  FAnnouncements.Clear();
  std::shared_ptr<IUpdateCollection> lUpdates;
  const bool lTaken = RunLogged([&] {
    lUpdates = FAgent.CreateUpdateCollection();
    for (const std::shared_ptr<IUpdate>& lUpdate : UpdatesOf(aIds))
      lUpdates->Add(lUpdate);
  });
  if (!lTaken || lUpdates->Count() == 0) {
    SetState(esIdle);
    return;
  }
  const int lLine = FLog.Add(TLanguage::GetLangValue(txt_UninstallationProcess));
  if (lByWusa) {
    UninstallByWusa(lUpdates);
    return;
  }
  if (const int lResult = FAgent.UninstallationUpdates(lUpdates); lResult != 0) {
    FLog.Append(lLine, GetResultText(lResult), lResult);
    SetState(esIdle);
  }
}

// One removal after the other on a worker task; a failed one doesn't stop the run. Once the task
// is stopped it finishes the removal under way and starts no other. What the task needs of the
// updates is read here: the agent's objects are used on the thread that made them.
void TUpdateEngine::UninstallByWusa(const std::shared_ptr<IUpdateCollection>& aUpdates) {
  const std::vector<TRemoval> lRemovals = RemovalsOf(*aUpdates);
  StartTask([this, lRemovals](TWorkerTask& aTask) {
    bool lRestartNeeded = false;
    const int lCount = int(lRemovals.size());
    for (int i = 0; i < lCount && !aTask.Stopped(); ++i) {
      const TRemoval& lRemoval = lRemovals[size_t(i)];
      int lLine = -1;
      aTask.OnOwner([&] { lLine = StartRemovalLine(lRemoval, i, lCount); });
      const quint32 lExitCode = RunAndWait(WusaPath(), lRemoval.Arguments);
      lRestartNeeded = lRestartNeeded || lExitCode == RestartNeeded;
      aTask.OnOwner([&] { ShowRemovalExitCode(lRemoval.Id, lLine, lExitCode, i, lCount); });
    }
    aTask.OnOwner([&] {
      EndProgramRun(txt_UninstallationProcess, lRestartNeeded, rqSearchAfterDecline, true);
    });
  });
}

std::vector<TUpdateEngine::TRemoval> TUpdateEngine::RemovalsOf(IUpdateCollection& aUpdates) {
  std::vector<TRemoval> lRemovals;
  for (int i = 0; i < aUpdates.Count(); ++i) {
    const std::shared_ptr<IUpdate> lUpdate = aUpdates.Item(i);
    lRemovals.push_back({GetUpdateId(lUpdate), GetUpdateTitle(lUpdate),
                         WusaRemovalArguments(GetUpdateKBArticles(lUpdate, true))});
  }
  return lRemovals;
}

int TUpdateEngine::StartRemovalLine(const TRemoval& aRemoval, int aIndex, int aCount) {
  const int lLine = FLog.Add(
      TLanguage::FormatLangValue(txt_UninstallationProcessItem, aRemoval.Title), aRemoval.Id);
  Show({.Id = {aRemoval.Id},
        .List = uctInstalled,
        .Status = usUninstalling,
        .StatusText = Format("%d%%", 0)});
  ShowRemovalProgress(aIndex, aIndex, aCount);
  return lLine;
}

void TUpdateEngine::ShowRemovalExitCode(const QString& aId, int aLine, quint32 aExitCode,
                                        int aIndex, int aCount) {
  FLog.Append(aLine, GetExitCodeText(aExitCode), aExitCode);
  if (aExitCode == Cancelled || aExitCode == ActionNotSupported)
    Show({.Id = {aId}, .List = uctInstalled, .Outcome = TUpdateOutcome{orcAborted, 0}});
  else
    Show({.Id = {aId}, .List = uctInstalled, .Percent = 100, .StatusText = Format("%d%%", 100)});
  ShowRemovalProgress(aIndex + 1, aIndex, aCount);
  emit HistoryChanged();
}

void TUpdateEngine::ShowRemovalProgress(int aDone, int aIndex, int aCount) {
  const TRunProgress lProgress = GetRemovalProgress(aDone, aIndex, aCount);
  ShowJobProgress(lProgress.Percent, lProgress.Text);
}

// The run's own line says it succeeded whatever the programs answered: each one's line tells. A
// restart needed is asked for, a search follows when asked; otherwise the task's end makes the
// engine idle, since the task runs until this step has returned.
void TUpdateEngine::EndProgramRun(const QString& aLineKey, bool aRestartNeeded,
                                  TRestartQuestion aQuestion, bool aSearch) {
  FLog.Append(FLog.Add(TLanguage::GetLangValue(aLineKey)), GetOperationResultText(orcSucceeded, 0));
  if (aRestartNeeded || FAgent.IsRebootRequired())
    AskRestart(aQuestion);
  else if (aSearch)
    StartSearch(true);
}
