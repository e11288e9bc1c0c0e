#include "engine/agent_facade.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

const QString TWindowsUpdate::MicrosoftUpdateServiceID =
    QStringLiteral("7971f918-a847-4430-9279-4a52d1efe18d");
const QString TWindowsUpdate::ManagedServerServiceID =
    QStringLiteral("3da21691-e39d-4da6-8a4b-b43877bcb1b7");
const QString TWindowsUpdate::SearchCriteria = QStringLiteral(
    "(IsInstalled = 0 and IsHidden = 0) or (IsInstalled = 1 and IsHidden = 0) or (IsHidden = 1) or "
    "(DeploymentAction = *)");

namespace {

constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
const QString NoServiceID = QStringLiteral("00000000-0000-0000-0000-000000000000");
const QString OfflineServiceName = QStringLiteral("Offline Sync Service");

// The facade result code of whatever aWork throws: its HRESULT, or 1 without one.
int Guarded(const std::function<void()>& aWork) {
  try {
    aWork();
    return 0;
  } catch (const EOleSysError& lError) {
    return lError.ErrorCode();
  } catch (const std::exception&) {
    return 1;
  }
}

// The five callback objects. The facade owns them and destroys them itself; the agent only
// borrows them. Each reads the job's state, as the agent expects, and posts its step to the
// facade's thread; the agent gets success whatever happens. A state it fails to give changes
// nothing but is told first. A step that arrives after the facade is gone finds nobody.
template <class TInterface, class TJob, class TArgs> class TCallback : public TInterface {
public:
  using TStep = void (TWindowsUpdate::*)(const std::shared_ptr<TJob>&);

  TCallback(TWindowsUpdate* aFacade, TStep aStep) : FFacade(aFacade), FStep(aStep) {}

  HRESULT Invoke(const std::shared_ptr<TJob>& aJob, const std::shared_ptr<TArgs>&) override {
    const int lStateCode = Guarded([&] { aJob->AsyncState(); });
    const auto lRun = [lFacade = FFacade, lStep = FStep, aJob, lStateCode] {
      if (!lFacade)
        return;
      if (lStateCode != 0)
        emit lFacade->CallbackFailed(lStateCode);
      (lFacade.data()->*lStep)(aJob);
    };
    if (QCoreApplication* lApplication = QCoreApplication::instance())
      QMetaObject::invokeMethod(lApplication, lRun, Qt::QueuedConnection);
    else
      lRun();
    return 0;
  }

private:
  const QPointer<TWindowsUpdate> FFacade;
  const TStep FStep;
};

using TSearchCompletedCallback =
    TCallback<ISearchCompletedCallback, ISearchJob, ISearchCompletedCallbackArgs>;
using TDownloadProgressChangedCallback =
    TCallback<IDownloadProgressChangedCallback, IDownloadJob, IDownloadProgressChangedCallbackArgs>;
using TDownloadCompletedCallback =
    TCallback<IDownloadCompletedCallback, IDownloadJob, IDownloadCompletedCallbackArgs>;
using TInstallationProgressChangedCallback =
    TCallback<IInstallationProgressChangedCallback, IInstallationJob,
              IInstallationProgressChangedCallbackArgs>;
using TInstallationCompletedCallback =
    TCallback<IInstallationCompletedCallback, IInstallationJob, IInstallationCompletedCallbackArgs>;

template <class TInterface>
std::shared_ptr<TInterface> Query(const std::shared_ptr<IAgentObject>& aObject) {
  std::shared_ptr<TInterface> lInterface = QueryInterface<TInterface>(aObject);
  if (!lInterface)
    throw EOleSysError(E_NOINTERFACE);
  return lInterface;
}

template <class TInterface> std::shared_ptr<TInterface> CreateByClass(const QString& aClassName) {
  return Query<TInterface>(Platform().CreateObject(aClassName));
}

// A result is read only when its job has completed.
template <class TJob, class TResult>
std::shared_ptr<TResult> CompletedResult(bool aInitialized, const std::shared_ptr<TJob>& aJob,
                                         const std::shared_ptr<TResult>& aResult) {
  if (!aInitialized || !aJob || !aResult || !aJob->IsCompleted())
    return nullptr;
  return aResult;
}

} // namespace

