#pragma once

// The fake agent's updates, update collections and search results.

#include "fake_values.h"

namespace fake {

// An update: IUpdate to IUpdate5 up to its level, and the driver interfaces when it is a driver.
class TUpdate : public TObject<IUpdate5, IWindowsDriverUpdate5> {
public:
  TUpdate(std::shared_ptr<TAgentState> aState, std::shared_ptr<TUpdateData> aData)
      : FState(std::move(aState)), FData(std::move(aData)) {}
  const std::shared_ptr<TUpdateData>& Data() const { return FData; }

  FAKE_GET(get_Title, BSTR, FData->Title)
  FAKE_GET(get_KBArticleIDs, IStringCollection*, Strings(FData->KBArticleIDs))
  FAKE_GET(get_CveIDs, IStringCollection*, Strings(FData->CveIDs))
  FAKE_GET(get_LastDeploymentChangeTime, DATE, FData->LastDeploymentChangeTime)
  FAKE_GET(get_MaxDownloadSize, DECIMAL, FData->MaxDownloadSize)
  FAKE_GET(get_IsInstalled, VARIANT_BOOL, FData->IsInstalled.load())
  FAKE_GET(get_IsHidden, VARIANT_BOOL, FData->IsHidden.load())
  HRESULT STDMETHODCALLTYPE put_IsHidden(VARIANT_BOOL aValue) override {
    FState->Change([&] { FData->IsHidden = aValue != VARIANT_FALSE; });
    return S_OK;
  }
  // As the agent tells it: an installed update waits for the restart it asked for.
  FAKE_GET(get_RebootRequired, VARIANT_BOOL, FData->IsInstalled && FData->RebootRequired)
  FAKE_GET(get_PerUser, VARIANT_BOOL, false)
  FAKE_GET(get_DriverClass, BSTR, FData->DriverClass)

