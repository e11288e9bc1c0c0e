// The engine's own rules: its state, the guard every step runs in, its reports, and what a view
// reads.

#include "update_engine.h"
#include "worker_task.h"

#include "engine/program_folders.h"
#include "lang/language_table.h"
#include "platform/platform.h"
#include "texts/update_texts.h"

#include <QDir>

namespace {

// Drivers can be kept out of quality updates by policy from Windows 10 build 14393 on.
bool DriversCanBeExcluded() {
  const TOsVersion lVersion = Platform().OsVersion();
  return lVersion.Major >= 10 && lVersion.Build >= 14393;
}

} // namespace

// The program's downloads go to the current directory until a caller names another folder.
TUpdateEngine::TUpdateEngine(QObject* aParent)
    : QObject(aParent),
      FAnnouncements(FLog, [this](const TUpdateProgress& aProgress) { Show(aProgress); }),
      FCanExcludeDrivers(DriversCanBeExcluded()), FRules(TRuleBook::DefaultFilePath()) {
  SetFilesFolder(QDir::currentPath());
  ConnectReports();
  connect(&FRules, &TRuleBook::Changed, this, &TUpdateEngine::CompileRules);
}

TUpdateEngine::~TUpdateEngine() {
  if (FTask)
    FTask->Stop();
}

void TUpdateEngine::SetFilesFolder(const QString& aFolder) {
  FFilesFolder = aFolder;
  FAgent.OfflineCataloguePath =
      QDir(QDir(aFolder).filePath(folder_offline)).filePath(file_offline_catalogue);
}

void TUpdateEngine::LogFailure(int aCode) {
  FLog.Add(GetResultText(aCode), QString(), quint32(aCode));
}

// The agent's failure is told in the log like any other step's; any other error by its message.
bool TUpdateEngine::RunLogged(const std::function<void()>& aStep) {
  try {
    aStep();
    return true;
  } catch (const EOleSysError& lError) {
    LogFailure(lError.ErrorCode());
  } catch (const std::exception& lError) {
    FLog.Add(QString::fromLocal8Bit(lError.what()));
  }
  return false;
}

bool TUpdateEngine::RunStep(const std::function<void()>& aStep) {
  if (RunLogged(aStep))
    return true;
  ReturnToIdle();
  return false;
}

void TUpdateEngine::SetState(TEngineState aState, bool aCancellable) {
  // A search that stops short of the agent's search (the offline catalogue must be fetched
  // first) leaves no result; one that fails says so afterwards.
  if (aState == esIdle && FListsContent == lcSearching)
    SetListsContent(lcNotSearched);
  FState = aState;
  FCancellable = aCancellable;
  emit StateChanged(aState);
}

bool TUpdateEngine::IsWorkRunning() const {
  return FAgent.IsJobRunning() || FDownloader.IsBusy() || FTask;
}

// A step that stopped short never leaves the engine busy, and never ends another operation's
// busy state; nor does it while the user is asked about a restart.
void TUpdateEngine::ReturnToIdle() {
  if (IsBusy() && !IsWaiting())
    SetState(esIdle);
}

// The rules are matched before the lists are told, so that a view reads RuleKeepingOut as it
// fills them.
void TUpdateEngine::SetListsContent(TListsContent aContent) {
  FListsContent = aContent;
  FHiddenByRules.clear();
  MatchRules();
  emit ListsChanged(aContent);
}

// The reports carry the operations on, so they run as steps too.
void TUpdateEngine::ConnectReports() {
  connect(&FAgent, &TWindowsUpdate::CallbackFailed, this, &TUpdateEngine::LogFailure);
  connect(&FAgent, &TWindowsUpdate::SearchCompleted, this,
          [this](const auto&, int aCode) { RunStep([&] { SearchCompleted(aCode); }); });
  connect(&FAgent, &TWindowsUpdate::DownloadProgressChanged, this,
          [this](const auto& aJob) { RunStep([&] { DownloadProgressChanged(aJob); }); });
  connect(&FAgent, &TWindowsUpdate::DownloadCompleted, this, [this](const auto& aJob, int aCode) {
    RunStep([&] { DownloadCompleted(aJob, aCode); });
  });
  connect(&FAgent, &TWindowsUpdate::InstallationProgressChanged, this,
          [this](const auto& aJob, TInstallationOperation aOperation) {
            RunStep([&] { InstallationProgressChanged(aJob, aOperation); });
          });
  connect(&FAgent, &TWindowsUpdate::InstallationCompleted, this,
          [this](const auto& aJob, int aCode, TInstallationOperation aOperation) {
            RunStep([&] { InstallationCompleted(aJob, aCode, aOperation); });
          });
  connect(&FDownloader, &TFileDownloader::CheckCompleted, this,
          [this](const QString& aId, TFilePurpose aPurpose, const QString& aUrl,
                 const QString& aFilePath, TCheckResult aResult,
                 const std::optional<THttpResponse>& aResponse, const QString& aErrorText) {
            RunStep([&] {
              FileCheckCompleted(aId, aPurpose, aUrl, aFilePath, aResult, aResponse, aErrorText);
            });
          });
  connect(&FDownloader, &TFileDownloader::DownloadFileCompleted, this,
          [this](const QString& aId, TFilePurpose aPurpose, TDownloadResult aResult,
                 const QString& aErrorText) {
            RunStep([&] { FileDownloadCompleted(aId, aPurpose, aResult, aErrorText); });
          });
  connect(&FDownloader, &TFileDownloader::DownloadFileProgress, this,
          [this](const QString& aId, qint64 aBytesRead, qint64 aContentLength) {
            RunStep([&] { FileDownloadProgress(aId, aBytesRead, aContentLength); });
          });
}

