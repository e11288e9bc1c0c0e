#include "agent_session.h"

#include "agent_jobs.h"
#include "agent_search.h"
#include "agent_values.h"
#include "offline_catalogue.h"
#include "search_criteria.h"

#include <QUuid>

namespace sim {

namespace {

class TSimService : public IUpdateService2 {
public:
  explicit TSimService(QJsonObject aService) : FService(std::move(aService)) {}
  QString Name() override { return FService.value("name").toString(); }
  QString ServiceID() override { return FService.value("id").toString(); }
  QString SetupPrefix() override { return FService.value("setupPrefix").toString(); }
  bool IsDefaultAUService() override { return FService.value("isDefaultAUService").toBool(); }
  bool IsManaged() override { return FService.value("isManaged").toBool(); }
  bool IsScanPackageService() override { return FService.value("isScanPackageService").toBool(); }

private:
  QJsonObject FService;
};

using TSimServiceCollection = TSimList<IUpdateServiceCollection, IUpdateService>;

class TSimServiceRegistration : public IUpdateServiceRegistration {
public:
  explicit TSimServiceRegistration(QString aServiceId) : FServiceId(std::move(aServiceId)) {}
  QString ServiceID() override { return FServiceId; }

private:
  QString FServiceId;
};

class TSimServiceManager : public IUpdateServiceManager2 {
public:
  explicit TSimServiceManager(std::shared_ptr<TSessionContext> aContext)
      : FContext(std::move(aContext)) {}

  std::shared_ptr<IUpdateServiceCollection> Services() override {
    Store().CheckFault("IUpdateServiceManager.Services");
    QList<std::shared_ptr<IUpdateService>> lServices;
    for (const QJsonObject& lService : Store().Services() + FContext->ScanServices())
      lServices << MakeService(lService);
    return std::make_shared<TSimServiceCollection>(lServices);
  }

  // Only Microsoft Update can be registered here: the simulated world knows no other service.
  std::shared_ptr<IUpdateServiceRegistration> AddService2(const QString& aServiceID, int aFlags,
                                                          const QString&) override {
    Store().CheckFault("IUpdateServiceManager.AddService2");
    if (aServiceID.toLower() != MicrosoftUpdateServiceId)
      throw EOleSysError(WU_E_UNKNOWN_SERVICE);
    const bool lDefault = (aFlags & asfRegisterServiceWithAU) != 0;
    Store().Change([&] {
      if (lDefault)
        SetDefaultService(QString());
      Store().AddService(QJsonObject{{"id", MicrosoftUpdateServiceId},
                                     {"name", "Microsoft Update"},
                                     {"setupPrefix", "mu"},
                                     {"isDefaultAUService", lDefault},
                                     {"isManaged", false}});
    });
    return std::make_shared<TSimServiceRegistration>(MicrosoftUpdateServiceId);
  }

  void RemoveService(const QString& aServiceID) override {
    Store().CheckFault("IUpdateServiceManager.RemoveService");
    const QString lId = aServiceID.toLower();
    Store().Change([&] {
      bool lWasDefault = false, lFound = false;
      for (const QJsonObject& lService : Store().Services())
        if (lService.value("id").toString() == lId) {
          lFound = true;
          lWasDefault = lService.value("isDefaultAUService").toBool();
        }
      if (!lFound)
        throw EOleSysError(WU_E_UNKNOWN_SERVICE);
      Store().RemoveService(lId);
      if (lWasDefault)
        SetDefaultService(WindowsUpdateServiceId);
    });
  }

  std::shared_ptr<IUpdateService> AddScanPackageService(const QString& aServiceName,
                                                        const QString& aScanFileLocation,
                                                        int) override {
    Store().CheckFault("IUpdateServiceManager.AddScanPackageService");
    const QSet<QString> lUpdates = TOfflineCatalogue::Read(aScanFileLocation);
    const QJsonObject lService{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                               {"name", aServiceName},
                               {"setupPrefix", ""},
                               {"isDefaultAUService", false},
                               {"isManaged", false},
                               {"isScanPackageService", true}};
    FContext->AddScanService(lService, lUpdates);
    return MakeService(lService);
  }

private:
  TAgentStore& Store() { return FContext->Store(); }

