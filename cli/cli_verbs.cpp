// The verbs that don't act on selected updates: the settings, the history, the restart and the
// agent's self-update.

#include "cli/cli_run.h"
#include "cli/failure_symbols.h"

#include "texts/update_texts.h"

#include <QJsonArray>

namespace {

// The result's name a script compares, the same in every language.
QString OperationResultName(int aCode) {
  static const QStringList sNames{"not_started",           "in_progress", "succeeded",
                                  "succeeded_with_errors", "failed",      "aborted"};
  return sNames.value(aCode, QStringLiteral("unknown"));
}

QString AutomaticUpdatesName(int aChoice) {
  return AutomaticUpdatesNames().value(aChoice, QStringLiteral("other"));
}

} // namespace

void TCliRun::ShowSettings() {
  bool lMicrosoftUpdate = false;
  FEngine.RunLogged([&] { lMicrosoftUpdate = FEngine.Agent().IsMicrosoftUpdateEnabled(); });
  FResult.Extra.insert("settings", QJsonObject{{"automatic_updates",
                                                AutomaticUpdatesName(FEngine.AutomaticUpdates())},
                                               {"drivers", FEngine.IncludeDrivers()},
                                               {"microsoft_update", lMicrosoftUpdate}});
}

// Only a setting that differs from the machine's is written, so a second run changes nothing;
// one the machine doesn't take fails the run.
void TCliRun::ChangeSettings() {
  const auto lChange = [&](bool aDiffers, const std::function<bool()>& aWrite) {
    if (!aDiffers)
      return;
    FExit.WorkFound = true;
    if (FOptions.Check)
      return;
    const int lMark = int(FEngine.Log().Lines().size());
    if (aWrite())
      FResult.Changed = true;
    else
      FailSince(QStringLiteral("settings"), lMark);
  };
  if (FOptions.AutomaticUpdates)
    lChange(FEngine.AutomaticUpdates() != *FOptions.AutomaticUpdates, [&] {
      return FEngine.SetAutomaticUpdates(*FOptions.AutomaticUpdates) == *FOptions.AutomaticUpdates;
    });
  if (FOptions.Drivers)
    lChange(FEngine.IncludeDrivers() != *FOptions.Drivers, [&] {
      FEngine.SetIncludeDrivers(*FOptions.Drivers);
      return FEngine.IncludeDrivers() == *FOptions.Drivers;
    });
  if (FOptions.MicrosoftUpdate)
    lChange(FEngine.Agent().IsMicrosoftUpdateEnabled() != *FOptions.MicrosoftUpdate, [&] {
      FEngine.SetMicrosoftUpdate(*FOptions.MicrosoftUpdate);
      return FEngine.Agent().IsMicrosoftUpdateEnabled() == *FOptions.MicrosoftUpdate;
    });
  ShowSettings();
}

void TCliRun::ShowHistory() {
  int lFailure = 0;
  const std::shared_ptr<IUpdateHistoryEntryCollection> lHistory =
      FEngine.Agent().GetHistory(&lFailure);
  if (!lHistory) {
    Fail(QStringLiteral("history"), quint32(lFailure),
         lFailure != 0 ? QString() : QStringLiteral("the agent gave no history"));
    return;
  }
  QJsonArray lEntries;
  FEngine.RunLogged([&] {
    for (int i = 0; i < lHistory->Count(); ++i) {
      const std::shared_ptr<IUpdateHistoryEntry> lEntry = lHistory->Item(i);
      lEntries.append(QJsonObject{
          {"date", lEntry->Date().toUTC().toString(Qt::ISODate)},
          {"title", lEntry->Title()},
          {"update_id",
           OrNull(lEntry->UpdateIdentity() ? lEntry->UpdateIdentity()->UpdateID() : QString())},
          {"operation", lEntry->Operation() == uoInstallation ? "installation" : "uninstallation"},
          {"result", OperationResultName(lEntry->ResultCode())},
          {"hresult_code", double(quint32(lEntry->HResult()))}});
    }
  });
  FResult.FoundCount = int(lEntries.size());
  FResult.Extra.insert("history", lEntries);
}

// The restart asked for by name: the staged updates are committed and the machine restarts,
// pending or not; --check only tells whether one is pending.
void TCliRun::RebootNow() {
  bool lPending = false;
  FEngine.RunLogged([&] { lPending = FEngine.Agent().IsRebootRequired(); });
  FExit.WorkFound = lPending;
  if (FOptions.Check)
    return;
  const int lMark = int(FEngine.Log().Lines().size());
  FEngine.Reboot();
  WaitForEngine();
  if (!FResult.Rebooted)
    FailSince(QStringLiteral("reboot"), lMark);
  FResult.Changed = FResult.Rebooted;
}

// The agent's installer, offered by the engine's start when the agent is too old, is fetched,
// checked and run; a current agent leaves nothing to do.
void TCliRun::UpdateAgent() {
  WaitForEngine();
  const bool lStarted = FEngine.Start();
  WaitForEngine();
  if (lStarted || !FEngine.NeedsAgentUpdate()) {
    if (!lStarted)
      FailSince(QStringLiteral("start"), 0);
    else
      FResult.Note = QStringLiteral("the update agent is current");
    return;
  }
  FExit.WorkFound = !FEngine.OfferedFiles().empty();
  FResult.FoundCount = int(FEngine.OfferedFiles().size());
  if (FOptions.Check || FEngine.OfferedFiles().empty())
    return;
  const TOfferedFile lInstaller = FEngine.OfferedFiles().back();
  const int lMark = int(FEngine.Log().Lines().size());
  RunJob([this](const TUpdateIds& aIds) { FEngine.Install(aIds); }, {{lInstaller.Id}},
         QStringLiteral("agent-update"));
  TUpdateReport lReport{{.Id = lInstaller.Id, .Title = lInstaller.Title, .Size = lInstaller.Size},
                        std::nullopt};
  const TOutcomes& lOutcomes = FOutcomes[lInstaller.Id];
  bool lInstalled = WorkOf(lOutcomes, false, lReport.Failure) == TWork::Done && bool(lOutcomes.Job);
  // The installer's exit code is on its line: a failure fails it.
  const std::vector<TLogLine>& lLines = FEngine.Log().Lines();
  for (size_t i = size_t(lMark); i < lLines.size() && lInstalled; ++i) {
    if (!IsSuccessCode(lLines[i].Code)) {
      lReport.Failure = FailureOf(lLines[i].Code);
      lInstalled = false;
    }
  }
  lReport.Facts.Installed = lInstalled && !FExit.OperationFailure;
  FResult.Changed = lReport.Facts.Installed;
  FResult.InstalledCount = lReport.Facts.Installed ? 1 : 0;
  FResult.FailedCount = lReport.Failure ? 1 : 0;
  FResult.Updates.push_back(lReport);
}
