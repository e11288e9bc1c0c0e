/*
 * Simulates the update agent's session and the objects it hands out: service manager, searcher,
 * downloader, installer and history entries, all sharing one TSessionContext. The context carries
 * the agent store plus per-session state, namely the client application id and the scan package
 * services added through this session, guarded by one mutex. The downloader and installers keep a
 * collection set by the caller and, at each Begin call, copy its updates into a job engine; the
 * matching End call takes that job back and returns the engine's result. Registered services are
 * changed in the store inside Change calls, while scan package services live in the context only.
 */
#include "agent_session.h"

#include "agent_jobs.h"
#include "agent_search.h"
#include "agent_values.h"
#include "offline_catalogue.h"
#include "search_criteria.h"
#include "update_codes.h"

#include <QUuid>

namespace sim {

namespace {

// A read-only view of one service's JSON object. Every property reads its member afresh, so a
// missing member yields an empty string or false.
class TSimService : public IUpdateService2, public TAgentObject {
public:
  TSimService(TFaults aFaults, QJsonObject aService)
      : TAgentObject(std::move(aFaults), "IUpdateService"), FService(std::move(aService)) {}
  QString Name() override { return Field("Name", "name").toString(); }
  QString ServiceID() override { return Field("ServiceID", "id").toString(); }
  QString SetupPrefix() override { return Field("SetupPrefix", "setupPrefix").toString(); }
  bool IsDefaultAUService() override {
    return Field("IsDefaultAUService", "isDefaultAUService").toBool();
  }
  bool IsManaged() override { return Field("IsManaged", "isManaged").toBool(); }
  bool IsScanPackageService() override {
    return Field("IsScanPackageService", "isScanPackageService").toBool();
  }

private:
  // Records the interface member being called through Enter, then returns the named JSON member.
  QJsonValue Field(const char* aMember, const char* aField) {
    Enter(aMember);
    return FService.value(aField);
  }

  QJsonObject FService;
};

using TSimServiceCollection =
    TSimList<IUpdateServiceCollection, IUpdateService, "IUpdateServiceCollection">;

class TSimServiceRegistration : public IUpdateServiceRegistration, public TAgentObject {
public:
  TSimServiceRegistration(TFaults aFaults, QString aServiceId)
      : TAgentObject(std::move(aFaults), "IUpdateServiceRegistration"),
        FServiceId(std::move(aServiceId)) {}
  QString ServiceID() override {
    Enter("ServiceID");
    return FServiceId;
  }

private:
  QString FServiceId;
};

class TSimServiceManager : public IUpdateServiceManager2, public TAgentObject {
public:
  explicit TSimServiceManager(std::shared_ptr<TSessionContext> aContext)
      : TAgentObject(aContext->Store().Faults(), "IUpdateServiceManager"),
        FContext(std::move(aContext)) {}

  std::shared_ptr<IUpdateServiceCollection> Services() override {
    Enter("Services");
    QList<std::shared_ptr<IUpdateService>> lServices;
    // Store services come first, then this session's scan package services; scan packages added
    // through another session are not listed.
    for (const QJsonObject& lService : Store().Services() + FContext->ScanServices())
      lServices << MakeService(Faults(), lService);
    return std::make_shared<TSimServiceCollection>(Faults(), lServices);
  }

  // Only Microsoft Update can be registered here: the simulated world knows no other service.
  std::shared_ptr<IUpdateServiceRegistration> AddService2(const QString& aServiceID, int aFlags,
                                                          const QString&) override {
    Enter("AddService2");
    Store().CheckLocalCaller();
    // The comparison ignores case, while the stored entry always uses the constant id.
    if (aServiceID.toLower() != MicrosoftUpdateServiceId)
      throw EOleSysError(WU_E_UNKNOWN_SERVICE);
    // Example: flags with asfRegisterServiceWithAU set make the new entry the default, and the
    // earlier defaults are cleared first inside the same Change call.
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
    return std::make_shared<TSimServiceRegistration>(Faults(), MicrosoftUpdateServiceId);
  }