  // Makes aServiceId (empty: none) the default service of automatic updates.
  void SetDefaultService(const QString& aServiceId) {
    for (QJsonObject lService : Store().Services()) {
      lService.insert("isDefaultAUService", lService.value("id").toString() == aServiceId);
      Store().AddService(lService);
    }
  }

  std::shared_ptr<TSessionContext> FContext;
};

class TSimHistoryEntry : public IUpdateHistoryEntry2 {
public:
  explicit TSimHistoryEntry(QJsonObject aEntry) : FEntry(std::move(aEntry)) {}
  UpdateOperation Operation() override {
    return UpdateOperation(OperationCodeOf(FEntry.value("operation")));
  }
  OperationResultCode ResultCode() override {
    return OperationResultCode(FEntry.value("resultCode").toInt());
  }
  HRESULT HResult() override { return HResultOf(FEntry.value("hresult")); }
  QDateTime Date() override {
    return QDateTime::fromString(FEntry.value("date").toString(), Qt::ISODate);
  }
  std::shared_ptr<IUpdateIdentity> UpdateIdentity() override {
    return std::make_shared<TSimIdentity>(FEntry.value("updateId").toString(),
                                          FEntry.value("revision").toInt());
  }
  QString Title() override { return FEntry.value("title").toString(); }
  QString Description() override { return FEntry.value("description").toString(); }
  QString SupportUrl() override { return FEntry.value("supportUrl").toString(); }
  QString ClientApplicationID() override { return FEntry.value("clientApplicationId").toString(); }
  ::ServerSelection ServerSelection() override {
    return ::ServerSelection(FEntry.value("serverSelection").toInt());
  }
  QString ServiceID() override { return FEntry.value("serviceId").toString(); }
  std::shared_ptr<ICategoryCollection> Categories() override {
    return MakeCategories(FEntry.value("categories").toArray());
  }

private:
  static int OperationCodeOf(const QJsonValue& aWord) {
    return aWord.toString() == "uninstallation" ? 2 : 1;
  }

  QJsonObject FEntry;
};

using TSimHistoryCollection = TSimList<IUpdateHistoryEntryCollection, IUpdateHistoryEntry>;

// The updates of a collection as this agent's own objects; a job can only work on those.
QList<std::shared_ptr<TSimUpdate>> OwnUpdates(const std::shared_ptr<IUpdateCollection>& aUpdates) {
  if (!aUpdates || aUpdates->Count() == 0)
    throw EOleSysError(WU_E_NO_UPDATE);
  QList<std::shared_ptr<TSimUpdate>> lUpdates;
  for (int i = 0; i < aUpdates->Count(); ++i) {
    std::shared_ptr<TSimUpdate> lUpdate = std::dynamic_pointer_cast<TSimUpdate>(aUpdates->Item(i));
    if (!lUpdate)
      throw EOleSysError(E_INVALIDARG);
    lUpdates << lUpdate;
  }
  return lUpdates;
}

class TSimDownloader : public IUpdateDownloader {
public:
  explicit TSimDownloader(std::shared_ptr<TSessionContext> aContext)
      : FContext(std::move(aContext)) {}
  std::shared_ptr<IUpdateCollection> Updates() override { return FUpdates; }
  void SetUpdates(const std::shared_ptr<IUpdateCollection>& aValue) override { FUpdates = aValue; }

  std::shared_ptr<IDownloadJob> BeginDownload(IDownloadProgressChangedCallback* aOnProgress,
                                              IDownloadCompletedCallback* aOnCompleted,
                                              const QVariant& aState) override {
    FContext->Store().CheckFault("IUpdateDownloader.BeginDownload");
    FContext->Store().CheckServiceEnabled();
    if (!aOnProgress || !aOnCompleted)
      throw EOleSysError(E_INVALIDARG);
    auto lJob = std::make_shared<TSimDownloadJob>(std::make_shared<TUpdateJobEngine>(
        jkDownload, OwnUpdates(FUpdates), FContext->StorePointer(), FContext->ClientApplicationId(),
        aState));
    lJob->Start(aOnProgress, aOnCompleted);
    return lJob;
  }

