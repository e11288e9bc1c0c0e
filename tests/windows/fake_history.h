#pragma once

// The fake agent's history and services.

#include "fake_values.h"

#include <regex>

namespace fake {

class THistoryEntry : public TObject<IUpdateHistoryEntry2> {
public:
  THistoryEntry(THistoryData aData, bool aHasEntry2)
      : FData(std::move(aData)), FHasEntry2(aHasEntry2) {}
  FAKE_GET(get_Operation, UpdateOperation, FData.Operation)
  FAKE_GET(get_ResultCode, OperationResultCode, FData.ResultCode)
  FAKE_GET(get_HResult, LONG, FData.HResult)
  FAKE_GET(get_Date, DATE, FData.Date)
  FAKE_GET(get_UpdateIdentity, IUpdateIdentity*,
           Make<TIdentity>(FData.UpdateID, FData.RevisionNumber))
  FAKE_GET(get_Title, BSTR, FData.Title)
  FAKE_GET(get_Description, BSTR, std::wstring())
  FAKE_GET(get_ClientApplicationID, BSTR, FData.ClientApplicationID)
  FAKE_GET(get_ServerSelection, ServerSelection, ssWindowsUpdate)
  FAKE_GET(get_ServiceID, BSTR, std::wstring())
  FAKE_GET(get_SupportUrl, BSTR, std::wstring(L"https://support.example.test/"))
  FAKE_GET(get_Categories, ICategoryCollection*, fake::Categories(FData.Categories))
  FAKE_NOT_IMPLEMENTED(get_UnmappedResultCode, LONG*)
  FAKE_NOT_IMPLEMENTED(get_UninstallationSteps, IStringCollection**)
  FAKE_NOT_IMPLEMENTED(get_UninstallationNotes, BSTR*)

protected:
  bool Answers(REFIID aId) override {
    return FHasEntry2 || !IsEqualIID(aId, IID_IUpdateHistoryEntry2);
  }
  void* Chain(REFIID aId) override {
    return IsEqualIID(aId, IID_IUpdateHistoryEntry) ? static_cast<IUpdateHistoryEntry*>(this)
                                                    : nullptr;
  }

private:
  THistoryData FData;
  bool FHasEntry2;
};

class THistory : public TList<IUpdateHistoryEntryCollection, THistoryEntry> {
public:
  using TList::TList;
  HRESULT STDMETHODCALLTYPE get_Item(LONG aIndex, IUpdateHistoryEntry** aOut) override {
    if (aIndex < 0 || size_t(aIndex) >= FItems.size())
      return WU_E_INVALIDINDEX;
    *aOut = static_cast<IUpdateHistoryEntry2*>(FItems[aIndex].Get());
    (*aOut)->AddRef();
    return S_OK;
  }
};

// The entries a history query's criteria pick. The program asks only for an update's entries
// ("UpdateID = '<id>'"); other criteria pick every entry.
inline std::vector<THistoryData> Picked(std::vector<THistoryData> aHistory,
                                        const std::wstring& aCriteria) {
  static const std::wregex lOneUpdate(LR"(\s*UpdateID\s*=\s*'([^']*)'\s*)", std::regex::icase);
  std::wsmatch lMatch;
  if (!std::regex_match(aCriteria, lMatch, lOneUpdate))
    return aHistory;
  std::erase_if(aHistory, [&](const THistoryData& aEntry) { return aEntry.UpdateID != lMatch[1]; });
  return aHistory;
}

// The entries from an index, as the agent gives them: a range outside them fails, but none from
// the first is an empty list.
inline HRESULT GiveHistory(const std::vector<THistoryData>& aHistory, bool aHasEntry2, LONG aStart,
                           LONG aCount, IUpdateHistoryEntryCollection** aOut) {
  if (aStart < 0 || aCount <= 0 || (aStart > 0 && size_t(aStart) >= aHistory.size()))
    return WU_E_INVALIDINDEX;
  std::vector<TComPtr<THistoryEntry>> lEntries;
  for (size_t lIndex = aStart; lIndex < aHistory.size() && lEntries.size() < size_t(aCount);
       ++lIndex)
    lEntries.push_back(Make<THistoryEntry>(aHistory[lIndex], aHasEntry2));
  return Give(aOut, Make<THistory>(std::move(lEntries)));
}

class TService : public TObject<IUpdateService2> {
public:
  explicit TService(TServiceData aData) : FData(std::move(aData)) {}
  FAKE_GET(get_Name, BSTR, FData.Name)
  FAKE_GET(get_ServiceID, BSTR, FData.ServiceID)
  FAKE_GET(get_SetupPrefix, BSTR, FData.SetupPrefix)
  FAKE_GET(get_IsDefaultAUService, VARIANT_BOOL, FData.IsDefaultAUService)
  FAKE_GET(get_IsManaged, VARIANT_BOOL, false)
  FAKE_GET(get_IsScanPackageService, VARIANT_BOOL, FData.IsScanPackageService)
  FAKE_NOT_IMPLEMENTED(get_ContentValidationCert, VARIANT*)
  FAKE_NOT_IMPLEMENTED(get_ExpirationDate, DATE*)
  FAKE_NOT_IMPLEMENTED(get_IsRegisteredWithAU, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(get_IssueDate, DATE*)
  FAKE_NOT_IMPLEMENTED(get_OffersWindowsUpdates, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(get_RedirectUrls, IStringCollection**)
  FAKE_NOT_IMPLEMENTED(get_CanRegisterWithAU, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(get_ServiceUrl, BSTR*)

protected:
  void* Chain(REFIID aId) override {
    return IsEqualIID(aId, IID_IUpdateService) ? static_cast<IUpdateService*>(this) : nullptr;
  }

private:
  TServiceData FData;
};

class TServices : public TList<IUpdateServiceCollection, TService> {
public:
  using TList::TList;
  HRESULT STDMETHODCALLTYPE get_Item(LONG aIndex, IUpdateService** aOut) override {
    if (aIndex < 0 || size_t(aIndex) >= FItems.size())
      return WU_E_INVALIDINDEX;
    *aOut = static_cast<IUpdateService2*>(FItems[aIndex].Get());
    (*aOut)->AddRef();
    return S_OK;
  }
};

class TServiceRegistration : public TObject<IUpdateServiceRegistration> {
public:
  explicit TServiceRegistration(std::wstring aServiceID) : FServiceID(std::move(aServiceID)) {}
  FAKE_GET(get_ServiceID, BSTR, FServiceID)
  FAKE_NOT_IMPLEMENTED(get_RegistrationState, UpdateServiceRegistrationState*)
  FAKE_NOT_IMPLEMENTED(get_IsPendingRegistrationWithAU, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(get_Service, IUpdateService2**)

private:
  std::wstring FServiceID;
};

class TServiceManager : public TObject<IUpdateServiceManager2> {
public:
  explicit TServiceManager(std::shared_ptr<TAgentState> aState) : FState(std::move(aState)) {}

  HRESULT STDMETHODCALLTYPE get_Services(IUpdateServiceCollection** aOut) override {
    std::vector<TComPtr<TService>> lServices;
    for (const auto& lService : FState->Services)
      lServices.push_back(Make<TService>(lService));
    return Give(aOut, Make<TServices>(std::move(lServices)));
  }
  HRESULT STDMETHODCALLTYPE AddService2(BSTR aServiceID, LONG aFlags, BSTR,
                                        IUpdateServiceRegistration** aOut) override {
    const std::wstring lID = aServiceID ? aServiceID : L"";
    FState->Services.push_back({L"Microsoft Update", lID, L"mu", (aFlags & 4) != 0, false});
    return Give(aOut, Make<TServiceRegistration>(lID));
  }
  HRESULT STDMETHODCALLTYPE RemoveService(BSTR aServiceID) override {
    auto& lServices = FState->Services;
    for (auto lService = lServices.begin(); lService != lServices.end(); ++lService)
      if (lService->ServiceID == aServiceID) {
        lServices.erase(lService);
        return S_OK;
      }
    return WU_E_DS_UNKNOWNSERVICE;
  }
  HRESULT STDMETHODCALLTYPE AddScanPackageService(BSTR aName, BSTR, LONG,
                                                  IUpdateService** aOut) override {
    TServiceData lService{aName, L"2a8ebc85-2b0a-4ac9-8d7f-bd8cda5f6c4b", L"", false, true};
    FState->Services.push_back(lService);
    auto lFake = Make<TService>(lService);
    *aOut = static_cast<IUpdateService2*>(lFake.Get());
    (*aOut)->AddRef();
    return S_OK;
  }
  FAKE_NOT_IMPLEMENTED(AddService, BSTR, BSTR, IUpdateService**)
  FAKE_NOT_IMPLEMENTED(RegisterServiceWithAU, BSTR)
  FAKE_NOT_IMPLEMENTED(UnregisterServiceWithAU, BSTR)
  FAKE_NOT_IMPLEMENTED(SetOption, BSTR, VARIANT)
  FAKE_NOT_IMPLEMENTED(get_ClientApplicationID, BSTR*)
  FAKE_NOT_IMPLEMENTED(put_ClientApplicationID, BSTR)
  FAKE_NOT_IMPLEMENTED(QueryServiceRegistration, BSTR, IUpdateServiceRegistration**)

protected:
  void* Chain(REFIID aId) override {
    return IsEqualIID(aId, IID_IUpdateServiceManager) ? static_cast<IUpdateServiceManager*>(this)
                                                      : nullptr;
  }

private:
  std::shared_ptr<TAgentState> FState;
};

} // namespace fake
