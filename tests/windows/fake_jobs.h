#pragma once

// The fake agent's searcher, downloader and installer, and the jobs they run on threads of
// their own.

#include "fake_history.h"
#include "fake_results.h"

#include <chrono>

namespace fake {

// The callbacks' arguments; the completion ones carry nothing.
template <class TArgs> class TNoArgs : public TObject<TArgs> {};

template <class TArgs, class TProgress> class TProgressArgs : public TObject<TArgs> {
public:
  explicit TProgressArgs(TComPtr<TJobState> aProgress) : FProgress(std::move(aProgress)) {}
  FAKE_GET(get_Progress, TProgress*, FProgress)

private:
  TComPtr<TJobState> FProgress;
};

// A download or installation running on a thread of its own, one update after another.
template <class TJobInterface, class TProgressCallback, class TProgressArgsInterface,
          class TCompletedCallback, class TCompletedArgsInterface, class TProgressInterface>
class TJob : public TObject<TJobInterface> {
public:
  TJob(std::shared_ptr<TAgentState> aState, TOperation aOperation,
       TComPtr<TUpdateCollection> aUpdates, IUnknown* aOnProgress, IUnknown* aOnCompleted)
      : FState(std::move(aState)), FOperation(aOperation),
        FClientApplicationID(FState->ClientApplicationID), FUpdates(std::move(aUpdates)),
        FOnProgress(Callback<TProgressCallback>(aOnProgress)),
        FOnCompleted(Callback<TCompletedCallback>(aOnCompleted)) {}
  ~TJob() override { Join(); }

  void Start() {
    this->AddRef();
    FThread = std::thread([this] {
      wuacom::TComApartment lApartment(wuacom::TComApartment::amMultiThreaded);
      Run();
      this->Release();
    });
  }
  // The job's result, once it is complete.
  TComPtr<TJobState> Result() {
    std::lock_guard lLock(FMutex);
    return FResult;
  }