  // Unlike AddService2, no local caller check is made here.
  void RemoveService(const QString& aServiceID) override {
    Enter("RemoveService");
    const QString lId = aServiceID.toLower();
    Store().Change([&] {
      bool lWasDefault = false, lFound = false;
      for (const QJsonObject& lService : Store().Services())
        if (lService.value("id").toString() == lId) {
          lFound = true;
          lWasDefault = lService.value("isDefaultAUService").toBool();
        }
      // Thrown inside the Change call before anything is removed.
      if (!lFound)
        throw EOleSysError(WU_E_DS_UNKNOWNSERVICE);
      Store().RemoveService(lId);
      // If the default was removed, Windows Update becomes the default so that a default remains.
      if (lWasDefault)
        SetDefaultService(WindowsUpdateServiceId);
    });
  }

  std::shared_ptr<IUpdateService> AddScanPackageService(const QString& aServiceName,
                                                        const QString& aScanFileLocation,
                                                        int) override {
    Enter("AddScanPackageService");
    // The scan file is read before the service object is built, so nothing is added to the context
    // unless Read returns.
    const QSet<QString> lUpdates = TOfflineCatalogue::Read(aScanFileLocation);
    // Every call gets a fresh random id, so adding the same file twice gives two distinct
    // services.
    const QJsonObject lService{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                               {"name", aServiceName},
                               {"setupPrefix", ""},
                               {"isDefaultAUService", false},
                               {"isManaged", false},
                               {"isScanPackageService", true}};
    // Kept in the session context only, which is where Services and the searcher's ssOthers scope
    // look for it.
    FContext->AddScanService(lService, lUpdates);
    return MakeService(Faults(), lService);
  }

private:
  TAgentStore& Store() { return FContext->Store(); }

  // Makes aServiceId (empty: none) the default service of automatic updates.
  void SetDefaultService(const QString& aServiceId) {
    // Each service is taken as a copy, given the new flag and written back through AddService. The
    // flag is true only where the id equals aServiceId.
    for (QJsonObject lService : Store().Services()) {
      lService.insert("isDefaultAUService", lService.value("id").toString() == aServiceId);
      Store().AddService(lService);
    }
  }

  std::shared_ptr<TSessionContext> FContext;
};

class TSimHistoryEntry : public IUpdateHistoryEntry2, public TAgentObject {
public:
  TSimHistoryEntry(TFaults aFaults, QJsonObject aEntry)
      : TAgentObject(std::move(aFaults), "IUpdateHistoryEntry"), FEntry(std::move(aEntry)) {}
  // The stored operation name is turned into its code by OperationCode.
  UpdateOperation Operation() override {
    return UpdateOperation(OperationCode(Field("Operation", "operation").toString()));
  }
  OperationResultCode ResultCode() override {
    return OperationResultCode(Field("ResultCode", "resultCode").toInt());
  }
  HRESULT HResult() override { return HResultOf(Field("HResult", "hresult")); }
  QDateTime Date() override {
    // Parsed as ISO text; a missing or malformed date gives an invalid QDateTime.
    return QDateTime::fromString(Field("Date", "date").toString(), Qt::ISODate);
  }
  std::shared_ptr<IUpdateIdentity> UpdateIdentity() override {
    // A single Enter covers both identity members read below.
    Enter("UpdateIdentity");
    return std::make_shared<TSimIdentity>(Faults(), FEntry.value("updateId").toString(),
                                          FEntry.value("revision").toInt());
  }
  QString Title() override { return Field("Title", "title").toString(); }
  QString Description() override { return Field("Description", "description").toString(); }
  QString SupportUrl() override { return Field("SupportUrl", "supportUrl").toString(); }
  QString ClientApplicationID() override {
    return Field("ClientApplicationID", "clientApplicationId").toString();
  }
  ::ServerSelection ServerSelection() override {
    return ::ServerSelection(Field("ServerSelection", "serverSelection").toInt());
  }
  QString ServiceID() override { return Field("ServiceID", "serviceId").toString(); }
  std::shared_ptr<ICategoryCollection> Categories() override {
    return MakeCategories(Faults(), Field("Categories", "categories").toArray());
  }

private:
  QJsonValue Field(const char* aMember, const char* aField) {
    Enter(aMember);
    return FEntry.value(aField);
  }

