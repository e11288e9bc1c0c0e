#pragma once

#include "download/file_downloader.h"
#include "engine/agent_facade.h"
#include "engine/engine_log.h"
#include "engine/job_announcements.h"
#include "engine/update_progress.h"
#include "rules/rule_book.h"
#include "rules/rule_matcher.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>

class TWorkerTask;

// The update work of the program, without a window: start-up, search (online, or offline against
// the catalogue, which is checked and fetched first), download, install (with the downloads it
// needs first), uninstall, hide and unhide, the agent's self-update, the settings, commit and
// restart. It runs one operation at a time and tells what happens through its signals and its
// log; a view turns a user's actions into its entry points and shows what it tells.
//
// Every step runs guarded: an agent failure or any other error ends the step with its line in
// the log, and the engine is idle again unless a job, a transfer or a program it waits for still
// runs, whose own end makes it so.
class TUpdateEngine : public QObject {
  Q_OBJECT

public:
  explicit TUpdateEngine(QObject* aParent = nullptr);
  ~TUpdateEngine() override;

  TWindowsUpdate& Agent() { return FAgent; }
  TEngineLog& Log() { return FLog; }
  // Writes a line for a step that failed with aCode; the texts of the log are the engine's.
  void LogFailure(int aCode);

  // ---- Start-up: the platform, the agent's version, its session and its service. Answers
  // whether the agent can be used; otherwise the log says why.
  bool Start();
  bool Initialized() const { return FInitialized; }
  // Too old an agent: the Windows Update list offers its installer alone.
  bool NeedsAgentUpdate() const { return FNeedsAgentUpdate; }
  bool Ready() const { return FInitialized && !FNeedsAgentUpdate; }
  // The offline catalogue must be fetched before the next offline search.
  bool NeedsCatalogue() const { return FNeedsCatalogue; }
  TEngineState State() const { return FState; }
  bool IsBusy() const { return FState != esIdle; }
  // Idle, and no program the engine waited for is still ending: an operation may start.
  bool CanStart() const { return !IsBusy() && !FTask; }
  // Idle with nothing of its own still running and no question waiting for its answer: an
  // operation and everything it led to has ended.
  bool IsSettled() const { return !IsBusy() && !IsWaiting(); }
  // The running operation can be cancelled: a program it waits for can't.
  bool Cancellable() const { return FCancellable; }
  TListsContent ListsContent() const { return FListsContent; }

  // ---- Operations; each starts only while the engine is idle, and is ignored otherwise.
  void Search();
  // Ids of files the program offers are fetched by it; the agent downloads the others.
  void Download(const TUpdateIds& aIds);
  // Updates not downloaded yet are downloaded first; then they install.
  void Install(const TUpdateIds& aIds);
  void Uninstall(const TUpdateIds& aIds);
  void SetHidden(const TUpdateIds& aIds, bool aHidden);
  // Asks the running job or transfer to stop; its own end makes the engine idle. Answers false
  // when the agent refused, which the log tells.
  bool Cancel();
  // Commits the staged updates and restarts the machine; a running operation is cancelled first.
  // Answers false when the agent refused to cancel it, which the log tells.
  bool Reboot();
  // The answer to RestartQuestionAsked; ignored while no question is open.
  void AnswerRestart(bool aRestart);
  // Runs a step of the caller as the engine runs its own; answers whether it succeeded.
  bool RunStep(const std::function<void()>& aStep);
  // Runs a part of a step; a failure is logged and the step goes on.
  bool RunLogged(const std::function<void()>& aStep);

  // ---- Settings.
  void SetIncludeSuperseded(bool aInclude) { FAgent.IncludeSuperseded = aInclude; }
  void SetOffline(bool aOffline) { FAgent.IsOffline = aOffline; }
  // The folder of the program's downloads: the offline catalogue in its folder "offline", the
  // agent's installer in "redist".
  void SetFilesFolder(const QString& aFolder);
  // The offline catalogue at Agent().OfflineCataloguePath is used as it is, without comparing it
  // with the server's copy first: a catalogue the user chose has no server copy.
  void UseCatalogueAsItIs() { FNeedsCatalogue = false; }
  // Whether an installation accepts the licences of its updates (the default); when not, an
  // update whose licence isn't accepted is left to the agent's refusal.
  void SetAcceptLicences(bool aAccept) { FAcceptLicences = aAccept; }
  void SetServiceId(const QString& aServiceId) { FAgent.SelectedServiceID = aServiceId; }
  void SetMicrosoftUpdate(bool aEnabled);
  void SetIncludeDrivers(bool aInclude);
  // The text keys of the automatic-updates choices, by index; the last, "other", stands for a
  // mode set elsewhere and can't be chosen.
  static const QStringList& AutomaticUpdatesChoiceKeys();
  static constexpr int OtherAutomaticUpdatesChoice = 4;
  int AutomaticUpdates() const;
  bool IncludeDrivers() const;
  // Writes the automatic-updates choice over the one the registry holds, unless they are the
  // same or it is "other"; answers what the registry holds afterwards.
  int SetAutomaticUpdates(int aChoice);

