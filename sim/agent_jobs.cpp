#include "agent_jobs.h"

#include "agent_values.h"
#include "system_errors.h"

#include <QUuid>
#include <QtGlobal>
#include <chrono>

namespace sim {

namespace {

constexpr double ReportIntervalMs = 100.0; // about ten reports a second at time scale 1

class TSimDownloadUpdateResult : public IUpdateDownloadResult, public TAgentObject {
public:
  TSimDownloadUpdateResult(TFaults aFaults, TUpdateOutcome aOutcome)
      : TAgentObject(std::move(aFaults), "IUpdateDownloadResult"), FOutcome(aOutcome) {}
  HRESULT HResult() override {
    Enter("HResult");
    return FOutcome.HResult;
  }
  OperationResultCode ResultCode() override {
    Enter("ResultCode");
    return FOutcome.Code;
  }

private:
  TUpdateOutcome FOutcome;
};

class TSimInstallationUpdateResult : public IUpdateInstallationResult, public TAgentObject {
public:
  TSimInstallationUpdateResult(TFaults aFaults, TUpdateOutcome aOutcome)
      : TAgentObject(std::move(aFaults), "IUpdateInstallationResult"), FOutcome(aOutcome) {}
  HRESULT HResult() override {
    Enter("HResult");
    return FOutcome.HResult;
  }
  bool RebootRequired() override {
    Enter("RebootRequired");
    return FOutcome.RebootRequired;
  }
  OperationResultCode ResultCode() override {
    Enter("ResultCode");
    return FOutcome.Code;
  }

private:
  TUpdateOutcome FOutcome;
};

TUpdateOutcome OutcomeAt(const QList<TUpdateOutcome>& aOutcomes, int aIndex) {
  if (aIndex < 0 || aIndex >= aOutcomes.size())
    throw EOleSysError(WU_E_INVALIDINDEX);
  return aOutcomes.at(aIndex);
}

TDecimal Bytes(qint64 aBytes) {
  return TDecimal{0, quint64(aBytes)};
}

// A progress or a result: a copy of the job's state at one moment, with each update's outcome.
template <class TUpdateResult> class TSimJobState : public TAgentObject {
public:
  TSimJobState(TFaults aFaults, const char* aInterface, QList<TUpdateOutcome> aOutcomes)
      : TAgentObject(std::move(aFaults), aInterface), FOutcomes(std::move(aOutcomes)) {}

protected:
  std::shared_ptr<TUpdateResult> UpdateResult(int aIndex) {
    Enter("GetUpdateResult");
    return std::make_shared<TUpdateResult>(Faults(), OutcomeAt(FOutcomes, aIndex));
  }

private:
  QList<TUpdateOutcome> FOutcomes;
};

class TSimDownloadProgress : public IDownloadProgress,
                             public TSimJobState<TSimDownloadUpdateResult> {
public:
  TSimDownloadProgress(TFaults aFaults, TJobProgress aProgress)
      : TSimJobState(std::move(aFaults), "IDownloadProgress", aProgress.Outcomes),
        F(std::move(aProgress)) {}
  TDecimal CurrentUpdateBytesDownloaded() override {
    Enter("CurrentUpdateBytesDownloaded");
    return Bytes(F.CurrentBytesDone);
  }
  TDecimal CurrentUpdateBytesToDownload() override {
    Enter("CurrentUpdateBytesToDownload");
    return Bytes(F.CurrentBytesTotal);
  }
  int CurrentUpdateIndex() override {
    Enter("CurrentUpdateIndex");
    return F.CurrentIndex;
  }
  int PercentComplete() override {
    Enter("PercentComplete");
    return F.PercentComplete;
  }
  TDecimal TotalBytesDownloaded() override {
    Enter("TotalBytesDownloaded");
    return Bytes(F.TotalBytesDone);
  }
  TDecimal TotalBytesToDownload() override {
    Enter("TotalBytesToDownload");
    return Bytes(F.TotalBytes);
  }
  std::shared_ptr<IUpdateDownloadResult> GetUpdateResult(int aIndex) override {
    return UpdateResult(aIndex);
  }
  DownloadPhase CurrentUpdateDownloadPhase() override {
    Enter("CurrentUpdateDownloadPhase");
    return F.Phase;
  }
  int CurrentUpdatePercentComplete() override {
    Enter("CurrentUpdatePercentComplete");
    return F.CurrentPercent;
  }

private:
  TJobProgress F;
};

class TSimInstallationProgress : public IInstallationProgress,
                                 public TSimJobState<TSimInstallationUpdateResult> {
public:
  TSimInstallationProgress(TFaults aFaults, TJobProgress aProgress)
      : TSimJobState(std::move(aFaults), "IInstallationProgress", aProgress.Outcomes),
        F(std::move(aProgress)) {}
  int CurrentUpdateIndex() override {
    Enter("CurrentUpdateIndex");
    return F.CurrentIndex;
  }
  int CurrentUpdatePercentComplete() override {
    Enter("CurrentUpdatePercentComplete");
    return F.CurrentPercent;
  }
  int PercentComplete() override {
    Enter("PercentComplete");
    return F.PercentComplete;
  }
  std::shared_ptr<IUpdateInstallationResult> GetUpdateResult(int aIndex) override {
    return UpdateResult(aIndex);
  }

private:
  TJobProgress F;
};

class TSimDownloadResult : public IDownloadResult, public TSimJobState<TSimDownloadUpdateResult> {
public:
  TSimDownloadResult(TFaults aFaults, TJobResult aResult)
      : TSimJobState(std::move(aFaults), "IDownloadResult", aResult.Outcomes),
        F(std::move(aResult)) {}
  HRESULT HResult() override {
    Enter("HResult");
    return F.HResult;
  }
  OperationResultCode ResultCode() override {
    Enter("ResultCode");
    return F.Code;
  }
  std::shared_ptr<IUpdateDownloadResult> GetUpdateResult(int aIndex) override {
    return UpdateResult(aIndex);
  }

private:
  TJobResult F;
};

class TSimInstallationResult : public IInstallationResult,
                               public TSimJobState<TSimInstallationUpdateResult> {
public:
  TSimInstallationResult(TFaults aFaults, TJobResult aResult)
      : TSimJobState(std::move(aFaults), "IInstallationResult", aResult.Outcomes),
        F(std::move(aResult)) {}
  HRESULT HResult() override {
    Enter("HResult");
    return F.HResult;
  }
  bool RebootRequired() override {
    Enter("RebootRequired");
    return F.RebootRequired;
  }
  OperationResultCode ResultCode() override {
    Enter("ResultCode");
    return F.Code;
  }
  std::shared_ptr<IUpdateInstallationResult> GetUpdateResult(int aIndex) override {
    return UpdateResult(aIndex);
  }

private:
  TJobResult F;
};

template <class TArgsInterface, class TProgressInterface, TInterfaceName aInterface>
class TSimProgressArgs : public TArgsInterface, public TAgentObject {
public:
  TSimProgressArgs(TFaults aFaults, std::shared_ptr<TProgressInterface> aProgress)
      : TAgentObject(std::move(aFaults), aInterface.Text), FProgress(std::move(aProgress)) {}
  std::shared_ptr<TProgressInterface> Progress() override {
    Enter("Progress");
    return FProgress;
  }

private:
  std::shared_ptr<TProgressInterface> FProgress;
};

// Runs a step of a job on the job's own thread, where nothing it throws could be caught: an
// agent error comes back as its HRESULT (0 when there was none) and becomes the job's result.
HRESULT Attempt(const std::function<void()>& aStep) {
  try {
    aStep();
    return 0;
  } catch (const EOleSysError& lError) {
    return lError.ErrorCode();
  }
}

class TSimSearchCompletedArgs : public ISearchCompletedCallbackArgs {};
class TSimDownloadCompletedArgs : public IDownloadCompletedCallbackArgs {};
class TSimInstallationCompletedArgs : public IInstallationCompletedCallbackArgs {};

} // namespace

// ---- TInstallationClaim -------------------------------------------------------------------------

TInstallationClaim::TInstallationClaim(std::shared_ptr<TAgentStore> aStore)
    : FStore(std::move(aStore)), FJob(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  if (!FStore->ClaimInstallation(FJob))
    throw EOleSysError(WU_E_INSTALL_NOT_ALLOWED);
}

// A claim that can't be given up here is stale once this process ends.
TInstallationClaim::~TInstallationClaim() {
  Attempt([&] { FStore->ReleaseInstallation(FJob); });
}

// ---- TJobCore -----------------------------------------------------------------------------------

TJobCore::~TJobCore() {
  if (!FThread.joinable())
    return;
  if (FThread.get_id() == std::this_thread::get_id())
    FThread.detach();
  else
    FThread.join();
}

void TJobCore::Start(std::function<void()> aWork) {
  FThread = std::thread(std::move(aWork));
}

bool TJobCore::Wait(double aMs) const {
  using namespace std::chrono;
  const auto lEnd = steady_clock::now() +
                    duration_cast<steady_clock::duration>(duration<double, std::milli>(aMs));
  while (!FAbort) {
    const steady_clock::duration lLeft = lEnd - steady_clock::now();
    if (lLeft <= steady_clock::duration::zero())
      return true;
    std::this_thread::sleep_for(std::min<steady_clock::duration>(lLeft, milliseconds(20)));
  }
  return false;
}

void TJobCore::Notify(const std::function<void()>& aCall) {
  std::lock_guard lLock(FCallbackMutex);
  if (!FReleased)
    aCall();
}

void TJobCore::Finish(const std::function<void()>& aCompletion) {
  FCompleted = true;
  Notify(aCompletion);
}

void TJobCore::End() {
  if (!FCompleted || FEnded.exchange(true))
    throw EOleSysError(WU_E_INVALID_OPERATION);
}

void TJobCore::Release() {
  std::lock_guard lLock(FCallbackMutex); // waits for a callback that is running to return
  FReleased = true;
  FAbort = true; // nobody listens any more: the job's work ends too
}

// ---- Results ------------------------------------------------------------------------------------

TJobResult TJobResult::From(const TJobProgress& aProgress, bool aAborted) {
  TJobResult lResult;
  lResult.Outcomes = aProgress.Outcomes;
  int lSucceeded = 0, lFinished = 0;
  for (const TUpdateOutcome& lOutcome : aProgress.Outcomes) {
    lSucceeded += lOutcome.Code == orcSucceeded;
    lFinished += lOutcome.Code == orcSucceeded || lOutcome.Code == orcFailed;
    lResult.RebootRequired = lResult.RebootRequired || lOutcome.RebootRequired;
  }
  // An abort that came after the last update had finished changed nothing.
  if (aAborted && lFinished < aProgress.Outcomes.size())
    lResult.Code = orcAborted;
  else if (lSucceeded == aProgress.Outcomes.size())
    lResult.Code = orcSucceeded;
  else if (lSucceeded > 0)
    lResult.Code = orcSucceededWithErrors;
  else {
    lResult.Code = orcFailed;
    lResult.HResult = WU_E_ALL_UPDATES_FAILED;
  }
  return lResult;
}

std::shared_ptr<IDownloadResult> MakeDownloadResult(const TFaults& aFaults,
                                                    const TJobResult& aResult) {
  return std::make_shared<TSimDownloadResult>(aFaults, aResult);
}

std::shared_ptr<IInstallationResult> MakeInstallationResult(const TFaults& aFaults,
                                                            const TJobResult& aResult) {
  return std::make_shared<TSimInstallationResult>(aFaults, aResult);
}

// ---- Search job -------------------------------------------------------------------------------

void TSimSearchJob::Start(double aDelayMs,
                          std::function<std::shared_ptr<ISearchResult>(bool)> aSearch) {
  std::shared_ptr<TSimSearchJob> lSelf = shared_from_this();
  FCore.Start([lSelf, aDelayMs, lSearch = std::move(aSearch)] {
    const bool lAborted = !lSelf->FCore.Wait(aDelayMs);
    std::shared_ptr<ISearchResult> lResult;
    const HRESULT lError = Attempt([&] { lResult = lSearch(lAborted); });
    {
      std::lock_guard lLock(lSelf->FMutex);
      lSelf->FResult = std::move(lResult);
      lSelf->FError = lError;
    }
    lSelf->FCore.Finish(
        [&] { lSelf->FCallback->Invoke(lSelf, std::make_shared<TSimSearchCompletedArgs>()); });
  });
}

std::shared_ptr<ISearchResult> TSimSearchJob::End() {
  FCore.End();
  std::lock_guard lLock(FMutex);
  OleCheck(FError);
  return FResult;
}

// ---- Download and installation jobs -------------------------------------------------------------

TUpdateJobEngine::TUpdateJobEngine(TJobKind aKind, QList<std::shared_ptr<TSimUpdate>> aUpdates,
                                   std::shared_ptr<TAgentStore> aStore,
                                   QString aClientApplicationId, const QVariant& aState)
    : FKind(aKind), FUpdates(std::move(aUpdates)), FStore(std::move(aStore)),
      FClientApplicationId(std::move(aClientApplicationId)),
      FClaim(aKind == jkDownload ? nullptr : std::make_unique<TInstallationClaim>(FStore)),
      FCore(aState) {
  FProgress.Outcomes.resize(FUpdates.size());
  if (FKind == jkDownload)
    for (const std::shared_ptr<TSimUpdate>& lUpdate : FUpdates)
      FProgress.TotalBytes += lUpdate->Has(usfDownloaded) ? 0 : lUpdate->DownloadBytes();
}

void TUpdateJobEngine::Start(std::function<void()> aReport, std::function<void()> aComplete) {
  FCore.Start([this, lReport = std::move(aReport), lComplete = std::move(aComplete)] {
    Run([&] { FCore.Notify(lReport); });
    // The machine is free again before the completion callback, which may start the next job.
    FClaim.reset();
    {
      std::lock_guard lLock(FMutex);
      FResult = TJobResult::From(FProgress, FCore.AbortRequested());
    }
    FCore.Finish(lComplete);
  });
}

void TUpdateJobEngine::Run(const std::function<void()>& aReport) {
  for (int i = 0; i < FUpdates.size() && !FCore.AbortRequested(); ++i)
    RunOne(i, aReport);
}

void TUpdateJobEngine::RunOne(int aIndex, const std::function<void()>& aReport) {
  Change([&](TJobProgress& aProgress) {
    aProgress.CurrentIndex = aIndex;
    aProgress.CurrentPercent = 0;
    aProgress.CurrentBytesDone = 0;
    aProgress.Phase = dphInitializing;
    aProgress.Outcomes[aIndex].Code = orcInProgress;
  });
  aReport();
  TSimUpdate& lUpdate = *FUpdates.at(aIndex);
  TUpdateOutcome lOutcome;
  if (const HRESULT lError = Attempt([&] {
        lOutcome = FKind == jkDownload  ? Download(lUpdate, aReport)
                   : FKind == jkInstall ? Install(lUpdate, aReport)
                                        : Uninstall(lUpdate, aReport);
      }))
    lOutcome = TUpdateOutcome{orcFailed, lError, false};
  // Only work an abort cut short comes back without a result. An update whose work was done
  // keeps its result even when the abort came meanwhile: its state and the history show it.
  if (lOutcome.Code == orcNotStarted)
    lOutcome = TUpdateOutcome{orcAborted, 0, false};
  Change([&](TJobProgress& aProgress) {
    aProgress.Outcomes[aIndex] = lOutcome;
    aProgress.CurrentPercent = 100;
    // A download with bytes to fetch counts its share by bytes (Download keeps it); counting
    // updates here would make the percentage jump back and forth between the two.
    if (FKind != jkDownload || aProgress.TotalBytes == 0)
      aProgress.PercentComplete = int((aIndex + 1) * 100 / FUpdates.size());
  });
  aReport();
}

bool TUpdateJobEngine::Spend(double aDurationMs, const std::function<void(int)>& aAdvance,
                             const std::function<void()>& aReport) {
  const double lInterval = qMax(ReportIntervalMs * FStore->TimeScale(), 0.05);
  const int lSteps = qMax(1, int(aDurationMs / lInterval));
  for (int lStep = 1; lStep <= lSteps; ++lStep) {
    if (!FCore.Wait(aDurationMs / lSteps))
      return false;
    aAdvance(lStep * 100 / lSteps);
    aReport();
  }
  return true;
}

TUpdateOutcome TUpdateJobEngine::Download(TSimUpdate& aUpdate,
                                          const std::function<void()>& aReport) {
  if (!aUpdate.Has(usfDownloaded)) {
    const qint64 lBytes = aUpdate.DownloadBytes();
    const double lBandwidth = FStore->FactField("timing", "downloadBytesPerSecond").toDouble();
    const qint64 lStart = Snapshot().TotalBytesDone;
    Change([&](TJobProgress& aProgress) {
      aProgress.Phase = dphDownloading;
      aProgress.CurrentBytesTotal = lBytes;
    });
    const bool lDone = Spend(
        lBytes / lBandwidth * 1000.0 * FStore->TimeScale(),
        [&](int aPercent) {
          Change([&](TJobProgress& aProgress) {
            aProgress.CurrentPercent = aPercent;
            aProgress.CurrentBytesDone = lBytes * aPercent / 100;
            aProgress.TotalBytesDone = lStart + aProgress.CurrentBytesDone;
            if (aProgress.TotalBytes > 0)
              aProgress.PercentComplete =
                  int(aProgress.TotalBytesDone * 100 / aProgress.TotalBytes);
          });
        },
        aReport);
    if (!lDone)
      return {};
    Change([](TJobProgress& aProgress) { aProgress.Phase = dphVerifying; });
    aReport();
  }
  const HRESULT lHResult = HResultOf(aUpdate.Outcome().value("downloadHResult"));
  if (lHResult != 0)
    return TUpdateOutcome{orcFailed, lHResult, false};
  aUpdate.ChangeState(usfDownloaded, true);
  return TUpdateOutcome{orcSucceeded, 0, false};
}

TUpdateOutcome TUpdateJobEngine::Install(TSimUpdate& aUpdate,
                                         const std::function<void()>& aReport) {
  HRESULT lRefusal = 0;
  if (!aUpdate.Has(usfEulaAccepted))
    lRefusal = WU_E_EULAS_DECLINED;
  else if (!aUpdate.Has(usfDownloaded))
    lRefusal = WU_E_UH_NEEDANOTHERDOWNLOAD;
  else if (!Spend(
               InstallDelayMs(aUpdate), [&](int aPercent) { AdvanceCurrent(aPercent); }, aReport))
    return {};
  return Conclude(aUpdate, QStringLiteral("installation"), lRefusal,
                  [&] { return ApplyInstallation(aUpdate); });
}

TUpdateOutcome TUpdateJobEngine::ApplyInstallation(TSimUpdate& aUpdate) {
  if (aUpdate.TakeDownloadAgainOnce() ||
      aUpdate.Outcome().value("needsAnotherDownloadAlways").toBool()) {
    aUpdate.ChangeState(usfDownloaded, false);
    return {orcFailed, WU_E_UH_NEEDANOTHERDOWNLOAD, false};
  }
  const HRESULT lHResult = HResultOf(aUpdate.Outcome().value("installHResult"));
  if (lHResult != 0)
    return {orcFailed, lHResult, false};
  const bool lRebootRequired = aUpdate.Outcome().value("installRebootRequired").toBool();
  aUpdate.ChangeState(usfInstalled, true);
  if (lRebootRequired) {
    aUpdate.ChangeState(usfRebootRequired, true);
    FStore->SetFactFlag("agent", "rebootRequired", true);
  }
  return {orcSucceeded, 0, lRebootRequired};
}

TUpdateOutcome TUpdateJobEngine::Uninstall(TSimUpdate& aUpdate,
                                           const std::function<void()>& aReport) {
  HRESULT lRefusal = 0;
  if (!aUpdate.CanBeRemoved())
    lRefusal = HRESULT(WU_E_UH_DOESNOTSUPPORTACTION);
  else if (!aUpdate.Has(usfInstalled))
    lRefusal = WU_E_UNINSTALL_NOT_ALLOWED;
  else if (!Spend(
               FStore->DelayMs("uninstallSecondsPerUpdate"),
               [&](int aPercent) { AdvanceCurrent(aPercent); }, aReport))
    return {};
  return Conclude(aUpdate, QStringLiteral("uninstallation"), lRefusal,
                  [&] { return ApplyRemoval(aUpdate); });
}

TUpdateOutcome TUpdateJobEngine::ApplyRemoval(TSimUpdate& aUpdate) {
  const HRESULT lHResult = HResultOf(aUpdate.Outcome().value("uninstallHResult"));
  if (lHResult != 0)
    return {orcFailed, lHResult, false};
  const bool lRebootRequired = aUpdate.Outcome().value("uninstallRebootRequired").toBool();
  aUpdate.ChangeState(usfInstalled, false);
  if (lRebootRequired)
    FStore->SetFactFlag("agent", "rebootRequired", true);
  return {orcSucceeded, 0, lRebootRequired};
}

// The update's new state and its history entry are one change, so that a process killed between
// them can't leave the state changed without its entry.
TUpdateOutcome TUpdateJobEngine::Conclude(TSimUpdate& aUpdate, const QString& aOperation,
                                          HRESULT aRefusal,
                                          const std::function<TUpdateOutcome()>& aApply) {
  TUpdateOutcome lOutcome{orcFailed, aRefusal, false};
  FStore->Change([&] {
    if (aRefusal == 0)
      lOutcome = aApply();
    FStore->AppendHistory(
        aUpdate.HistoryEntry(aOperation, lOutcome.Code, lOutcome.HResult, FClientApplicationId));
  });
  return lOutcome;
}

// The job's percentage counts the current update's part of its share.
void TUpdateJobEngine::AdvanceCurrent(int aPercent) {
  Change([&](TJobProgress& aProgress) {
    aProgress.CurrentPercent = aPercent;
    aProgress.PercentComplete =
        int((aProgress.CurrentIndex * 100 + aPercent) / qMax(1, int(FUpdates.size())));
  });
}

// An update may take a time of its own to install; the others take the machine's usual time.
double TUpdateJobEngine::InstallDelayMs(TSimUpdate& aUpdate) const {
  const QJsonValue lOwnSeconds = aUpdate.Outcome().value("installSeconds");
  if (!lOwnSeconds.isDouble())
    return FStore->DelayMs("installSecondsPerUpdate");
  return lOwnSeconds.toDouble() * FStore->TimeScale() * 1000.0;
}

void TUpdateJobEngine::Change(const std::function<void(TJobProgress&)>& aChange) {
  std::lock_guard lLock(FMutex);
  aChange(FProgress);
}

TJobProgress TUpdateJobEngine::Snapshot() {
  std::lock_guard lLock(FMutex);
  return FProgress;
}

TJobResult TUpdateJobEngine::End() {
  FCore.End();
  std::lock_guard lLock(FMutex);
  return FResult;
}

std::shared_ptr<IUpdateCollection> TUpdateJobEngine::Updates() {
  QList<std::shared_ptr<IUpdate>> lUpdates;
  for (const std::shared_ptr<TSimUpdate>& lUpdate : FUpdates)
    lUpdates << lUpdate;
  return std::make_shared<TSimUpdateCollection>(Faults(), lUpdates,
                                                TSimUpdateCollection::caReadOnly);
}

void TSimDownloadJob::Start(IDownloadProgressChangedCallback* aOnProgress,
                            IDownloadCompletedCallback* aOnCompleted) {
  std::shared_ptr<TSimDownloadJob> lSelf = shared_from_this();
  FEngine->Start(
      [lSelf, aOnProgress] {
        using TArgs = TSimProgressArgs<IDownloadProgressChangedCallbackArgs, IDownloadProgress,
                                       "IDownloadProgressChangedCallbackArgs">;
        aOnProgress->Invoke(lSelf, std::make_shared<TArgs>(lSelf->Faults(), lSelf->Progress()));
      },
      [lSelf, aOnCompleted] {
        aOnCompleted->Invoke(lSelf, std::make_shared<TSimDownloadCompletedArgs>());
      });
}

std::shared_ptr<IDownloadProgress> TSimDownloadJob::GetProgress() {
  Enter("GetProgress");
  return Progress();
}

std::shared_ptr<IDownloadProgress> TSimDownloadJob::Progress() {
  return std::make_shared<TSimDownloadProgress>(Faults(), FEngine->Snapshot());
}

void TSimInstallationJob::Start(IInstallationProgressChangedCallback* aOnProgress,
                                IInstallationCompletedCallback* aOnCompleted) {
  std::shared_ptr<TSimInstallationJob> lSelf = shared_from_this();
  FEngine->Start(
      [lSelf, aOnProgress] {
        using TArgs =
            TSimProgressArgs<IInstallationProgressChangedCallbackArgs, IInstallationProgress,
                             "IInstallationProgressChangedCallbackArgs">;
        aOnProgress->Invoke(lSelf, std::make_shared<TArgs>(lSelf->Faults(), lSelf->Progress()));
      },
      [lSelf, aOnCompleted] {
        aOnCompleted->Invoke(lSelf, std::make_shared<TSimInstallationCompletedArgs>());
      });
}

std::shared_ptr<IInstallationProgress> TSimInstallationJob::GetProgress() {
  Enter("GetProgress");
  return Progress();
}

std::shared_ptr<IInstallationProgress> TSimInstallationJob::Progress() {
  return std::make_shared<TSimInstallationProgress>(Faults(), FEngine->Snapshot());
}

} // namespace sim