  QJsonObject FEntry;
};

using TSimHistoryCollection =
    TSimList<IUpdateHistoryEntryCollection, IUpdateHistoryEntry, "IUpdateHistoryEntryCollection">;

// The updates of a collection as this agent's own objects; a job can only work on those.
QList<std::shared_ptr<TSimUpdate>> OwnUpdates(const std::shared_ptr<IUpdateCollection>& aUpdates) {
  // A null collection passes this check and then fails as empty; a collection of another kind is
  // E_INVALIDARG.
  const auto lCollection = std::dynamic_pointer_cast<TSimUpdateCollection>(aUpdates);
  if (aUpdates && !lCollection)
    throw EOleSysError(E_INVALIDARG);
  // Works on a snapshot, so later changes to the caller's collection do not reach a job already
  // started.
  const QList<std::shared_ptr<IUpdate>> lItems =
      lCollection ? lCollection->Snapshot() : QList<std::shared_ptr<IUpdate>>();
  // An unset or empty collection gives WU_E_NO_UPDATE before any item is checked.
  if (lItems.isEmpty())
    throw EOleSysError(WU_E_NO_UPDATE);
  QList<std::shared_ptr<TSimUpdate>> lUpdates;
  for (const std::shared_ptr<IUpdate>& lItem : lItems) {
    std::shared_ptr<TSimUpdate> lUpdate = std::dynamic_pointer_cast<TSimUpdate>(lItem);
    // A single foreign update rejects the whole collection.
    if (!lUpdate)
      throw EOleSysError(E_INVALIDARG);
    lUpdates << lUpdate;
  }
  return lUpdates;
}

// What the downloader and the installer share: the collection of updates to work on.
template <class TInterface> class TSimJobStarter : public TInterface, public TAgentObject {
public:
  TSimJobStarter(std::shared_ptr<TSessionContext> aContext, const char* aInterface)
      : TAgentObject(aContext->Store().Faults(), aInterface), FContext(std::move(aContext)) {}
  std::shared_ptr<IUpdateCollection> Updates() override {
    Enter("Updates");
    return FUpdates;
  }
  void SetUpdates(const std::shared_ptr<IUpdateCollection>& aValue) override {
    Enter("put_Updates");
    // Stored as given; it is checked only when a job is begun, through OwnUpdates.
    FUpdates = aValue;
  }

protected:
  TAgentStore& Store() { return FContext->Store(); }
  // A new job's engine for the updates set now, which it copies as the agent does.
  std::shared_ptr<TUpdateJobEngine> NewEngine(TJobKind aKind, const QVariant& aState) {
    return std::make_shared<TUpdateJobEngine>(aKind, OwnUpdates(FUpdates), FContext->StorePointer(),
                                              FContext->ClientApplicationId(), aState);
  }

private:
  std::shared_ptr<TSessionContext> FContext;
  std::shared_ptr<IUpdateCollection> FUpdates;
};

class TSimDownloader : public TSimJobStarter<IUpdateDownloader> {
public:
  explicit TSimDownloader(std::shared_ptr<TSessionContext> aContext)
      : TSimJobStarter(std::move(aContext), "IUpdateDownloader") {}

  std::shared_ptr<IDownloadJob> BeginDownload(IDownloadProgressChangedCallback* aOnProgress,
                                              IDownloadCompletedCallback* aOnCompleted,
                                              const QVariant& aState) override {
    Enter("BeginDownload");
    // The service check runs before the callbacks are checked, the reverse of the installers'
    // order, so with both faults the downloader reports the service error.
    Store().CheckServiceEnabled();
    if (!aOnProgress || !aOnCompleted)
      throw EOleSysError(E_INVALIDARG);
    auto lJob = std::make_shared<TSimDownloadJob>(NewEngine(jkDownload, aState));
    lJob->Start(aOnProgress, aOnCompleted);
    return lJob;
  }