  // ---- What a view reads.
  std::shared_ptr<IUpdateCollection> Updates(TUpdateCollectionType aType);
  std::shared_ptr<IUpdate5> Update(const TUpdateId& aId) { return FAgent.GetUpdate(aId.Value); }
  const TOfferedFile* OfferedFile(const QString& aId) const;
  // The files offered since the last search started, in the order they were.
  const std::vector<TOfferedFile>& OfferedFiles() const { return FOfferedFiles; }
  // Drivers can be kept out of quality updates by policy on this system.
  bool CanExcludeDrivers() const { return FCanExcludeDrivers; }
  // A program the engine waits for (an installer, a removal) runs.
  bool IsTaskRunning() const { return bool(FTask); }
  // The running program is finished, but no other starts; TaskEnded follows.
  void StopTask();
  // The downloader, for its settings.
  TFileDownloader& Downloader() { return FDownloader; }

  // ---- Rules: read from TRuleBook::DefaultFilePath() when the engine starts (a file that can't
  // be used is told in the log then); the enabled ones are applied after every successful search
  // (engine_rules.cpp).
  TRuleBook& Rules() { return FRules; }
  // The name of the rule that keeps the update out of "select all" (the first enabled rule that
  // matches it, whatever it does); empty when none does, or while rules are ignored.
  QString RuleKeepingOut(const TUpdateId& aId) const;
  // The updates the rules hid after the last search, by id, with the name of the rule that hid
  // each (while rules only preview, those they would have hidden).
  const std::map<QString, QString>& HiddenByRules() const { return FHiddenByRules; }
  // Searches run without rules: none is applied and none keeps anything out.
  void SetRulesIgnored(bool aIgnored);
  // Rules match and are told (HiddenByRules) but hide nothing: a run that must change nothing.
  void SetRulesPreview(bool aPreview) { FRulesPreview = aPreview; }

signals:
  void StateChanged(TEngineState aState);
  // The lists were emptied for a search, filled from its result, or the search failed.
  void ListsChanged(TListsContent aContent);
  void UpdateChanged(const TUpdateProgress& aProgress);
  void ProgressChanged(const TJobProgress& aProgress);
  // A stored hidden flag moved the update from one list to another.
  void UpdateMoved(const std::shared_ptr<IUpdate>& aUpdate, TUpdateCollectionType aFrom,
                   TUpdateCollectionType aTo);
  void FileOffered(const TOfferedFile& aFile);
  // What can be done next may have changed while the state stayed: an offered file's check has
  // ended.
  void CommandsChanged();
  // The history may have grown.
  void HistoryChanged();
  // The services or Microsoft Update's registration may have changed.
  void ServicesChanged();
  // The machine must restart; AnswerRestart tells what the user chose.
  void RestartQuestionAsked(TRestartQuestion aQuestion);
  // A restart is still needed and left for later: the user declined it or it failed.
  void RestartPostponed();
  // The program the engine waited for has ended.
  void TaskEnded();

private:
  // The state and what it shows; idle again when asked. An operation that waits for a program
  // can't be cancelled.
  void SetState(TEngineState aState, bool aCancellable = true);
  void ReturnToIdle();
  bool IsWorkRunning() const;
  // Work still runs, or the user is asked about a restart: either ends the operation itself.
  bool IsWaiting() const { return IsWorkRunning() || FOpenQuestion.has_value(); }
  void Show(const TUpdateProgress& aProgress) { emit UpdateChanged(aProgress); }
  void AskRestart(TRestartQuestion aQuestion);
  // Each of the engine's reports runs as a step.
  void ConnectReports();
  void MakeJobCollections();
  std::vector<std::shared_ptr<IUpdate>> UpdatesOf(const TUpdateIds& aIds);

  // Start-up.
  bool CheckPlatform();
  bool CheckAgentVersion();
  bool InitializeAgent();
  bool CheckWindowsUpdateService();
  void AskPendingRestart();

  // Search.
  void StartSearch(bool aOwnLine);
  void SearchCompleted(int aCode);
  void SearchFailed();
  void SetListsContent(TListsContent aContent);

  // Rules.
  void LoadRules();
  // The enabled rules as they match, unless they are ignored.
  void CompileRules();
  // Which rule matches each update of the search's result that is not installed.
  void MatchRules();
  void ApplyRules();