struct TWindowsUpdate::TState {
  bool Initialized = false;
  std::shared_ptr<IUpdateSession3> Session;
  std::shared_ptr<IUpdateSearcher3> Searcher;
  std::shared_ptr<IUpdateDownloader> Downloader;
  std::shared_ptr<IUpdateInstaller2> Installer;
  std::shared_ptr<IAutomaticUpdates2> AutomaticUpdates;
  std::shared_ptr<ISystemInformation> SystemInformation;
  std::shared_ptr<IUpdateServiceManager2> ServiceManager;
  std::shared_ptr<IWindowsUpdateAgentInfo> AgentInformation;
  std::unique_ptr<TSearchCompletedCallback> SearchCompleted;
  std::unique_ptr<TDownloadProgressChangedCallback> DownloadProgressChanged;
  std::unique_ptr<TDownloadCompletedCallback> DownloadCompleted;
  std::unique_ptr<TInstallationProgressChangedCallback> InstallationProgressChanged;
  std::unique_ptr<TInstallationCompletedCallback> InstallationCompleted;
  std::shared_ptr<ISearchJob> SearchJob;
  std::shared_ptr<ISearchResult> SearchResult;
  // The place of each update id in SearchResult, first occurrence only; made on first use.
  QHash<QString, int> UpdateIndex;
  std::shared_ptr<IUpdateService2> OfflineService;
  std::shared_ptr<IUpdateHistoryEntryCollection> HistoryCache;
  std::shared_ptr<IDownloadJob> DownloadJob;
  std::shared_ptr<IDownloadResult> DownloadResult;
  std::shared_ptr<IInstallationJob> InstallationJob;
  std::shared_ptr<IInstallationResult> InstallationResult;
  TInstallationOperation Operation = ioInstallation;
  // Between a job's start and the step that reports its end.
  bool SearchRunning = false;
  bool DownloadRunning = false;
  bool InstallationRunning = false;
};

TWindowsUpdate::TWindowsUpdate(QObject* aParent)
    : QObject(aParent), F(std::make_unique<TState>()) {}

TWindowsUpdate::~TWindowsUpdate() {
  Release();
}

// Walks the registered services from the first and gives the first that aMatch accepts.
std::shared_ptr<IUpdateService2>
TWindowsUpdate::FirstService(const std::function<bool(IUpdateService2&)>& aMatch) {
  const std::shared_ptr<IUpdateServiceCollection> lServices = F->ServiceManager->Services();
  for (int i = 0; i < lServices->Count(); ++i) {
    std::shared_ptr<IUpdateService2> lService = lServices->Item(i);
    if (aMatch(*lService))
      return lService;
  }
  return nullptr;
}

void TWindowsUpdate::DestroyCallbacks() {
  F->SearchCompleted.reset();
  F->DownloadProgressChanged.reset();
  F->DownloadCompleted.reset();
  F->InstallationProgressChanged.reset();
  F->InstallationCompleted.reset();
}

void TWindowsUpdate::ChooseServiceAndServer() {
  if (IsOffline) {
    F->OfflineService =
        F->ServiceManager->AddScanPackageService(OfflineServiceName, OfflineCataloguePath, 0);
    F->Searcher->SetServiceID(F->OfflineService->ServiceID());
    F->Searcher->SetServerSelection(ssOthers);
    return;
  }
  std::shared_ptr<IUpdateService2> lService = FindService(SelectedServiceID);
  if (!lService)
    lService = GetDefaultService();
  if (!lService) {
    F->Searcher->SetServiceID(NoServiceID);
    F->Searcher->SetServerSelection(ssDefault);
    return;
  }
  F->Searcher->SetServiceID(lService->ServiceID());
  if (lService->SetupPrefix() == QLatin1String("wu"))
    F->Searcher->SetServerSelection(ssWindowsUpdate);
  else if (lService->ServiceID() == ManagedServerServiceID)
    F->Searcher->SetServerSelection(ssManagedServer);
  else
    F->Searcher->SetServerSelection(ssOthers);
}

