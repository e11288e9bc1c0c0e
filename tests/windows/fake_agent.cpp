#include "fake_agent.h"

#include "fake_jobs.h"

namespace fake {

namespace {

// IUpdateSession to IUpdateSession3; the first agents answer only IUpdateSession.
class TSession : public TObject<IUpdateSession3> {
public:
  explicit TSession(std::shared_ptr<TAgentState> aState) : FState(std::move(aState)) {}

  FAKE_GET(get_ClientApplicationID, BSTR, FState->ClientApplicationID)
  HRESULT STDMETHODCALLTYPE put_ClientApplicationID(BSTR aValue) override {
    FState->ClientApplicationID = aValue ? aValue : L"";
    return S_OK;
  }
  FAKE_GET(CreateUpdateSearcher, IUpdateSearcher*, Make<TSearcher>(FState))
  FAKE_GET(CreateUpdateDownloader, IUpdateDownloader*, Make<TDownloader>(FState))
  HRESULT STDMETHODCALLTYPE CreateUpdateInstaller(IUpdateInstaller** aOut) override {
    auto lInstaller = Make<TInstaller>(FState);
    *aOut = static_cast<IUpdateInstaller4*>(lInstaller.Get());
    (*aOut)->AddRef();
    return S_OK;
  }
  FAKE_NOT_IMPLEMENTED(get_ReadOnly, VARIANT_BOOL*)
  FAKE_NOT_IMPLEMENTED(get_WebProxy, IWebProxy**)
  FAKE_NOT_IMPLEMENTED(put_WebProxy, IWebProxy*)
  FAKE_NOT_IMPLEMENTED(get_UserLocale, LCID*)
  FAKE_NOT_IMPLEMENTED(put_UserLocale, LCID)
  HRESULT STDMETHODCALLTYPE CreateUpdateServiceManager(IUpdateServiceManager2** aOut) override {
    return Give(aOut, Make<TServiceManager>(FState));
  }
  HRESULT STDMETHODCALLTYPE QueryHistory(BSTR aCriteria, LONG aStart, LONG aCount,
                                         IUpdateHistoryEntryCollection** aOut) override {
    return GiveHistory(Picked(FState->HistoryNow(), aCriteria ? aCriteria : L""),
                       FState->HasHistoryEntry2, aStart, aCount, aOut);
  }

protected:
  bool Answers(REFIID aId) override {
    return FState->HasSession3 ||
           !(IsEqualIID(aId, IID_IUpdateSession2) || IsEqualIID(aId, IID_IUpdateSession3));
  }
  void* Chain(REFIID aId) override {
    if (IsEqualIID(aId, IID_IUpdateSession))
      return static_cast<IUpdateSession*>(this);
    if (IsEqualIID(aId, IID_IUpdateSession2))
      return static_cast<IUpdateSession2*>(this);
    return nullptr;
  }

private:
  std::shared_ptr<TAgentState> FState;
};

class TAutomaticUpdates : public TObject<IAutomaticUpdates> {
public:
  explicit TAutomaticUpdates(std::shared_ptr<TAgentState> aState) : FState(std::move(aState)) {}
  FAKE_GET(get_ServiceEnabled, VARIANT_BOOL, FState->ServiceEnabled)
  HRESULT STDMETHODCALLTYPE EnableService() override {
    FState->ServiceEnabled = true;
    return S_OK;
  }
  FAKE_NOT_IMPLEMENTED(DetectNow)
  FAKE_NOT_IMPLEMENTED(Pause)
  FAKE_NOT_IMPLEMENTED(Resume)
  FAKE_NOT_IMPLEMENTED(ShowSettingsDialog)
  FAKE_NOT_IMPLEMENTED(get_Settings, IAutomaticUpdatesSettings**)

private:
  std::shared_ptr<TAgentState> FState;
};

class TSystemInformation : public TObject<ISystemInformation> {
public:
  explicit TSystemInformation(std::shared_ptr<TAgentState> aState) : FState(std::move(aState)) {}
  FAKE_GET(get_RebootRequired, VARIANT_BOOL, FState->RebootRequired.load())
  FAKE_NOT_IMPLEMENTED(get_OemHardwareSupportLink, BSTR*)

private:
  std::shared_ptr<TAgentState> FState;
};

// The versions as the agent gives them: numbers as LONG, the product version as a text.
class TAgentInfo : public TObject<IWindowsUpdateAgentInfo> {
public:
  HRESULT STDMETHODCALLTYPE GetInfo(VARIANT aName, VARIANT* aOut) override {
    if (aName.vt != VT_BSTR)
      return E_INVALIDARG;
    const std::wstring lName = aName.bstrVal;
    VariantInit(aOut);
    if (lName == L"ApiMajorVersion" || lName == L"ApiMinorVersion") {
      aOut->vt = VT_I4;
      aOut->lVal = lName == L"ApiMajorVersion" ? 8 : 0;
    } else if (lName == L"ProductVersionString") {
      aOut->vt = VT_BSTR;
      aOut->bstrVal = SysAllocString(L"7.6.7600.320");
    } else
      return E_INVALIDARG;
    return S_OK;
  }
};

template <class TFake, class TInterface = TFake>
std::function<IUnknown*()> Maker(std::shared_ptr<TAgentState> aState) {
  return [aState]() -> IUnknown* {
    auto lFake = Make<TFake>(aState);
    IUnknown* lObject = static_cast<TInterface*>(lFake.Get());
    lObject->AddRef();
    return lObject;
  };
}

} // namespace

THistoryData HistoryEntry(const TUpdateData& aUpdate, UpdateOperation aOperation,
                          OperationResultCode aResultCode, HRESULT aHResult, DATE aDate,
                          const std::wstring& aClientApplicationID) {
  return {aOperation,    aResultCode,          aHResult,
          aDate,         aUpdate.UpdateID,     aUpdate.RevisionNumber,
          aUpdate.Title, aClientApplicationID, aUpdate.Categories};
}

HRESULT TAgentState::FailureOf(TOperation aOperation) const {
  const auto lFailure = Failures.find(aOperation);
  return lFailure == Failures.end() ? S_OK : lFailure->second;
}

void TAgentState::Change(const std::function<void()>& aChange) {
  std::lock_guard lLock(Mutex);
  aChange();
  if (Changed)
    Changed(*this);
}

std::vector<THistoryData> TAgentState::HistoryNow() {
  std::lock_guard lLock(Mutex);
  return History;
}

std::vector<TClass> Classes(std::shared_ptr<TAgentState> aState) {
  return {{CLSID_UpdateSession, Maker<TSession, IUpdateSession3>(aState)},
          {CLSID_AutomaticUpdates, Maker<TAutomaticUpdates, IAutomaticUpdates>(aState)},
          {CLSID_SystemInformation, Maker<TSystemInformation, ISystemInformation>(aState)},
          {CLSID_WindowsUpdateAgentInfo, [] { return static_cast<IUnknown*>(new TAgentInfo); }},
          {CLSID_UpdateCollection, [] { return static_cast<IUnknown*>(new TUpdateCollection); }}};
}

TAgent::TAgent() {
  for (auto& lClass : Classes(FState))
    FRegistrations.push_back(std::make_unique<TRegistration>(lClass.Id, std::move(lClass.Make)));
}

TAgent::~TAgent() {
  FRegistrations.clear();
}

void TAgent::Release() {
  FState->HoldJobs = false;
}

} // namespace fake