  // Download and install by the agent.
  void DownloadByAgent();
  void DownloadProgressChanged(const std::shared_ptr<IDownloadJob>& aJob);
  void ShowDownloadPhase(const std::shared_ptr<IDownloadProgress>& aProgress, const TUpdateId& aId);
  void DownloadCompleted(const std::shared_ptr<IDownloadJob>& aJob, int aCode);
  void ShowDownloadResults(const std::shared_ptr<IDownloadJob>& aJob,
                           const std::shared_ptr<IDownloadResult>& aResult);
  bool BeginInstallation();
  void DownloadBeforeInstallation();
  void InstallDownloaded();
  void InstallPrepared();
  void InstallationProgressChanged(const std::shared_ptr<IInstallationJob>& aJob,
                                   TInstallationOperation aOperation);
  void InstallationCompleted(const std::shared_ptr<IInstallationJob>& aJob, int aCode,
                             TInstallationOperation aOperation);
  void ContinueAfterJob(const std::shared_ptr<IInstallationJob>& aJob,
                        const std::shared_ptr<IInstallationResult>& aResult);
  static TJobUse DownloadUse(const std::shared_ptr<IDownloadJob>& aJob);
  static TJobUse InstallationUse(const std::shared_ptr<IInstallationJob>& aJob,
                                 TInstallationOperation aOperation);
  void ShowJobProgress(int aPercent, const QString& aText);
  // The line of a job's end, with its result (a download's or an installation's); answers
  // whether the job gave one to go on with.
  template <class TResult>
  bool LogJobEnd(const QString& aLineKey, int aCode, const std::shared_ptr<TResult>& aResult);

  // The files the program fetches itself.
  void OfferFile(const TOfferedFile& aFile);
  void DownloadOfferedFile(const TUpdateIds& aIds);
  void FileCheckCompleted(const QString& aId, TFilePurpose aPurpose, const QString& aUrl,
                          const QString& aFilePath, TCheckResult aResult,
                          const std::optional<THttpResponse>& aResponse, const QString& aErrorText);
  void ShowFileCheck(const QString& aId, TFilePurpose aPurpose, const QString& aFilePath,
                     TCheckResult aResult, const std::optional<THttpResponse>& aResponse,
                     const QString& aErrorText);
  bool CatalogueChecked(const QString& aId, const QString& aUrl, const QString& aFilePath,
                        TCheckResult aResult, const std::optional<THttpResponse>& aResponse,
                        const QString& aErrorText);
  void FileDownloadCompleted(const QString& aId, TFilePurpose aPurpose, TDownloadResult aResult,
                             const QString& aErrorText);
  void FileDownloadProgress(const QString& aId, qint64 aBytesRead, qint64 aContentLength);

  // The agent's self-update.
  void PrepareAgentUpdate();
  void InstallAgentInstaller(const TUpdateIds& aIds);
  bool CheckInstallerTrust(const QString& aId, const QString& aFilePath);
  void RunAgentInstaller(const QString& aId, const QString& aFilePath);

  // Uninstall.
  struct TRemoval {
    QString Id;
    QString Title;
    QString Arguments;
  };
  static bool IsWusaAvailable();
  void UninstallByWusa(const std::shared_ptr<IUpdateCollection>& aUpdates);
  static std::vector<TRemoval> RemovalsOf(IUpdateCollection& aUpdates);
  int StartRemovalLine(const TRemoval& aRemoval, int aIndex, int aCount);
  void ShowRemovalExitCode(const QString& aId, int aLine, quint32 aExitCode, int aIndex,
                           int aCount);
  void ShowRemovalProgress(int aDone, int aIndex, int aCount);
  void EndProgramRun(const QString& aLineKey, bool aRestartNeeded, TRestartQuestion aQuestion,
                     bool aSearch);
  // Starts work that waits for a program on a worker thread; its steps here run guarded.
  void StartTask(std::function<void(TWorkerTask&)> aWork);
  void WorkerTaskEnded();

  // Hide and commit. aRule: the name of the rule that hides the update, for its line; answers
  // whether the agent stored the flag.
  bool StoreHidden(const std::shared_ptr<IUpdate>& aUpdate, bool aHidden,
                   const QString& aRule = QString());
  void CommitAndReboot();

  TWindowsUpdate FAgent;
  TEngineLog FLog;
  TFileDownloader FDownloader;
  TJobAnnouncements FAnnouncements;
  TEngineState FState = esIdle;
  bool FCancellable = true;
  TListsContent FListsContent = lcNotSearched;
  bool FInitialized = false;
  bool FNeedsAgentUpdate = false;
  bool FNeedsCatalogue = true;
  bool FAcceptLicences = true;
  const bool FCanExcludeDrivers;
  // The last search ran offline.
  bool FSearchedOffline = false;
  // The running install command: its downloads lead to its installation.
  bool FInstallAfterDownload = false;
  // How often the running install command has downloaded updates again because the agent asked.
  int FDownloadsAgain = 0;
  std::shared_ptr<IUpdateCollection> FUpdatesToDownload;
  std::shared_ptr<IUpdateCollection> FUpdatesToInstall;
  std::vector<TOfferedFile> FOfferedFiles;
  // The restart question asked and not answered yet.
  std::optional<TRestartQuestion> FOpenQuestion;
  std::shared_ptr<TWorkerTask> FTask;
  TRuleBook FRules;
  QString FFilesFolder;
  TRuleMatcher FRuleMatcher;
  bool FRulesIgnored = false;
  bool FRulesPreview = false;
  // By update id, the first rule that matches it (one of FRuleMatcher's), for the last search's
  // result.
  std::map<QString, const TUpdateRule*> FRuleMatches;
  std::map<QString, QString> FHiddenByRules;
};