// The steps of the callbacks, on the facade's thread.
void TWindowsUpdate::SearchCompletedStep(const std::shared_ptr<ISearchJob>& aJob) {
  F->SearchRunning = false;
  const int lCode = Guarded([this] {
    F->SearchResult = F->Searcher->EndSearch(F->SearchJob);
    F->UpdateIndex.clear();
  });
  emit SearchCompleted(aJob, lCode);
}

void TWindowsUpdate::DownloadProgressStep(const std::shared_ptr<IDownloadJob>& aJob) {
  emit DownloadProgressChanged(aJob);
}

void TWindowsUpdate::DownloadCompletedStep(const std::shared_ptr<IDownloadJob>& aJob) {
  F->DownloadRunning = false;
  const int lCode =
      Guarded([this] { F->DownloadResult = F->Downloader->EndDownload(F->DownloadJob); });
  emit DownloadCompleted(aJob, lCode);
}

void TWindowsUpdate::InstallationProgressStep(const std::shared_ptr<IInstallationJob>& aJob) {
  emit InstallationProgressChanged(aJob, F->Operation);
}

void TWindowsUpdate::InstallationCompletedStep(const std::shared_ptr<IInstallationJob>& aJob) {
  F->InstallationRunning = false;
  const int lCode = Guarded([this] {
    F->InstallationResult = F->Operation == ioInstallation
                                ? F->Installer->EndInstall(F->InstallationJob)
                                : F->Installer->EndUninstall(F->InstallationJob);
  });
  emit InstallationCompleted(aJob, lCode, F->Operation);
}

// ---- Session and service state ------------------------------------------------------------------

quint32 TWindowsUpdate::GetVersionWUA() {
  const std::optional<quint64> lVersion = Platform().FileVersion(QStringLiteral("wuapi.dll"));
  return lVersion ? quint32(*lVersion >> 32) : 0xFFFFFFFF;
}

int TWindowsUpdate::InitializeAPI(const QString& aClientApplicationID) {
  if (F->Initialized)
    return 0;
  const int lCode = Guarded([&] {
    F->Session = CreateByClass<IUpdateSession3>(AgentClass::UpdateSession);
    F->Session->SetClientApplicationID(aClientApplicationID);
    F->Searcher = F->Session->CreateUpdateSearcher();
    F->Downloader = F->Session->CreateUpdateDownloader();
    F->Installer = F->Session->CreateUpdateInstaller();
    F->AutomaticUpdates = CreateByClass<IAutomaticUpdates2>(AgentClass::AutoUpdate);
    F->SystemInformation = CreateByClass<ISystemInformation>(AgentClass::SystemInfo);
    F->ServiceManager = F->Session->CreateUpdateServiceManager();
    F->AgentInformation = CreateByClass<IWindowsUpdateAgentInfo>(AgentClass::AgentInfo);
    F->SearchCompleted =
        std::make_unique<TSearchCompletedCallback>(this, &TWindowsUpdate::SearchCompletedStep);
    F->DownloadProgressChanged = std::make_unique<TDownloadProgressChangedCallback>(
        this, &TWindowsUpdate::DownloadProgressStep);
    F->DownloadCompleted =
        std::make_unique<TDownloadCompletedCallback>(this, &TWindowsUpdate::DownloadCompletedStep);
    F->InstallationProgressChanged = std::make_unique<TInstallationProgressChangedCallback>(
        this, &TWindowsUpdate::InstallationProgressStep);
    F->InstallationCompleted = std::make_unique<TInstallationCompletedCallback>(
        this, &TWindowsUpdate::InstallationCompletedStep);
  });
  if (lCode != 0) {
    DestroyCallbacks();
    return lCode;
  }
  F->Initialized = F->Session && F->Searcher && F->Downloader && F->Installer &&
                   F->AutomaticUpdates && F->SystemInformation && F->ServiceManager &&
                   F->AgentInformation;
  return F->Initialized ? 0 : 1;
}