  std::shared_ptr<IDownloadResult> EndDownload(const std::shared_ptr<IDownloadJob>& aJob) override {
    Enter("EndDownload");
    std::shared_ptr<TSimDownloadJob> lJob = std::dynamic_pointer_cast<TSimDownloadJob>(aJob);
    if (!lJob)
      throw EOleSysError(E_INVALIDARG);
    // The engine's End gives the raw outcome, which MakeDownloadResult wraps for the caller.
    return MakeDownloadResult(Faults(), lJob->Engine().End());
  }
};

template <class TInterface> class TSimInstallerOf : public TSimJobStarter<TInterface> {
public:
  explicit TSimInstallerOf(std::shared_ptr<TSessionContext> aContext)
      : TSimJobStarter<TInterface>(std::move(aContext), "IUpdateInstaller") {}
  bool RebootRequiredBeforeInstallation() override {
    this->Enter("RebootRequiredBeforeInstallation");
    // Answered from the store's agent facts rather than from any job state.
    return this->Store().FactFlag("agent", "rebootRequiredBeforeInstallation");
  }
  std::shared_ptr<IInstallationJob> BeginInstall(IInstallationProgressChangedCallback* aOnProgress,
                                                 IInstallationCompletedCallback* aOnCompleted,
                                                 const QVariant& aState) override {
    this->Enter("BeginInstall");
    return Begin(jkInstall, aOnProgress, aOnCompleted, aState);
  }
  std::shared_ptr<IInstallationResult>
  EndInstall(const std::shared_ptr<IInstallationJob>& aJob) override {
    this->Enter("EndInstall");
    return End(jkInstall, aJob);
  }
  std::shared_ptr<IInstallationJob>
  BeginUninstall(IInstallationProgressChangedCallback* aOnProgress,
                 IInstallationCompletedCallback* aOnCompleted, const QVariant& aState) override {
    this->Enter("BeginUninstall");
    return Begin(jkUninstall, aOnProgress, aOnCompleted, aState);
  }
  std::shared_ptr<IInstallationResult>
  EndUninstall(const std::shared_ptr<IInstallationJob>& aJob) override {
    this->Enter("EndUninstall");
    return End(jkUninstall, aJob);
  }

private:
  // One installation or removal at a time on the machine, as the agent allows: the job's engine
  // holds the machine's claim while it works.
  std::shared_ptr<IInstallationJob> Begin(TJobKind aKind,
                                          IInstallationProgressChangedCallback* aOnProgress,
                                          IInstallationCompletedCallback* aOnCompleted,
                                          const QVariant& aState) {
    // The callbacks are checked before the service, so null callbacks give E_INVALIDARG even when
    // the service is disabled.
    if (!aOnProgress || !aOnCompleted)
      throw EOleSysError(E_INVALIDARG);
    this->Store().CheckServiceEnabled();
    auto lJob = std::make_shared<TSimInstallationJob>(this->NewEngine(aKind, aState));
    lJob->Start(aOnProgress, aOnCompleted);
    return lJob;
  }

  std::shared_ptr<IInstallationResult> End(TJobKind aKind,
                                           const std::shared_ptr<IInstallationJob>& aJob) {
    std::shared_ptr<TSimInstallationJob> lJob =
        std::dynamic_pointer_cast<TSimInstallationJob>(aJob);
    // The job must also be of the kind this End expects, so an install job passed to EndUninstall
    // gives E_INVALIDARG.
    if (!lJob || lJob->Engine().Kind() != aKind)
      throw EOleSysError(E_INVALIDARG);
    return MakeInstallationResult(this->Faults(), lJob->Engine().End());
  }
};

using TSimInstaller = TSimInstallerOf<IUpdateInstaller2>;

// Windows 8 and later answer IUpdateInstaller4.
class TSimInstaller4 : public TSimInstallerOf<IUpdateInstaller4> {
public:
  using TSimInstallerOf::TSimInstallerOf;
  // Only records the call; it changes no state.
  void Commit(int) override { Enter("Commit"); }
};

class TSimSession : public IUpdateSession3, public TAgentObject {
public:
  // Each session makes its own context, so client id and scan package services are never shared
  // between sessions.
  explicit TSimSession(std::shared_ptr<TAgentStore> aStore)
      : TAgentObject(aStore->Faults(), "IUpdateSession"),
        FContext(std::make_shared<TSessionContext>(std::move(aStore))) {}