  std::shared_ptr<IDownloadResult> EndDownload(const std::shared_ptr<IDownloadJob>& aJob) override {
    FContext->Store().CheckFault("IUpdateDownloader.EndDownload");
    std::shared_ptr<TSimDownloadJob> lJob = std::dynamic_pointer_cast<TSimDownloadJob>(aJob);
    if (!lJob)
      throw EOleSysError(E_INVALIDARG);
    return MakeDownloadResult(lJob->Engine().Result());
  }

private:
  std::shared_ptr<TSessionContext> FContext;
  std::shared_ptr<IUpdateCollection> FUpdates;
};

template <class TInterface> class TSimInstallerOf : public TInterface {
public:
  explicit TSimInstallerOf(std::shared_ptr<TSessionContext> aContext)
      : FContext(std::move(aContext)) {}
  std::shared_ptr<IUpdateCollection> Updates() override { return FUpdates; }
  void SetUpdates(const std::shared_ptr<IUpdateCollection>& aValue) override { FUpdates = aValue; }
  bool RebootRequiredBeforeInstallation() override {
    Store().CheckFault("IUpdateInstaller.RebootRequiredBeforeInstallation");
    return Store().FactFlag("agent", "rebootRequiredBeforeInstallation");
  }
  std::shared_ptr<IInstallationJob> BeginInstall(IInstallationProgressChangedCallback* aOnProgress,
                                                 IInstallationCompletedCallback* aOnCompleted,
                                                 const QVariant& aState) override {
    Store().CheckFault("IUpdateInstaller.BeginInstall");
    return Begin(jkInstall, aOnProgress, aOnCompleted, aState);
  }
  std::shared_ptr<IInstallationResult>
  EndInstall(const std::shared_ptr<IInstallationJob>& aJob) override {
    Store().CheckFault("IUpdateInstaller.EndInstall");
    return End(jkInstall, aJob);
  }
  std::shared_ptr<IInstallationJob>
  BeginUninstall(IInstallationProgressChangedCallback* aOnProgress,
                 IInstallationCompletedCallback* aOnCompleted, const QVariant& aState) override {
    Store().CheckFault("IUpdateInstaller.BeginUninstall");
    return Begin(jkUninstall, aOnProgress, aOnCompleted, aState);
  }
  std::shared_ptr<IInstallationResult>
  EndUninstall(const std::shared_ptr<IInstallationJob>& aJob) override {
    Store().CheckFault("IUpdateInstaller.EndUninstall");
    return End(jkUninstall, aJob);
  }

protected:
  TAgentStore& Store() { return FContext->Store(); }

private:
  // One installation at a time, as the agent allows.
  std::shared_ptr<IInstallationJob> Begin(TJobKind aKind,
                                          IInstallationProgressChangedCallback* aOnProgress,
                                          IInstallationCompletedCallback* aOnCompleted,
                                          const QVariant& aState) {
    if (!aOnProgress || !aOnCompleted)
      throw EOleSysError(E_INVALIDARG);
    Store().CheckServiceEnabled();
    if (FRunning && !FRunning->IsCompleted())
      throw EOleSysError(WU_E_OPERATIONINPROGRESS);
    auto lJob = std::make_shared<TSimInstallationJob>(
        std::make_shared<TUpdateJobEngine>(aKind, OwnUpdates(FUpdates), FContext->StorePointer(),
                                           FContext->ClientApplicationId(), aState));
    lJob->Start(aOnProgress, aOnCompleted);
    FRunning = lJob;
    return lJob;
  }

  std::shared_ptr<IInstallationResult> End(TJobKind aKind,
                                           const std::shared_ptr<IInstallationJob>& aJob) {
    std::shared_ptr<TSimInstallationJob> lJob =
        std::dynamic_pointer_cast<TSimInstallationJob>(aJob);
    if (!lJob || lJob->Engine().Kind() != aKind)
      throw EOleSysError(E_INVALIDARG);
    return MakeInstallationResult(lJob->Engine().Result());
  }

  std::shared_ptr<TSessionContext> FContext;
  std::shared_ptr<IUpdateCollection> FUpdates;
  std::shared_ptr<IInstallationJob> FRunning;
};

using TSimInstaller = TSimInstallerOf<IUpdateInstaller2>;

// Windows 8 and later answer IUpdateInstaller4.
class TSimInstaller4 : public TSimInstallerOf<IUpdateInstaller4> {
public:
  using TSimInstallerOf::TSimInstallerOf;
  void Commit(int) override { Store().CheckFault("IUpdateInstaller.Commit"); }
};

class TSimSession : public IUpdateSession3 {
public:
  explicit TSimSession(std::shared_ptr<TAgentStore> aStore)
      : FContext(std::make_shared<TSessionContext>(std::move(aStore))) {}