int TWindowsUpdate::GetVersionAPI(QString& aVersion) {
  if (!F->Initialized)
    return 1;
  aVersion.clear();
  return Guarded([&] {
    const int lMajor = F->AgentInformation->GetInfo(QStringLiteral("ApiMajorVersion")).toInt();
    const int lMinor = F->AgentInformation->GetInfo(QStringLiteral("ApiMinorVersion")).toInt();
    const QString lProduct =
        F->AgentInformation->GetInfo(QStringLiteral("ProductVersionString")).toString();
    aVersion = QStringLiteral("%1.%2 (%3)").arg(lMajor).arg(lMinor).arg(lProduct);
  });
}

int TWindowsUpdate::GetWindowsUpdateServiceEnabled(bool& aEnabled) {
  if (!F->Initialized)
    return 1;
  return Guarded([&] { aEnabled = F->AutomaticUpdates->ServiceEnabled(); });
}

bool TWindowsUpdate::IsWindowsUpdateServiceEnabled() {
  bool lEnabled = false;
  GetWindowsUpdateServiceEnabled(lEnabled);
  return lEnabled;
}

int TWindowsUpdate::EnableWindowsUpdateService() {
  if (!F->Initialized)
    return 1;
  return Guarded([this] { F->AutomaticUpdates->EnableService(); });
}

std::shared_ptr<IUpdateServiceCollection> TWindowsUpdate::GetServices() {
  return F->Initialized ? F->ServiceManager->Services() : nullptr;
}

