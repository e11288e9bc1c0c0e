#pragma once

// The results of the fake agent's downloads and installations, and what an installation or a
// removal leaves on the machine.

#include "fake_updates.h"

#include <algorithm>

namespace fake {

// One update's result, for downloads and installations alike.
class TUpdateResult : public TObject<IUpdateDownloadResult, IUpdateInstallationResult> {
public:
  TUpdateResult(OperationResultCode aCode, HRESULT aHResult, bool aRebootRequired)
      : FCode(aCode), FHResult(aHResult), FRebootRequired(aRebootRequired) {}
  OperationResultCode Code() const { return FCode; }
  HRESULT HResult() const { return FHResult; }
  FAKE_GET(get_HResult, LONG, FHResult)
  FAKE_GET(get_ResultCode, OperationResultCode, FCode)
  FAKE_GET(get_RebootRequired, VARIANT_BOOL, FRebootRequired)

private:
  OperationResultCode FCode;
  HRESULT FHResult;
  bool FRebootRequired;
};

using TResults = std::vector<TComPtr<TUpdateResult>>;

// Progress and results of a job at one moment, for downloads and installations alike.
class TJobState : public TObject<IDownloadProgress, IInstallationProgress, IDownloadResult,
                                 IInstallationResult> {
public:
  TJobState(int aCurrent, int aPercent, TResults aResults, OperationResultCode aCode,
            HRESULT aHResult = S_OK)
      : FCurrent(aCurrent), FPercent(aPercent), FResults(std::move(aResults)), FCode(aCode),
        FHResult(aHResult) {}

  FAKE_GET(get_CurrentUpdateIndex, LONG, FCurrent)
  FAKE_GET(get_PercentComplete, LONG, FPercent)
  FAKE_GET(get_CurrentUpdatePercentComplete, LONG, 100)
  FAKE_GET(get_CurrentUpdateBytesDownloaded, DECIMAL, std::uint64_t(1) << 33)
  FAKE_GET(get_CurrentUpdateBytesToDownload, DECIMAL, std::uint64_t(1) << 33)
  FAKE_GET(get_TotalBytesDownloaded, DECIMAL, std::uint64_t(FCurrent + 1) << 33)
  FAKE_GET(get_TotalBytesToDownload, DECIMAL, std::uint64_t(FResults.size()) << 33)
  // Verifying is 3 in the agent's documentation; mingw-w64 numbers the phases from 0.
  FAKE_GET(get_CurrentUpdateDownloadPhase, DownloadPhase, 3)
  FAKE_GET(get_HResult, LONG, FHResult)
  FAKE_GET(get_ResultCode, OperationResultCode, FCode)
  HRESULT STDMETHODCALLTYPE get_RebootRequired(VARIANT_BOOL* aOut) override {
    bool lRequired = false;
    for (const auto& lResult : FResults) {
      VARIANT_BOOL lOne = VARIANT_FALSE;
      lResult->get_RebootRequired(&lOne);
      lRequired = lRequired || lOne;
    }
    return Give(aOut, lRequired);
  }
  HRESULT STDMETHODCALLTYPE GetUpdateResult(LONG aIndex, IUpdateDownloadResult** aOut) override {
    return Result(aIndex, aOut);
  }
  HRESULT STDMETHODCALLTYPE GetUpdateResult(LONG aIndex,
                                            IUpdateInstallationResult** aOut) override {
    return Result(aIndex, aOut);
  }

private:
  template <class TOut> HRESULT Result(LONG aIndex, TOut** aOut) {
    if (aIndex < 0 || size_t(aIndex) >= FResults.size())
      return WU_E_INVALIDINDEX;
    return Give(aOut, FResults[aIndex]);
  }

  int FCurrent;
  int FPercent;
  TResults FResults;
  OperationResultCode FCode;
  HRESULT FHResult;
};

// A finished job's result: aborted when it stopped before its last update, failed with the
// updates' HRESULT when each failed, succeeded with errors when some did.
inline TComPtr<TJobState> Finished(const TResults& aResults, bool aAborted) {
  const auto lFailed = std::count_if(aResults.begin(), aResults.end(), [](const auto& aResult) {
    return aResult->Code() == orcFailed;
  });
  OperationResultCode lCode = orcSucceeded;
  HRESULT lHResult = S_OK;
  if (aAborted)
    lCode = orcAborted;
  else if (size_t(lFailed) == aResults.size()) {
    lCode = orcFailed;
    lHResult = aResults.front()->HResult();
  } else if (lFailed > 0)
    lCode = orcSucceededWithErrors;
  return Make<TJobState>(int(aResults.size()) - 1, 100, aResults, lCode, lHResult);
}

// Now, as the agent dates its history.
inline DATE Now() {
  SYSTEMTIME lTime;
  GetSystemTime(&lTime);
  DATE lDate = 0;
  SystemTimeToVariantTime(&lTime, &lDate);
  return lDate;
}

// What an installation or a removal leaves: the updates it installed or removed, the restart
// they need, and an entry in the history for each update it tried, the newest first.
inline void Record(TAgentState& aState, TOperation aOperation,
                   const std::vector<TComPtr<IUpdate>>& aUpdates, const TResults& aResults,
                   const std::wstring& aClientApplicationID) {
  const DATE lNow = Now();
  aState.Change([&] {
    for (size_t lIndex = 0; lIndex < aUpdates.size(); ++lIndex) {
      const TUpdateResult& lResult = *aResults[lIndex].Get();
      if (lResult.Code() != orcSucceeded && lResult.Code() != orcFailed)
        continue;
      TUpdateData& lData = *DataOf(aUpdates[lIndex].Get());
      if (lResult.Code() == orcSucceeded) {
        lData.IsInstalled = aOperation == TOperation::Installation;
        aState.RebootRequired = aState.RebootRequired || lData.RebootRequired;
      }
      const auto lUpdateOperation =
          aOperation == TOperation::Installation ? uoInstallation : uoUninstallation;
      aState.History.insert(aState.History.begin(),
                            HistoryEntry(lData, lUpdateOperation, lResult.Code(), lResult.HResult(),
                                         lNow, aClientApplicationID));
    }
  });
}

} // namespace fake
