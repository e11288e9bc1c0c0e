#pragma once

#include "agent_update.h"
#include "wua/WUApiLib_TLB.h"

#include <QList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace sim {

constexpr HRESULT WU_E_NO_UPDATE = HRESULT(0x80240024);
constexpr HRESULT WU_E_ALL_UPDATES_FAILED = HRESULT(0x80240022);
constexpr HRESULT WU_E_EULAS_DECLINED = HRESULT(0x80240023);
constexpr HRESULT WU_E_UNINSTALL_NOT_ALLOWED = HRESULT(0x80240028);
constexpr HRESULT WU_E_INSTALL_NOT_ALLOWED = HRESULT(0x80240016);
constexpr HRESULT WU_E_UH_NEEDANOTHERDOWNLOAD = HRESULT(0x8024200D);

// The life of an asynchronous agent job: its worker thread, abort, completion, its end, and the
// gate through which it calls its callbacks. Once CleanUp returns, no callback runs or will start.
class TJobCore {
public:
  TJobCore(QVariant aState) : FState(std::move(aState)) {}
  ~TJobCore();

  // Runs aWork on the job's own thread; aWork calls Finish when done.
  void Start(std::function<void()> aWork);
  bool AbortRequested() const { return FAbort; }
  // Waits aMs milliseconds; false when an abort came first.
  bool Wait(double aMs) const;
  void Notify(const std::function<void()>& aCall);
  void Finish(const std::function<void()>& aCompletion);

  QVariant State() const { return FState; }
  bool Completed() const { return FCompleted; }
  // The job's End call: it ends a completed job once; before completion, and for a job already
  // ended, it fails with WU_E_INVALID_OPERATION, as the agent's End calls do.
  void End();
  void Abort() { FAbort = true; }
  void Release();

private:
  QVariant FState;
  std::thread FThread;
  std::atomic<bool> FAbort{false};
  std::atomic<bool> FCompleted{false};
  std::atomic<bool> FEnded{false};
  // Recursive, so that a callback may clean its own job up.
  std::recursive_mutex FCallbackMutex;
  bool FReleased = false;
};

// What one update came to in a download or installation job.
struct TUpdateOutcome {
  OperationResultCode Code = orcNotStarted;
  HRESULT HResult = 0;
  bool RebootRequired = false;
};

// A job's progress at one moment; progress objects are copies of it.
struct TJobProgress {
  int CurrentIndex = 0;
  int CurrentPercent = 0;
  int PercentComplete = 0;
  DownloadPhase Phase = dphInitializing;
  qint64 CurrentBytesDone = 0;
  qint64 CurrentBytesTotal = 0;
  qint64 TotalBytesDone = 0;
  qint64 TotalBytes = 0;
  QList<TUpdateOutcome> Outcomes;
};

// The overall result of a finished job.
struct TJobResult {
  OperationResultCode Code = orcNotStarted;
  HRESULT HResult = 0;
  bool RebootRequired = false;
  QList<TUpdateOutcome> Outcomes;
  static TJobResult From(const TJobProgress& aProgress, bool aAborted);
};

class TSimSearchJob : public ISearchJob,
                      public TAgentObject,
                      public std::enable_shared_from_this<TSimSearchJob> {
public:
  TSimSearchJob(TFaults aFaults, const QVariant& aState, ISearchCompletedCallback* aCallback)
      : TAgentObject(std::move(aFaults), "ISearchJob"), FCore(aState), FCallback(aCallback) {}
  // Waits the search time, then lets aSearch find the result.
  void Start(double aDelayMs, std::function<std::shared_ptr<ISearchResult>(bool aAborted)> aSearch);
  // EndSearch: the result, once; a search that failed fails its end.
  std::shared_ptr<ISearchResult> End();

  QVariant AsyncState() override {
    Enter("AsyncState");
    return FCore.State();
  }
  bool IsCompleted() override {
    Enter("IsCompleted");
    return FCore.Completed();
  }
  void CleanUp() override {
    Enter("CleanUp");
    FCore.Release();
  }
  void RequestAbort() override {
    Enter("RequestAbort");
    FCore.Abort();
  }

private:
  TJobCore FCore;
  ISearchCompletedCallback* FCallback;
  std::mutex FMutex;
  std::shared_ptr<ISearchResult> FResult;
  HRESULT FError = 0;
};

// The machine's installation claim, held by one installation or removal from its start until it
// is destroyed.
class TInstallationClaim {
public:
  // Fails with WU_E_INSTALL_NOT_ALLOWED while another installation or removal runs on the
  // machine, in this process or another.
  explicit TInstallationClaim(std::shared_ptr<TAgentStore> aStore);
  ~TInstallationClaim();
  TInstallationClaim(const TInstallationClaim&) = delete;
  TInstallationClaim& operator=(const TInstallationClaim&) = delete;

private:
  std::shared_ptr<TAgentStore> FStore;
  QString FJob;
};