// Made once the agent is ready; the commands that use them ask again when it couldn't make them.
void TUpdateEngine::MakeJobCollections() {
  if (!FUpdatesToDownload)
    FUpdatesToDownload = FAgent.CreateUpdateCollection();
  if (!FUpdatesToInstall)
    FUpdatesToInstall = FAgent.CreateUpdateCollection();
}

// Ids the agent doesn't know are left out.
std::vector<std::shared_ptr<IUpdate>> TUpdateEngine::UpdatesOf(const TUpdateIds& aIds) {
  std::vector<std::shared_ptr<IUpdate>> lUpdates;
  for (const TUpdateId& lId : aIds)
    if (std::shared_ptr<IUpdate> lUpdate = Update(lId))
      lUpdates.push_back(std::move(lUpdate));
  return lUpdates;
}

std::shared_ptr<IUpdateCollection> TUpdateEngine::Updates(TUpdateCollectionType aType) {
  return FAgent.GetUpdateCollection(aType);
}

const TOfferedFile* TUpdateEngine::OfferedFile(const QString& aId) const {
  for (const TOfferedFile& lFile : FOfferedFiles)
    if (lFile.Id == aId)
      return &lFile;
  return nullptr;
}

// A job that ended without a result of its own (ending it failed) shows only the code, and the
// engine is idle.
template <class TResult>
bool TUpdateEngine::LogJobEnd(const QString& aLineKey, int aCode,
                              const std::shared_ptr<TResult>& aResult) {
  const int lLine = FLog.Add(TLanguage::GetLangValue(aLineKey));
  if (!aResult) {
    FLog.Append(lLine, GetResultText(aCode), aCode);
    SetState(esIdle);
    return false;
  }
  FLog.Append(lLine, GetOperationResultText(aResult->ResultCode(), aResult->HResult()),
              aResult->HResult());
  return true;
}
template bool TUpdateEngine::LogJobEnd(const QString&, int,
                                       const std::shared_ptr<IDownloadResult>&);
template bool TUpdateEngine::LogJobEnd(const QString&, int,
                                       const std::shared_ptr<IInstallationResult>&);

void TUpdateEngine::ShowJobProgress(int aPercent, const QString& aText) {
  emit ProgressChanged({aPercent, false, aText});
}

// The aborted job or transfer ends through its own completion, which returns to idle.
bool TUpdateEngine::Cancel() {
  FDownloader.Cancel();
  const int lResult = FAgent.IsJobRunning() ? FAgent.Abort() : 0;
  if (lResult != 0)
    LogFailure(lResult);
  return lResult == 0;
}

void TUpdateEngine::StopTask() {
  if (FTask)
    FTask->Stop();
}

// A failure of the work itself, on the task's thread, ends the work and is handed over as a
// step that failed.
void TUpdateEngine::StartTask(std::function<void(TWorkerTask&)> aWork) {
  FTask = TWorkerTask::Start(
      this, [this](const std::function<void()>& aStep) { RunStep(aStep); },
      [lWork = std::move(aWork)](TWorkerTask& aTask) {
        try {
          lWork(aTask);
        } catch (...) {
          const std::exception_ptr lFailure = std::current_exception();
          aTask.OnOwner([&] { std::rethrow_exception(lFailure); });
        }
      },
      [this] { WorkerTaskEnded(); });
}

// A task whose last step failed leaves the engine busy with nothing running; one that ended in
// a restart question leaves the question to answer.
void TUpdateEngine::WorkerTaskEnded() {
  FTask.reset();
  ReturnToIdle();
  emit TaskEnded();
}