std::shared_ptr<IUpdateService2> TWindowsUpdate::FindService(const QString& aServiceID) {
  if (!F->Initialized)
    return nullptr;
  try {
    return FirstService(
        [&](IUpdateService2& aService) { return aService.ServiceID() == aServiceID; });
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<IUpdateService2> TWindowsUpdate::GetDefaultService() {
  if (!F->Initialized)
    return nullptr;
  return FirstService([](IUpdateService2& aService) { return aService.IsDefaultAUService(); });
}

bool TWindowsUpdate::IsMicrosoftUpdateEnabled() {
  return FindService(MicrosoftUpdateServiceID) != nullptr;
}

int TWindowsUpdate::SetMicrosoftUpdateEnabled(bool aEnabled) {
  if (!F->Initialized)
    return 1;
  constexpr int lFlags =
      asfAllowPendingRegistration | asfAllowOnlineRegistration | asfRegisterServiceWithAU;
  return Guarded([&] {
    if (aEnabled)
      F->ServiceManager->AddService2(MicrosoftUpdateServiceID, lFlags, QString());
    else
      F->ServiceManager->RemoveService(MicrosoftUpdateServiceID);
  });
}

bool TWindowsUpdate::IsRebootRequired() {
  if (!F->Initialized)
    return false;
  return F->Installer->RebootRequiredBeforeInstallation() || F->SystemInformation->RebootRequired();
}

int TWindowsUpdate::Commit() {
  if (!F->Initialized || Platform().OsVersion().Major < 10)
    return 0;
  return Guarded([this] { Query<IUpdateInstaller4>(F->Installer)->Commit(0); });
}

// ---- Search and collections ---------------------------------------------------------------------

int TWindowsUpdate::SearchUpdates() {
  if (!F->Initialized)
    return 1;
  return Guarded([this] {
    F->Searcher->SetIncludePotentiallySupersededUpdates(IncludeSuperseded);
    ChooseServiceAndServer();
    if (F->SearchJob)
      F->SearchJob->CleanUp();
    F->SearchJob =
        F->Searcher->BeginSearch(SearchCriteria, F->SearchCompleted.get(), QVariant(int(0)));
    F->SearchRunning = true;
  });
}

std::shared_ptr<ISearchResult> TWindowsUpdate::GetSearchResult() {
  return CompletedResult(F->Initialized, F->SearchJob, F->SearchResult);
}

std::shared_ptr<IUpdateCollection>
TWindowsUpdate::GetUpdateCollection(TUpdateCollectionType aUpdateCollectionType) {
  if (!F->Initialized || !F->SearchResult)
    return nullptr;
  const std::shared_ptr<IUpdateCollection> lUpdates = F->SearchResult->Updates();
  if (!lUpdates)
    return nullptr;
  std::shared_ptr<IUpdateCollection> lCollection =
      CreateByClass<IUpdateCollection>(AgentClass::UpdateColl);
  for (int i = 0; i < lUpdates->Count(); ++i) {
    const std::shared_ptr<IUpdate> lUpdate = lUpdates->Item(i);
    if (GetUpdateCollectionType(lUpdate) == aUpdateCollectionType)
      lCollection->Add(lUpdate);
  }
  return lCollection;
}

TUpdateCollectionType
TWindowsUpdate::GetUpdateCollectionType(const std::shared_ptr<IUpdate>& aUpdate) {
  if (aUpdate->IsHidden())
    return uctHidden;
  return aUpdate->IsInstalled() ? uctInstalled : uctWindowsUpdate;
}

// Rows look updates up by id one after another, so the ids are indexed once per result; the
// answer is the first update with exactly that id, as a walk from the first would give.
std::shared_ptr<IUpdate5> TWindowsUpdate::GetUpdate(const QString& aID) {
  if (!F->Initialized || !F->SearchResult)
    return nullptr;
  const std::shared_ptr<IUpdateCollection> lUpdates = F->SearchResult->Updates();
  if (!lUpdates)
    return nullptr;
  if (F->UpdateIndex.isEmpty()) {
    QHash<QString, int> lIndex; // an agent failure half-way leaves no half-made index
    for (int i = lUpdates->Count() - 1; i >= 0; --i)
      lIndex.insert(lUpdates->Item(i)->Identity()->UpdateID(), i);
    F->UpdateIndex = std::move(lIndex);
  }
  const auto lIt = F->UpdateIndex.constFind(aID);
  return lIt == F->UpdateIndex.constEnd() ? nullptr : lUpdates->Item(*lIt);
}

std::shared_ptr<IUpdateHistoryEntryCollection> TWindowsUpdate::GetHistory(int* aFailure) {
  if (!F->Initialized)
    return nullptr;
  std::shared_ptr<IUpdateHistoryEntryCollection> lHistory;
  const int lCode = Guarded([&] {
    const int lTotal = F->Searcher->GetTotalHistoryCount();
    if (!F->HistoryCache || F->HistoryCache->Count() != lTotal)
      F->HistoryCache = F->Searcher->QueryHistory(0, lTotal);
    lHistory = F->HistoryCache;
  });
  if (aFailure)
    *aFailure = lCode;
  return lHistory;
}

std::shared_ptr<IUpdateCollection> TWindowsUpdate::CreateUpdateCollection() {
  return CreateByClass<IUpdateCollection>(AgentClass::UpdateColl);
}

int TWindowsUpdate::GetHistoryCount(int* aFailure) {
  if (!F->Initialized)
    return 0;
  int lCount = 0;
  const int lCode = Guarded([&] {
    const int lTotal = F->Searcher->GetTotalHistoryCount();
    const std::shared_ptr<IUpdateHistoryEntryCollection> lWithoutId =
        F->Session->QueryHistory(QStringLiteral("UpdateID = '%1'").arg(NoServiceID), 0, lTotal);
    lCount = F->Searcher->GetTotalHistoryCount() - lWithoutId->Count();
  });
  if (lCode == 0)
    return lCount;
  if (aFailure)
    *aFailure = lCode;
  return Guarded([&] { lCount = F->Searcher->GetTotalHistoryCount(); }) == 0 ? lCount : 0;
}

// ---- Download and installation jobs -------------------------------------------------------------

int TWindowsUpdate::DownloadUpdates(const std::shared_ptr<IUpdateCollection>& aUpdateCollection) {
  if (!F->Initialized)
    return 1;
  return Guarded([&] {
    if (F->DownloadJob)
      F->DownloadJob->CleanUp();
    F->Downloader->SetUpdates(aUpdateCollection);
    F->DownloadJob = F->Downloader->BeginDownload(F->DownloadProgressChanged.get(),
                                                  F->DownloadCompleted.get(), QVariant(int(0)));
    F->DownloadRunning = true;
  });
}

int TWindowsUpdate::InstallationUpdates(const std::shared_ptr<IUpdateCollection>& aUpdateCollection,
                                        TInstallationOperation aInstallationOperation) {
  if (!F->Initialized)
    return 1;
  return Guarded([&] {
    if (F->InstallationJob)
      F->InstallationJob->CleanUp();
    F->Installer->SetUpdates(aUpdateCollection);
    F->Operation = aInstallationOperation;
    IInstallationProgressChangedCallback* lProgress = F->InstallationProgressChanged.get();
    IInstallationCompletedCallback* lCompleted = F->InstallationCompleted.get();
    F->InstallationJob =
        aInstallationOperation == ioInstallation
            ? F->Installer->BeginInstall(lProgress, lCompleted, QVariant(int(0)))
            : F->Installer->BeginUninstall(lProgress, lCompleted, QVariant(int(0)));
    F->InstallationRunning = true;
  });
}

int TWindowsUpdate::UninstallationUpdates(
    const std::shared_ptr<IUpdateCollection>& aUpdateCollection) {
  return InstallationUpdates(aUpdateCollection, ioUninstallation);
}

// Each running job is asked on its own, so that one refusal doesn't keep the others running;
// the first refusal is answered.
int TWindowsUpdate::Abort() {
  if (!F->Initialized)
    return 1;
  int lResult = 0;
  const auto lAbort = [&lResult](bool aRunning, const auto& aJob) {
    if (!aRunning || !aJob)
      return;
    const int lCode = Guarded([&] { aJob->RequestAbort(); });
    if (lResult == 0)
      lResult = lCode;
  };
  lAbort(F->SearchRunning, F->SearchJob);
  lAbort(F->DownloadRunning, F->DownloadJob);
  lAbort(F->InstallationRunning, F->InstallationJob);
  return lResult;
}

bool TWindowsUpdate::IsJobRunning() const {
  return F->SearchRunning || F->DownloadRunning || F->InstallationRunning;
}

std::shared_ptr<IDownloadResult> TWindowsUpdate::GetDownloadResult() {
  return CompletedResult(F->Initialized, F->DownloadJob, F->DownloadResult);
}

std::shared_ptr<IInstallationResult> TWindowsUpdate::GetInstallationResult() {
  return CompletedResult(F->Initialized, F->InstallationJob, F->InstallationResult);
}

void TWindowsUpdate::Release() {
  const auto lCleanUp = [](const auto& aJob) {
    if (aJob)
      Guarded([&] { aJob->CleanUp(); });
  };
  lCleanUp(F->SearchJob);
  F->SearchCompleted.reset();
  lCleanUp(F->DownloadJob);
  F->DownloadProgressChanged.reset();
  F->DownloadCompleted.reset();
  lCleanUp(F->InstallationJob);
  F->InstallationProgressChanged.reset();
  F->InstallationCompleted.reset();
  F = std::make_unique<TState>();
}