  QString ClientApplicationID() override {
    Enter("ClientApplicationID");
    return FContext->ClientApplicationId();
  }
  void SetClientApplicationID(const QString& aValue) override {
    Enter("put_ClientApplicationID");
    FContext->SetClientApplicationId(aValue);
  }
  std::shared_ptr<IUpdateSearcher3> CreateUpdateSearcher() override {
    Enter("CreateUpdateSearcher");
    // No local caller check here, unlike the downloader and installer.
    return MakeSearcher(FContext);
  }
  std::shared_ptr<IUpdateDownloader> CreateUpdateDownloader() override {
    Enter("CreateUpdateDownloader");
    Store().CheckLocalCaller();
    return std::make_shared<TSimDownloader>(FContext);
  }
  std::shared_ptr<IUpdateInstaller2> CreateUpdateInstaller() override {
    Enter("CreateUpdateInstaller");
    Store().CheckLocalCaller();
    const QJsonObject lOs = Store().Fact("os").toObject();
    // The version is folded into one number: major 6 and minor 1 give 601 and the older installer,
    // while major 10 and minor 0 give 1000 and TSimInstaller4.
    if (lOs.value("major").toInt() * 100 + lOs.value("minor").toInt() >= 602)
      return std::make_shared<TSimInstaller4>(FContext);
    return std::make_shared<TSimInstaller>(FContext);
  }
  std::shared_ptr<IUpdateServiceManager2> CreateUpdateServiceManager() override {
    Enter("CreateUpdateServiceManager");
    return std::make_shared<TSimServiceManager>(FContext);
  }
  std::shared_ptr<IUpdateHistoryEntryCollection>
  QueryHistory(const QString& aCriteria, int aStartIndex, int aCount) override {
    Enter("QueryHistory");
    const TSearchCriteria lCriteria = TSearchCriteria::Parse(aCriteria);
    // Parse rejects malformed text and CheckRules rejects criteria the agent refuses, both before
    // any history is read.
    lCriteria.CheckRules();
    QList<QJsonObject> lMatching;
    for (const QJsonObject& lEntry : Store().History()) {
      // Only the update id and revision are filled in, so criteria on any other field are tested
      // against the subject's defaults.
      TCriteriaSubject lSubject;
      lSubject.UpdateId = lEntry.value("updateId").toString();
      lSubject.RevisionNumber = lEntry.value("revision").toInt();
      if (lCriteria.Matches(lSubject))
        lMatching << lEntry;
    }
    // Paging applies after filtering, and mid clips a count that runs past the end instead of
    // throwing, unlike the searcher's QueryHistory.
    return MakeHistory(Faults(), lMatching.mid(aStartIndex, aCount));
  }

private:
  TAgentStore& Store() { return FContext->Store(); }

  std::shared_ptr<TSessionContext> FContext;
};

} // namespace

QString TSessionContext::ClientApplicationId() {
  // Every context accessor takes FMutex, as the session, searchers and job starters share one
  // context.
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
  // The service id maps to its update ids; a second service with the same id would replace the
  // earlier set in this map.
  FScanUpdates.insert(aService.value("id").toString(), aUpdateIds);
}

QList<QJsonObject> TSessionContext::ScanServices() {
  std::lock_guard lLock(FMutex);
  return FScanServices;
}

std::optional<QSet<QString>> TSessionContext::ScanServiceUpdates(const QString& aServiceId) {
  std::lock_guard lLock(FMutex);
  // The lookup lowercases the id, so the caller's case does not matter.
  const auto lIt = FScanUpdates.constFind(aServiceId.toLower());
  if (lIt == FScanUpdates.constEnd())
    return std::nullopt;
  // A copy is returned, so the caller's set does not change under a later AddScanService.
  return *lIt;
}

std::shared_ptr<IUpdateSession3> MakeSession(std::shared_ptr<TAgentStore> aStore) {
  return std::make_shared<TSimSession>(std::move(aStore));
}

std::shared_ptr<IUpdateService2> MakeService(const TFaults& aFaults, const QJsonObject& aService) {
  return std::make_shared<TSimService>(aFaults, aService);
}

std::shared_ptr<IUpdateHistoryEntryCollection> MakeHistory(const TFaults& aFaults,
                                                           const QList<QJsonObject>& aEntries) {
  QList<std::shared_ptr<IUpdateHistoryEntry>> lEntries;
  for (const QJsonObject& lEntry : aEntries)
    lEntries << std::make_shared<TSimHistoryEntry>(aFaults, lEntry);
  // Each JSON object becomes one entry, and their order is kept.
  return std::make_shared<TSimHistoryCollection>(aFaults, lEntries);
}

} // namespace sim
