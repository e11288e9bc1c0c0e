// The download: while the Windows Update list offers a file of the program's own (the offline
// catalogue, the agent installer) the program fetches that file itself (engine_files.cpp).
// Otherwise the agent downloads the updates, and its job's reports come to
// DownloadProgressChanged and DownloadCompleted; an install command's download goes on to
// install what downloaded.

#include "update_engine.h"

#include "engine/install_steps.h"
#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "texts/update_texts.h"

namespace {

// The status a downloading update shows for the phase it is in; pending for any other.
TUpdateStatus StatusOfPhase(DownloadPhase aPhase) {
  switch (aPhase) {
  case dphInitializing:
    return usInitializing;
  case dphDownloading:
    return usDownloading;
  case dphVerifying:
    return usVerifying;
  }
  return usPending;
}

} // namespace

void TUpdateEngine::Download(const TUpdateIds& aIds) {
  if (!CanStart())
    return;
  SetState(esDownloading);
  FAnnouncements.Clear();
  FInstallAfterDownload = false;
  if ((FSearchedOffline && FNeedsCatalogue) || FNeedsAgentUpdate) {
    DownloadOfferedFile(aIds);
    return;
  }
  MakeJobCollections();
  FUpdatesToDownload->Clear();
  for (const std::shared_ptr<IUpdate>& lUpdate : UpdatesOf(aIds))
    FUpdatesToDownload->Add(lUpdate);
  DownloadByAgent();
}

// The updates of FUpdatesToDownload; none leaves the engine idle.
void TUpdateEngine::DownloadByAgent() {
  if (FUpdatesToDownload->Count() == 0) {
    SetState(esIdle);
    return;
  }
  const int lLine = FLog.Add(TLanguage::GetLangValue(txt_DownloadProcess));
  if (const int lResult = FAgent.DownloadUpdates(FUpdatesToDownload); lResult != 0) {
    FLog.Append(lLine, GetResultText(lResult), lResult);
    SetState(esIdle);
  }
}

TJobUse TUpdateEngine::DownloadUse(const std::shared_ptr<IDownloadJob>& aJob) {
  return {uctWindowsUpdate, txt_DownloadProcessItem, usDownloading, aJob->Updates()};
}

void TUpdateEngine::DownloadProgressChanged(const std::shared_ptr<IDownloadJob>& aJob) {
  const std::shared_ptr<IDownloadProgress> lProgress = aJob->GetProgress();
  if (!lProgress)
    return;
  ShowJobProgress(lProgress->PercentComplete(), GetDownloadProgressText(lProgress, true));
  const TJobUse lUse = DownloadUse(aJob);
  const int lCurrent = lProgress->CurrentUpdateIndex();
  FAnnouncements.Reach(lUse, lCurrent);
  if (lProgress->GetUpdateResult(lCurrent)->ResultCode() == orcInProgress)
    ShowDownloadPhase(lProgress, {GetUpdateId(lUse.Updates->Item(lCurrent))});
  if (FAnnouncements.AppendFinished(lUse, UpdateResultsOf(lProgress)))
    emit HistoryChanged();
}

void TUpdateEngine::ShowDownloadPhase(const std::shared_ptr<IDownloadProgress>& aProgress,
                                      const TUpdateId& aId) {
  const TUpdateStatus lStatus = StatusOfPhase(aProgress->CurrentUpdateDownloadPhase());
  if (lStatus == usPending)
    return;
  TUpdateProgress lShown{.Id = aId, .Status = lStatus};
  if (lStatus == usDownloading) {
    lShown.Percent = aProgress->CurrentUpdatePercentComplete();
    lShown.StatusText = GetDownloadProgressText(aProgress, false);
  } else {
    lShown.StatusText = TLanguage::GetLangValue(
        lStatus == usInitializing ? txt_UpdateStatus_Initializing : txt_UpdateStatus_Verifying);
  }
  Show(lShown);
}

// The job's updates get their results, then the job's own line.
void TUpdateEngine::DownloadCompleted(const std::shared_ptr<IDownloadJob>& aJob, int aCode) {
  const std::shared_ptr<IDownloadResult> lResult =
      aCode == 0 ? FAgent.GetDownloadResult() : nullptr;
  if (lResult)
    RunLogged([&] { ShowDownloadResults(aJob, lResult); });
  emit HistoryChanged();
  if (!LogJobEnd(txt_DownloadProcess, aCode, lResult))
    return;
  const bool lInstall = FInstallAfterDownload && InstallSteps::InstallsAfterDownload(*lResult);
  if (lInstall)
    RunLogged([&] { InstallSteps::AddDownloaded(*aJob->Updates(), *lResult, *FUpdatesToInstall); });
  if (lInstall && FUpdatesToInstall->Count() > 0)
    InstallDownloaded();
  else
    SetState(esIdle);
}

// The remaining updates get their results; those that downloaded, or were never started, show
// what they wait for next.
void TUpdateEngine::ShowDownloadResults(const std::shared_ptr<IDownloadJob>& aJob,
                                        const std::shared_ptr<IDownloadResult>& aResult) {
  const TJobUse lUse = DownloadUse(aJob);
  FAnnouncements.AppendRemaining(lUse, UpdateResultsOf(aResult));
  for (int i = 0; i < lUse.Updates->Count(); ++i) {
    const int lCode = aResult->GetUpdateResult(i)->ResultCode();
    if (lCode != orcNotStarted && lCode != orcSucceeded)
      continue;
    const std::shared_ptr<IUpdate> lUpdate = lUse.Updates->Item(i);
    Show({.Id = {GetUpdateId(lUpdate)},
          .Status = usPending,
          .StatusText = GetPendingStatusText(lUpdate)});
  }
}