  // IUpdate
  FAKE_GET(get_AutoSelectOnWebSites, VARIANT_BOOL, true)
  HRESULT STDMETHODCALLTYPE get_BundledUpdates(IUpdateCollection** aOut) override;
  FAKE_GET(get_CanRequireSource, VARIANT_BOOL, false)
  FAKE_GET(get_Categories, ICategoryCollection*, fake::Categories(FData->Categories))
  FAKE_NOT_IMPLEMENTED(get_Deadline, VARIANT*)
  FAKE_NOT_IMPLEMENTED(get_DeltaCompressedContentAvailable, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(get_DeltaCompressedContentPreferred, VARIANT_BOOL*)
  FAKE_GET(get_Description, BSTR, FData->Description)
  FAKE_GET(get_EulaAccepted, VARIANT_BOOL, FData->EulaAccepted)
  FAKE_GET(get_EulaText, BSTR, FData->EulaText)
  FAKE_GET(get_HandlerID, BSTR, FData->HandlerID)
  FAKE_GET(get_Identity, IUpdateIdentity*, Make<TIdentity>(FData->UpdateID, FData->RevisionNumber))
  FAKE_NOT_IMPLEMENTED(get_Image, IImageInformation**)
  FAKE_GET(get_InstallationBehavior, IInstallationBehavior*,
           Make<TBehavior>(FData->Impact, FData->RebootBehavior))
  FAKE_GET(get_IsBeta, VARIANT_BOOL, false)
  FAKE_GET(get_IsDownloaded, VARIANT_BOOL, true)
  FAKE_GET(get_IsMandatory, VARIANT_BOOL, FData->IsMandatory)
  FAKE_GET(get_IsUninstallable, VARIANT_BOOL, false)
  FAKE_NOT_IMPLEMENTED(get_Languages, IStringCollection**)
  FAKE_GET(get_MinDownloadSize, DECIMAL, FData->MinDownloadSize)
  FAKE_GET(get_MoreInfoUrls, IStringCollection*, Strings(FData->MoreInfoUrls))
  FAKE_GET(get_MsrcSeverity, BSTR, FData->MsrcSeverity)
  FAKE_NOT_IMPLEMENTED(get_RecommendedCpuSpeed, LONG*)
  FAKE_NOT_IMPLEMENTED(get_RecommendedHardDiskSpace, LONG*)
  FAKE_NOT_IMPLEMENTED(get_RecommendedMemory, LONG*)
  FAKE_GET(get_ReleaseNotes, BSTR, FData->ReleaseNotes)
  FAKE_GET(get_SecurityBulletinIDs, IStringCollection*, Strings(FData->SecurityBulletinIDs))
  FAKE_NOT_IMPLEMENTED(get_SupersededUpdateIDs, IStringCollection**)
  FAKE_GET(get_SupportUrl, BSTR, FData->SupportUrl)
  FAKE_GET(get_Type, UpdateType, FData->IsDriver ? utDriver : utSoftware)
  FAKE_GET(get_UninstallationNotes, BSTR, FData->UninstallationNotes)
  FAKE_GET(get_UninstallationBehavior, IInstallationBehavior*, Make<TBehavior>(0, 2))
  FAKE_NOT_IMPLEMENTED(get_UninstallationSteps, IStringCollection**)
  HRESULT STDMETHODCALLTYPE AcceptEula() override {
    FData->EulaAccepted = true;
    return S_OK;
  }
  FAKE_GET(get_DeploymentAction, DeploymentAction, FData->DeploymentAction)
  FAKE_NOT_IMPLEMENTED(CopyFromCache, BSTR, VARIANT_BOOL)
  FAKE_NOT_IMPLEMENTED(get_DownloadPriority, DownloadPriority*)
  HRESULT STDMETHODCALLTYPE get_DownloadContents(IUpdateDownloadContentCollection** aOut) override {
    std::vector<TComPtr<TDownloadContent>> lContents;
    for (const auto& lUrl : FData->DownloadUrls)
      lContents.push_back(Make<TDownloadContent>(lUrl));
    return Give(aOut, Make<TDownloadContents>(std::move(lContents)));
  }
  // IUpdate2 to IUpdate5 and the driver interfaces
  FAKE_GET(get_IsPresent, VARIANT_BOOL, FData->IsInstalled.load())
  FAKE_NOT_IMPLEMENTED(CopyToCache, IStringCollection*)
  FAKE_GET(get_BrowseOnly, VARIANT_BOOL, false)
  FAKE_NOT_IMPLEMENTED(get_AutoSelection, AutoSelectionMode*)
  FAKE_NOT_IMPLEMENTED(get_AutoDownload, AutoDownloadMode*)
  FAKE_GET(get_DriverHardwareID, BSTR, L"PCI\\VEN_10DE")
  FAKE_GET(get_DriverManufacturer, BSTR, L"")
  FAKE_GET(get_DriverModel, BSTR, L"")
  FAKE_GET(get_DriverProvider, BSTR, L"")
  FAKE_GET(get_DriverVerDate, DATE, 45306.0)
  FAKE_GET(get_DeviceProblemNumber, LONG, 0)
  FAKE_GET(get_DeviceStatus, LONG, 0)
  FAKE_GET(get_WindowsDriverUpdateEntries, IWindowsDriverUpdateEntryCollection*,
           Make<TDriverEntries>(std::vector{Make<TDriverEntry>(FData->DriverClass)}))

protected:
  bool Answers(REFIID aId) override {
    const IID* const lLevels[] = {&IID_IUpdate2, &IID_IUpdate3, &IID_IUpdate4, &IID_IUpdate5};
    for (int lLevel = 2; lLevel <= 5; ++lLevel)
      if (IsEqualIID(aId, *lLevels[lLevel - 2]))
        return FData->Level >= lLevel;
    const IID* const lDrivers[] = {&IID_IWindowsDriverUpdate, &IID_IWindowsDriverUpdate2,
                                   &IID_IWindowsDriverUpdate3, &IID_IWindowsDriverUpdate4,
                                   &IID_IWindowsDriverUpdate5};
    for (const IID* lDriver : lDrivers)
      if (IsEqualIID(aId, *lDriver))
        return FData->IsDriver;
    return true;
  }
  void* Chain(REFIID aId) override {
    IUpdate5* lUpdate = this;
    IWindowsDriverUpdate5* lDriver = this;
    if (IsEqualIID(aId, IID_IUpdate))
      return static_cast<IUpdate*>(lUpdate);
    if (IsEqualIID(aId, IID_IUpdate2))
      return static_cast<IUpdate2*>(lUpdate);
    if (IsEqualIID(aId, IID_IUpdate3))
      return static_cast<IUpdate3*>(lUpdate);
    if (IsEqualIID(aId, IID_IUpdate4))
      return static_cast<IUpdate4*>(lUpdate);
    if (IsEqualIID(aId, IID_IWindowsDriverUpdate))
      return static_cast<IWindowsDriverUpdate*>(lDriver);
    if (IsEqualIID(aId, IID_IWindowsDriverUpdate4))
      return static_cast<IWindowsDriverUpdate4*>(lDriver);
    return nullptr;
  }

private:
  std::shared_ptr<TAgentState> FState;
  std::shared_ptr<TUpdateData> FData;
};

// An update of this agent, as IUpdate.
inline TComPtr<IUpdate> MakeUpdate(std::shared_ptr<TAgentState> aState,
                                   std::shared_ptr<TUpdateData> aData) {
  auto lUpdate = Make<TUpdate>(std::move(aState), std::move(aData));
  return TComPtr<IUpdate>::Shared(static_cast<IUpdate5*>(lUpdate.Get()));
}

// The data of an update this agent gave.
inline const std::shared_ptr<TUpdateData>& DataOf(IUpdate* aUpdate) {
  return static_cast<TUpdate*>(static_cast<IUpdate5*>(aUpdate))->Data();
}

class TUpdateCollection : public TObject<IUpdateCollection> {
public:
  TUpdateCollection() = default;
  explicit TUpdateCollection(std::vector<TComPtr<IUpdate>> aUpdates, bool aReadOnly)
      : FUpdates(std::move(aUpdates)), FReadOnly(aReadOnly) {}
  const std::vector<TComPtr<IUpdate>>& Updates() const { return FUpdates; }