  FAKE_GET(get_IsCompleted, VARIANT_BOOL, bool(Result()))
  FAKE_GET(get_Updates, IUpdateCollection*,
           Make<TUpdateCollection>(FUpdates->Updates(), /*aReadOnly*/ true))
  HRESULT STDMETHODCALLTYPE GetProgress(TProgressInterface** aOut) override {
    std::lock_guard lLock(FMutex);
    return Give(aOut, FProgress ? FProgress : Make<TJobState>(0, 0, TResults(), orcInProgress));
  }
  HRESULT STDMETHODCALLTYPE RequestAbort() override {
    FAbort = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CleanUp() override {
    if (!FState->CleanUpStopsNothing)
      Join();
    return S_OK;
  }
  FAKE_NOT_IMPLEMENTED(get_AsyncState, VARIANT*)

private:
  template <class TCallback> static TComPtr<TCallback> Callback(IUnknown* aObject) {
    return TComPtr<IUnknown>::Shared(aObject).template Query<TCallback>();
  }

  // The last reference may go on the job's own thread, which then ends by itself.
  void Join() {
    if (!FThread.joinable())
      return;
    if (FThread.get_id() == std::this_thread::get_id())
      FThread.detach();
    else
      FThread.join();
  }

  void Run() {
    TResults lResults;
    const auto& lUpdates = FUpdates->Updates();
    const HRESULT lFailure = FState->FailureOf(FOperation);
    for (size_t lIndex = 0; lIndex < lUpdates.size() && !FAbort; ++lIndex) {
      const auto& lData = DataOf(lUpdates[lIndex].Get());
      const HRESULT lHResult = FAILED(lFailure) ? lFailure : lData->JobHResult;
      lResults.push_back(Make<TUpdateResult>(SUCCEEDED(lHResult) ? orcSucceeded : orcFailed,
                                             lHResult, lData->RebootRequired));
      TResults lSoFar = lResults;
      while (lSoFar.size() < lUpdates.size())
        lSoFar.push_back(Make<TUpdateResult>(orcNotStarted, S_OK, false));
      Report(int(lIndex), int(100 * (lIndex + 1) / lUpdates.size()), lSoFar);
      while (FState->HoldJobs && !FAbort)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool lAborted = lResults.size() < lUpdates.size();
    while (lResults.size() < lUpdates.size())
      lResults.push_back(Make<TUpdateResult>(orcAborted, S_OK, false));
    if (FOperation != TOperation::Download)
      Record(*FState, FOperation, lUpdates, lResults, FClientApplicationID);
    {
      std::lock_guard lLock(FMutex);
      FResult = Finished(lResults, lAborted);
    }
    auto lArgs = Make<TNoArgs<TCompletedArgsInterface>>();
    FOnCompleted->Invoke(this, lArgs.Get());
    ++FState->CallbacksMade;
  }

  void Report(int aCurrent, int aPercent, const TResults& aResults) {
    auto lProgress = Make<TJobState>(aCurrent, aPercent, aResults, orcInProgress);
    {
      std::lock_guard lLock(FMutex);
      FProgress = lProgress;
    }
    auto lArgs = Make<TProgressArgs<TProgressArgsInterface, TProgressInterface>>(lProgress);
    FOnProgress->Invoke(this, lArgs.Get());
    ++FState->CallbacksMade;
  }

  std::shared_ptr<TAgentState> FState;
  TOperation FOperation;
  std::wstring FClientApplicationID;
  TComPtr<TUpdateCollection> FUpdates;
  TComPtr<TProgressCallback> FOnProgress;
  TComPtr<TCompletedCallback> FOnCompleted;
  std::atomic<bool> FAbort = false;
  std::mutex FMutex;
  TComPtr<TJobState> FProgress;
  TComPtr<TJobState> FResult;
  std::thread FThread;
};

using TDownloadJob =
    TJob<IDownloadJob, IDownloadProgressChangedCallback, IDownloadProgressChangedCallbackArgs,
         IDownloadCompletedCallback, IDownloadCompletedCallbackArgs, IDownloadProgress>;
using TInstallationJob =
    TJob<IInstallationJob, IInstallationProgressChangedCallback,
         IInstallationProgressChangedCallbackArgs, IInstallationCompletedCallback,
         IInstallationCompletedCallbackArgs, IInstallationProgress>;

class TSearchJob : public TObject<ISearchJob> {
public:
  TSearchJob(IUnknown* aOnCompleted)
      : FOnCompleted(TComPtr<IUnknown>::Shared(aOnCompleted).Query<ISearchCompletedCallback>()) {}
  ~TSearchJob() override { CleanUp(); }

  void Start() {
    AddRef();
    FThread = std::thread([this] {
      wuacom::TComApartment lApartment(wuacom::TComApartment::amMultiThreaded);
      FCompleted = true;
      FOnCompleted->Invoke(this, Make<TNoArgs<ISearchCompletedCallbackArgs>>().Get());
      Release();
    });
  }

  FAKE_GET(get_IsCompleted, VARIANT_BOOL, bool(FCompleted))
  HRESULT STDMETHODCALLTYPE CleanUp() override {
    if (!FThread.joinable())
      return S_OK;
    if (FThread.get_id() == std::this_thread::get_id())
      FThread.detach();
    else
      FThread.join();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RequestAbort() override {
    FAbortRequested = true;
    return S_OK;
  }
  FAKE_NOT_IMPLEMENTED(get_AsyncState, VARIANT*)

  bool FEnded = false;
  std::atomic<bool> FAbortRequested = false;

private:
  TComPtr<ISearchCompletedCallback> FOnCompleted;
  std::atomic<bool> FCompleted = false;
  std::thread FThread;
};

class TSearcher : public TObject<IUpdateSearcher> {
public:
  explicit TSearcher(std::shared_ptr<TAgentState> aState) : FState(std::move(aState)) {}

  HRESULT STDMETHODCALLTYPE Search(BSTR, ISearchResult** aOut) override {
    if (const HRESULT lFailure = FState->FailureOf(TOperation::Search); FAILED(lFailure))
      return lFailure;
    return Give(aOut, Make<TSearchResult>(Found(), FState->Warnings));
  }
  HRESULT STDMETHODCALLTYPE BeginSearch(BSTR, IUnknown* aOnCompleted, VARIANT,
                                        ISearchJob** aOut) override {
    if (const HRESULT lFailure = FState->FailureOf(TOperation::Search); FAILED(lFailure))
      return lFailure;
    if (!aOnCompleted)
      return E_INVALIDARG;
    auto lJob = Make<TSearchJob>(aOnCompleted);
    lJob->Start();
    return Give(aOut, lJob);
  }
  HRESULT STDMETHODCALLTYPE EndSearch(ISearchJob* aJob, ISearchResult** aOut) override {
    auto* lJob = static_cast<TSearchJob*>(aJob);
    VARIANT_BOOL lCompleted = VARIANT_FALSE;
    lJob->get_IsCompleted(&lCompleted);
    if (!lCompleted || lJob->FEnded)
      return WU_E_INVALID_OPERATION;
    lJob->FEnded = true;
    return Give(aOut, Make<TSearchResult>(Found(), FState->Warnings));
  }
  FAKE_GET(get_ServerSelection, ServerSelection, FServerSelection)
  HRESULT STDMETHODCALLTYPE put_ServerSelection(ServerSelection aValue) override {
    FServerSelection = aValue;
    return S_OK;
  }
  FAKE_GET(get_ServiceID, BSTR, FServiceID)
  HRESULT STDMETHODCALLTYPE put_ServiceID(BSTR aValue) override {
    FServiceID = aValue;
    return S_OK;
  }
  FAKE_NOT_IMPLEMENTED(get_CanAutomaticallyUpgradeService, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(put_CanAutomaticallyUpgradeService, VARIANT_BOOL)
  FAKE_NOT_IMPLEMENTED(get_ClientApplicationID, BSTR*)
  FAKE_NOT_IMPLEMENTED(put_ClientApplicationID, BSTR)
  FAKE_GET(get_IncludePotentiallySupersededUpdates, VARIANT_BOOL, FIncludeSuperseded)
  HRESULT STDMETHODCALLTYPE put_IncludePotentiallySupersededUpdates(VARIANT_BOOL aValue) override {
    FIncludeSuperseded = aValue != VARIANT_FALSE;
    return S_OK;
  }
  FAKE_NOT_IMPLEMENTED(EscapeString, BSTR, BSTR*)
  HRESULT STDMETHODCALLTYPE QueryHistory(LONG aStart, LONG aCount,
                                         IUpdateHistoryEntryCollection** aOut) override {
    return GiveHistory(FState->HistoryNow(), FState->HasHistoryEntry2, aStart, aCount, aOut);
  }
  FAKE_GET(GetTotalHistoryCount, LONG, LONG(FState->HistoryNow().size()))
  FAKE_NOT_IMPLEMENTED(get_Online, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(put_Online, VARIANT_BOOL)

private:
  TComPtr<TUpdateCollection> Found() {
    std::vector<TComPtr<IUpdate>> lUpdates;
    for (const auto& lData : FState->Updates)
      lUpdates.push_back(MakeUpdate(FState, lData));
    return Make<TUpdateCollection>(std::move(lUpdates), /*aReadOnly*/ true);
  }

  std::shared_ptr<TAgentState> FState;
  ServerSelection FServerSelection = ssDefault;
  std::wstring FServiceID;
  bool FIncludeSuperseded = false;
};

inline TComPtr<TUpdateCollection> OwnCollection(IUpdateCollection* aCollection) {
  return TComPtr<TUpdateCollection>::Shared(static_cast<TUpdateCollection*>(aCollection));
}

class TDownloader : public TObject<IUpdateDownloader> {
public:
  explicit TDownloader(std::shared_ptr<TAgentState> aState) : FState(std::move(aState)) {}

  FAKE_GET(get_Updates, IUpdateCollection*, FUpdates)
  HRESULT STDMETHODCALLTYPE put_Updates(IUpdateCollection* aValue) override {
    FUpdates = OwnCollection(aValue);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE BeginDownload(IUnknown* aOnProgress, IUnknown* aOnCompleted, VARIANT,
                                          IDownloadJob** aOut) override {
    if (!FUpdates || FUpdates->Updates().empty())
      return WU_E_NO_UPDATE;
    auto lJob =
        Make<TDownloadJob>(FState, TOperation::Download, FUpdates, aOnProgress, aOnCompleted);
    lJob->Start();
    return Give(aOut, lJob);
  }
  HRESULT STDMETHODCALLTYPE EndDownload(IDownloadJob* aJob, IDownloadResult** aOut) override {
    auto lResult = static_cast<TDownloadJob*>(aJob)->Result();
    if (!lResult)
      return WU_E_INVALID_OPERATION;
    return Give(aOut, lResult);
  }
  FAKE_NOT_IMPLEMENTED(get_ClientApplicationID, BSTR*)
  FAKE_NOT_IMPLEMENTED(put_ClientApplicationID, BSTR)
  FAKE_NOT_IMPLEMENTED(get_IsForced, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(put_IsForced, VARIANT_BOOL)
  FAKE_NOT_IMPLEMENTED(get_Priority, DownloadPriority*)
  FAKE_NOT_IMPLEMENTED(put_Priority, DownloadPriority)
  FAKE_NOT_IMPLEMENTED(Download, IDownloadResult**)

private:
  std::shared_ptr<TAgentState> FState;
  TComPtr<TUpdateCollection> FUpdates = Make<TUpdateCollection>();
};

// IUpdateInstaller to IUpdateInstaller4; an agent before Windows 10 answers no IUpdateInstaller4.
class TInstaller : public TObject<IUpdateInstaller4> {
public:
  explicit TInstaller(std::shared_ptr<TAgentState> aState) : FState(std::move(aState)) {}

  FAKE_GET(get_Updates, IUpdateCollection*, FUpdates)
  HRESULT STDMETHODCALLTYPE put_Updates(IUpdateCollection* aValue) override {
    FUpdates = OwnCollection(aValue);
    return S_OK;
  }
  FAKE_GET(get_RebootRequiredBeforeInstallation, VARIANT_BOOL, FState->RebootRequired.load())
  HRESULT STDMETHODCALLTYPE BeginInstall(IUnknown* aOnProgress, IUnknown* aOnCompleted, VARIANT,
                                         IInstallationJob** aOut) override {
    return Begin(TOperation::Installation, aOnProgress, aOnCompleted, aOut);
  }
  HRESULT STDMETHODCALLTYPE BeginUninstall(IUnknown* aOnProgress, IUnknown* aOnCompleted, VARIANT,
                                           IInstallationJob** aOut) override {
    return Begin(TOperation::Uninstallation, aOnProgress, aOnCompleted, aOut);
  }
  HRESULT STDMETHODCALLTYPE EndInstall(IInstallationJob* aJob,
                                       IInstallationResult** aOut) override {
    return End(aJob, aOut);
  }
  HRESULT STDMETHODCALLTYPE EndUninstall(IInstallationJob* aJob,
                                         IInstallationResult** aOut) override {
    return End(aJob, aOut);
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD aFlags) override {
    FState->CommittedFlags = aFlags;
    return S_OK;
  }
  FAKE_NOT_IMPLEMENTED(get_ClientApplicationID, BSTR*)
  FAKE_NOT_IMPLEMENTED(put_ClientApplicationID, BSTR)
  FAKE_NOT_IMPLEMENTED(get_IsForced, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(put_IsForced, VARIANT_BOOL)
  FAKE_NOT_IMPLEMENTED(get_ParentHwnd, HWND*)
  FAKE_NOT_IMPLEMENTED(put_ParentHwnd, HWND)
  FAKE_NOT_IMPLEMENTED(put_ParentWindow, IUnknown*)
  FAKE_NOT_IMPLEMENTED(get_ParentWindow, IUnknown**)
  FAKE_NOT_IMPLEMENTED(Install, IInstallationResult**)
  FAKE_NOT_IMPLEMENTED(RunWizard, BSTR, IInstallationResult**)
  FAKE_NOT_IMPLEMENTED(get_IsBusy, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(Uninstall, IInstallationResult**)
  FAKE_NOT_IMPLEMENTED(get_AllowSourcePrompts, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(put_AllowSourcePrompts, VARIANT_BOOL)
  FAKE_NOT_IMPLEMENTED(get_ForceQuiet, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(put_ForceQuiet, VARIANT_BOOL)
  FAKE_NOT_IMPLEMENTED(get_AttemptCloseAppsIfNecessary, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(put_AttemptCloseAppsIfNecessary, VARIANT_BOOL)

protected:
  bool Answers(REFIID aId) override {
    return FState->HasInstaller4 || !IsEqualIID(aId, IID_IUpdateInstaller4);
  }
  void* Chain(REFIID aId) override {
    if (IsEqualIID(aId, IID_IUpdateInstaller))
      return static_cast<IUpdateInstaller*>(this);
    if (IsEqualIID(aId, IID_IUpdateInstaller2))
      return static_cast<IUpdateInstaller2*>(this);
    if (IsEqualIID(aId, IID_IUpdateInstaller3))
      return static_cast<IUpdateInstaller3*>(this);
    return nullptr;
  }

private:
  HRESULT Begin(TOperation aOperation, IUnknown* aOnProgress, IUnknown* aOnCompleted,
                IInstallationJob** aOut) {
    if (!FUpdates || FUpdates->Updates().empty())
      return WU_E_NO_UPDATE;
    auto lJob = Make<TInstallationJob>(FState, aOperation, FUpdates, aOnProgress, aOnCompleted);
    lJob->Start();
    return Give(aOut, lJob);
  }
  HRESULT End(IInstallationJob* aJob, IInstallationResult** aOut) {
    auto lResult = static_cast<TInstallationJob*>(aJob)->Result();
    if (!lResult)
      return WU_E_INVALID_OPERATION;
    return Give(aOut, lResult);
  }

  std::shared_ptr<TAgentState> FState;
  TComPtr<TUpdateCollection> FUpdates = Make<TUpdateCollection>();
};

} // namespace fake
