// The install command, and the reports of an agent installation or uninstallation job. Updates
// not downloaded yet are downloaded first, and the download's end installs what downloaded; the
// end of a job leads to another download, the restart question, a new search or idle.

#include "update_engine.h"

#include "engine/install_steps.h"
#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "texts/update_texts.h"

void TUpdateEngine::Install(const TUpdateIds& aIds) {
  if (!CanStart())
    return;
  if (FNeedsAgentUpdate) {
    InstallAgentInstaller(aIds);
    return;
  }
  if (!BeginInstallation())
    return;
  FDownloadsAgain = 0;
  FUpdatesToInstall->Clear();
  bool lDownloadFirst = false;
  if (!RunLogged([&] {
        lDownloadFirst = InstallSteps::SplitByDownloaded(UpdatesOf(aIds), *FUpdatesToInstall,
                                                         *FUpdatesToDownload);
      })) {
    SetState(esIdle);
    return;
  }
  if (lDownloadFirst)
    DownloadBeforeInstallation();
  else
    InstallPrepared();
}

// While a restart is pending nothing installs: the user is asked for the restart instead.
// Answers whether the installation goes on.
bool TUpdateEngine::BeginInstallation() {
  MakeJobCollections();
  if (FAgent.IsRebootRequired()) {
    AskRestart(rqIdleAfterDecline);
    return false;
  }
  SetState(esInstalling);
  FAnnouncements.Clear();
  FUpdatesToDownload->Clear();
  return true;
}

// The updates of FUpdatesToDownload, whose download's end installs them.
void TUpdateEngine::DownloadBeforeInstallation() {
  SetState(esDownloading);
  FAnnouncements.Clear();
  FInstallAfterDownload = true;
  DownloadByAgent();
}

// The download before an installation has ended with updates to install.
void TUpdateEngine::InstallDownloaded() {
  if (BeginInstallation())
    InstallPrepared();
}

// Exclusive updates held back, each with its line, and every licence accepted unless the caller
// said not to; then the job.
void TUpdateEngine::InstallPrepared() {
  const bool lPrepared = RunLogged([this] {
    for (const std::shared_ptr<IUpdate>& lUpdate :
         InstallSteps::HoldBackExclusive(*FUpdatesToInstall))
      FLog.Add(
          TLanguage::FormatLangValue(txt_InstallationRequiresExclusive, GetUpdateTitle(lUpdate)),
          GetUpdateId(lUpdate));
    if (FAcceptLicences)
      InstallSteps::AcceptLicences(*FUpdatesToInstall);
  });
  if (!lPrepared || FUpdatesToInstall->Count() == 0) {
    SetState(esIdle);
    return;
  }
  const int lLine = FLog.Add(TLanguage::GetLangValue(txt_InstallationProcess));
  if (const int lResult = FAgent.InstallationUpdates(FUpdatesToInstall, ioInstallation);
      lResult != 0) {
    FLog.Append(lLine, GetResultText(lResult), lResult);
    SetState(esIdle);
  }
}

TJobUse TUpdateEngine::InstallationUse(const std::shared_ptr<IInstallationJob>& aJob,
                                       TInstallationOperation aOperation) {
  return aOperation == ioInstallation
             ? TJobUse{uctWindowsUpdate, txt_InstallationProcessItem, usInstalling, aJob->Updates()}
             : TJobUse{uctInstalled, txt_UninstallationProcessItem, usUninstalling,
                       aJob->Updates()};
}

void TUpdateEngine::InstallationProgressChanged(const std::shared_ptr<IInstallationJob>& aJob,
                                                TInstallationOperation aOperation) {
  const std::shared_ptr<IInstallationProgress> lProgress = aJob->GetProgress();
  if (!lProgress)
    return;
  ShowJobProgress(lProgress->PercentComplete(), GetInstallProgressText(lProgress, true));
  const TJobUse lUse = InstallationUse(aJob, aOperation);
  const int lCurrent = lProgress->CurrentUpdateIndex();
  FAnnouncements.Reach(lUse, lCurrent);
  if (lProgress->GetUpdateResult(lCurrent)->ResultCode() == orcInProgress)
    Show({.Id = {GetUpdateId(lUse.Updates->Item(lCurrent))},
          .List = lUse.List,
          .Status = lUse.FinishedStatus,
          .Percent = lProgress->CurrentUpdatePercentComplete(),
          .StatusText = GetInstallProgressText(lProgress, false)});
  if (FAnnouncements.AppendFinished(lUse, UpdateResultsOf(lProgress)))
    emit HistoryChanged();
}

// The job's updates get their results, then the job's own line.
void TUpdateEngine::InstallationCompleted(const std::shared_ptr<IInstallationJob>& aJob, int aCode,
                                          TInstallationOperation aOperation) {
  const std::shared_ptr<IInstallationResult> lResult =
      aCode == 0 ? FAgent.GetInstallationResult() : nullptr;
  if (lResult)
    RunLogged([&] {
      FAnnouncements.AppendRemaining(InstallationUse(aJob, aOperation), UpdateResultsOf(lResult));
    });
  emit HistoryChanged();
  if (LogJobEnd(aOperation == ioInstallation ? txt_InstallationProcess : txt_UninstallationProcess,
                aCode, lResult))
    ContinueAfterJob(aJob, lResult);
}

// What comes after a job: updates the agent wants downloaded again go round once more (a
// bounded number of times), a restart is asked for, or a new search shows the new state.
void TUpdateEngine::ContinueAfterJob(const std::shared_ptr<IInstallationJob>& aJob,
                                     const std::shared_ptr<IInstallationResult>& aResult) {
  FUpdatesToDownload->Clear();
  InstallSteps::TAfterInstallation lNext = InstallSteps::aiIdle;
  RunLogged([&] {
    lNext = InstallSteps::NextAfterInstallation(*aJob->Updates(), *aResult, FDownloadsAgain,
                                                *FUpdatesToDownload);
  });
  switch (lNext) {
  case InstallSteps::aiDownloadAgain:
    ++FDownloadsAgain;
    FUpdatesToInstall->Clear();
    DownloadBeforeInstallation();
    break;
  case InstallSteps::aiReboot:
    AskRestart(rqSearchAfterDecline);
    break;
  case InstallSteps::aiSearch:
    StartSearch(true);
    break;
  case InstallSteps::aiIdle:
    SetState(esIdle);
    break;
  }
}