// A download, installation or uninstallation of a list of updates, one after another, on the
// job's own thread. The two job interfaces wrap it.
enum TJobKind { jkDownload, jkInstall, jkUninstall };

class TUpdateJobEngine {
public:
  TUpdateJobEngine(TJobKind aKind, QList<std::shared_ptr<TSimUpdate>> aUpdates,
                   std::shared_ptr<TAgentStore> aStore, QString aClientApplicationId,
                   const QVariant& aState);

  // aReport is called at each step, aComplete once at the end; both through the callback gate.
  void Start(std::function<void()> aReport, std::function<void()> aComplete);
  TJobKind Kind() const { return FKind; }
  TJobCore& Core() { return FCore; }
  const TFaults& Faults() const { return FStore->Faults(); }
  TJobProgress Snapshot();
  // The job's End call: its result, once.
  TJobResult End();
  std::shared_ptr<IUpdateCollection> Updates();

private:
  void Run(const std::function<void()>& aReport);
  void RunOne(int aIndex, const std::function<void()>& aReport);
  TUpdateOutcome Download(TSimUpdate& aUpdate, const std::function<void()>& aReport);
  TUpdateOutcome Install(TSimUpdate& aUpdate, const std::function<void()>& aReport);
  TUpdateOutcome ApplyInstallation(TSimUpdate& aUpdate);
  double InstallDelayMs(TSimUpdate& aUpdate) const;
  void AdvanceCurrent(int aPercent);
  TUpdateOutcome Uninstall(TSimUpdate& aUpdate, const std::function<void()>& aReport);
  TUpdateOutcome ApplyRemoval(TSimUpdate& aUpdate);
  // Applies an update's result (unless refused) and writes its history entry, as one change.
  TUpdateOutcome Conclude(TSimUpdate& aUpdate, const QString& aOperation, HRESULT aRefusal,
                          const std::function<TUpdateOutcome()>& aApply);
  // Spends aDurationMs in steps of about a tenth of a second (scaled), reporting each; false
  // when an abort came.
  bool Spend(double aDurationMs, const std::function<void(int aPercent)>& aAdvance,
             const std::function<void()>& aReport);
  void Change(const std::function<void(TJobProgress&)>& aChange);

  TJobKind FKind;
  QList<std::shared_ptr<TSimUpdate>> FUpdates;
  std::shared_ptr<TAgentStore> FStore;
  QString FClientApplicationId;
  // An installation's or removal's, until its work is done.
  std::unique_ptr<TInstallationClaim> FClaim;
  TJobCore FCore;
  std::mutex FMutex;
  TJobProgress FProgress;
  TJobResult FResult;
};

// What the two job interfaces share: everything but their progress and callbacks.
template <class TInterface, class TSelf, TInterfaceName aInterface>
class TEngineJob : public TInterface,
                   public TAgentObject,
                   public std::enable_shared_from_this<TSelf> {
public:
  explicit TEngineJob(std::shared_ptr<TUpdateJobEngine> aEngine)
      : TAgentObject(aEngine->Faults(), aInterface.Text), FEngine(std::move(aEngine)) {}
  TUpdateJobEngine& Engine() { return *FEngine; }

  QVariant AsyncState() override {
    Enter("AsyncState");
    return FEngine->Core().State();
  }
  bool IsCompleted() override {
    Enter("IsCompleted");
    return FEngine->Core().Completed();
  }
  void CleanUp() override {
    Enter("CleanUp");
    FEngine->Core().Release();
  }
  void RequestAbort() override {
    Enter("RequestAbort");
    FEngine->Core().Abort();
  }
  std::shared_ptr<IUpdateCollection> Updates() override {
    Enter("Updates");
    return FEngine->Updates();
  }

protected:
  std::shared_ptr<TUpdateJobEngine> FEngine;
};

class TSimDownloadJob : public TEngineJob<IDownloadJob, TSimDownloadJob, "IDownloadJob"> {
public:
  using TEngineJob::TEngineJob;
  void Start(IDownloadProgressChangedCallback* aOnProgress,
             IDownloadCompletedCallback* aOnCompleted);
  std::shared_ptr<IDownloadProgress> GetProgress() override;

private:
  std::shared_ptr<IDownloadProgress> Progress();
};

class TSimInstallationJob
    : public TEngineJob<IInstallationJob, TSimInstallationJob, "IInstallationJob"> {
public:
  using TEngineJob::TEngineJob;
  void Start(IInstallationProgressChangedCallback* aOnProgress,
             IInstallationCompletedCallback* aOnCompleted);
  std::shared_ptr<IInstallationProgress> GetProgress() override;

private:
  std::shared_ptr<IInstallationProgress> Progress();
};

std::shared_ptr<IDownloadResult> MakeDownloadResult(const TFaults& aFaults,
                                                    const TJobResult& aResult);
std::shared_ptr<IInstallationResult> MakeInstallationResult(const TFaults& aFaults,
                                                            const TJobResult& aResult);

} // namespace sim