  QString ClientApplicationID() override { return FContext->ClientApplicationId(); }
  void SetClientApplicationID(const QString& aValue) override {
    Store().CheckFault("IUpdateSession.ClientApplicationID");
    FContext->SetClientApplicationId(aValue);
  }
  std::shared_ptr<IUpdateSearcher3> CreateUpdateSearcher() override {
    Store().CheckFault("IUpdateSession.CreateUpdateSearcher");
    return MakeSearcher(FContext);
  }
  std::shared_ptr<IUpdateDownloader> CreateUpdateDownloader() override {
    Store().CheckFault("IUpdateSession.CreateUpdateDownloader");
    return std::make_shared<TSimDownloader>(FContext);
  }
  std::shared_ptr<IUpdateInstaller2> CreateUpdateInstaller() override {
    Store().CheckFault("IUpdateSession.CreateUpdateInstaller");
    const QJsonObject lOs = Store().Fact("os").toObject();
    if (lOs.value("major").toInt() * 100 + lOs.value("minor").toInt() >= 602)
      return std::make_shared<TSimInstaller4>(FContext);
    return std::make_shared<TSimInstaller>(FContext);
  }
  std::shared_ptr<IUpdateServiceManager2> CreateUpdateServiceManager() override {
    Store().CheckFault("IUpdateSession.CreateUpdateServiceManager");
    return std::make_shared<TSimServiceManager>(FContext);
  }
  std::shared_ptr<IUpdateHistoryEntryCollection>
  QueryHistory(const QString& aCriteria, int aStartIndex, int aCount) override {
    Store().CheckFault("IUpdateSession.QueryHistory");
    const TSearchCriteria lCriteria = TSearchCriteria::Parse(aCriteria);
    QList<QJsonObject> lMatching;
    for (const QJsonObject& lEntry : Store().History()) {
      TCriteriaSubject lSubject;
      lSubject.UpdateId = lEntry.value("updateId").toString();
      lSubject.RevisionNumber = lEntry.value("revision").toInt();
      if (lCriteria.Matches(lSubject))
        lMatching << lEntry;
    }
    return MakeHistory(lMatching.mid(aStartIndex, aCount));
  }

private:
  TAgentStore& Store() { return FContext->Store(); }

  std::shared_ptr<TSessionContext> FContext;
};

} // namespace

QString TSessionContext::ClientApplicationId() {
  std::lock_guard lLock(FMutex);
  return FClientApplicationId;
}

void TSessionContext::SetClientApplicationId(const QString& aId) {
  std::lock_guard lLock(FMutex);
  FClientApplicationId = aId;
}

void TSessionContext::AddScanService(const QJsonObject& aService, const QSet<QString>& aUpdateIds) {
  std::lock_guard lLock(FMutex);
  FScanServices << aService;
  FScanUpdates.insert(aService.value("id").toString(), aUpdateIds);
}

QList<QJsonObject> TSessionContext::ScanServices() {
  std::lock_guard lLock(FMutex);
  return FScanServices;
}

std::optional<QSet<QString>> TSessionContext::ScanServiceUpdates(const QString& aServiceId) {
  std::lock_guard lLock(FMutex);
  const auto lIt = FScanUpdates.constFind(aServiceId.toLower());
  if (lIt == FScanUpdates.constEnd())
    return std::nullopt;
  return *lIt;
}

std::shared_ptr<IUpdateSession3> MakeSession(std::shared_ptr<TAgentStore> aStore) {
  return std::make_shared<TSimSession>(std::move(aStore));
}

std::shared_ptr<IUpdateService2> MakeService(const QJsonObject& aService) {
  return std::make_shared<TSimService>(aService);
}

std::shared_ptr<IUpdateHistoryEntryCollection> MakeHistory(const QList<QJsonObject>& aEntries) {
  QList<std::shared_ptr<IUpdateHistoryEntry>> lEntries;
  for (const QJsonObject& lEntry : aEntries)
    lEntries << std::make_shared<TSimHistoryEntry>(lEntry);
  return std::make_shared<TSimHistoryCollection>(lEntries);
}

} // namespace sim