  HRESULT STDMETHODCALLTYPE get_Item(LONG aIndex, IUpdate** aOut) override {
    if (aIndex < 0 || size_t(aIndex) >= FUpdates.size())
      return WU_E_INVALIDINDEX;
    return Give(aOut, FUpdates[aIndex]);
  }
  FAKE_GET(get_Count, LONG, LONG(FUpdates.size()))
  FAKE_GET(get_ReadOnly, VARIANT_BOOL, FReadOnly)
  HRESULT STDMETHODCALLTYPE Add(IUpdate* aUpdate, LONG* aIndex) override {
    if (FReadOnly)
      return WU_E_NOT_SUPPORTED;
    FUpdates.push_back(TComPtr<IUpdate>::Shared(aUpdate));
    *aIndex = LONG(FUpdates.size() - 1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clear() override {
    FUpdates.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveAt(LONG aIndex) override {
    if (aIndex < 0 || size_t(aIndex) >= FUpdates.size())
      return WU_E_INVALIDINDEX;
    FUpdates.erase(FUpdates.begin() + aIndex);
    return S_OK;
  }
  FAKE_NOT_IMPLEMENTED(put_Item, LONG, IUpdate*)
  FAKE_NOT_IMPLEMENTED(get__NewEnum, IUnknown**)
  FAKE_NOT_IMPLEMENTED(Copy, IUpdateCollection**)
  FAKE_NOT_IMPLEMENTED(Insert, LONG, IUpdate*)

private:
  std::vector<TComPtr<IUpdate>> FUpdates;
  bool FReadOnly = false;
};

class TSearchResult : public TObject<ISearchResult> {
public:
  TSearchResult(TComPtr<TUpdateCollection> aUpdates,
                const std::vector<std::pair<HRESULT, std::wstring>>& aWarnings)
      : FUpdates(std::move(aUpdates)) {
    for (const auto& [lHResult, lMessage] : aWarnings)
      FWarnings.push_back(Make<TWarning>(lHResult, lMessage));
  }
  FAKE_GET(get_ResultCode, OperationResultCode, orcSucceeded)
  FAKE_GET(get_Updates, IUpdateCollection*, FUpdates)
  FAKE_GET(get_Warnings, IUpdateExceptionCollection*, Make<TWarnings>(FWarnings))
  FAKE_NOT_IMPLEMENTED(get_RootCategories, ICategoryCollection**)

private:
  TComPtr<TUpdateCollection> FUpdates;
  std::vector<TComPtr<TWarning>> FWarnings;
};

// Bundled updates have no state of their own: a collection the caller can't change.
inline HRESULT STDMETHODCALLTYPE TUpdate::get_BundledUpdates(IUpdateCollection** aOut) {
  std::vector<TComPtr<IUpdate>> lBundled;
  for (const auto& lData : FData->Bundled)
    lBundled.push_back(MakeUpdate(FState, lData));
  return Give(aOut, Make<TUpdateCollection>(std::move(lBundled), /*aReadOnly*/ true));
}

} // namespace fake
