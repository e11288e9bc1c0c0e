/*
 * Simulates the update agent's search: a searcher holds the caller's settings, turns them into a
 * scope when a search begins, and a delayed job later runs the search over the store's catalogue.
 * BeginSearch parses the criteria text and builds the scope at once, then gives copies of both to
 * the job, so changing the searcher's properties afterwards leaves a search already under way
 * unchanged. When the job fires, Search filters each catalogue entry by scope first and then by
 * criteria. It wraps each match as an update tagged with the service it was found through and adds
 * any warnings taken from the store's facts. EndSearch returns whatever result the job produced.
 */
#include "agent_search.h"

#include "agent_jobs.h"
#include "agent_update.h"
#include "agent_values.h"
#include "search_criteria.h"

#include <QJsonArray>
#include <QtEndian>
#include <optional>

namespace sim {

namespace {

// Registry key under which DriversExcluded looks for the driver exclusion policy value.
const QString PolicyKey = QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate");

// Which updates a search may find: those offered by one of the services, or those of a scan
// package's catalogue.
struct TSearchScope {
  // Service ids an entry must list at least one of to be in scope; filled from Offering, so one
  // chosen service can stand for several.
  QSet<QString> Services;
  // Set only for a scan package service. When present it replaces both the driver test and the
  // service test in InScope, but superseded entries are still dropped before it is consulted.
  std::optional<QSet<QString>> Catalogue;
  bool IncludeSuperseded = false;
  bool ExcludeDrivers = false;
  // The service and server selection through which the search ran, stamped on every update it
  // finds.
  QString ServiceId;
  int ServerSelection = ssDefault;
};

// The fixed answer of one search. Both collections are built once in the constructor, so repeated
// calls hand out the same objects. An aborted search uses the defaults and so has no updates and
// no warnings.
class TSimSearchResult : public ISearchResult, public TAgentObject {
public:
  TSimSearchResult(const TFaults& aFaults, OperationResultCode aCode,
                   QList<std::shared_ptr<IUpdate>> aUpdates = {},
                   QList<std::shared_ptr<IUpdateException>> aWarnings = {})
      : TAgentObject(aFaults, "ISearchResult"), FCode(aCode),
        FUpdates(std::make_shared<TSimUpdateCollection>(aFaults, std::move(aUpdates))),
        FWarnings(std::make_shared<TSimUpdateExceptionCollection>(aFaults, std::move(aWarnings))) {}
  OperationResultCode ResultCode() override {
    Enter("ResultCode");
    return FCode;
  }
  std::shared_ptr<IUpdateCollection> Updates() override {
    Enter("Updates");
    return FUpdates;
  }
  std::shared_ptr<IUpdateExceptionCollection> Warnings() override {
    Enter("Warnings");
    return FWarnings;
  }

private:
  OperationResultCode FCode;
  std::shared_ptr<IUpdateCollection> FUpdates;
  std::shared_ptr<IUpdateExceptionCollection> FWarnings;
};

// Microsoft Update offers everything Windows Update offers, and more.
QSet<QString> Offering(const QString& aServiceId) {
  // Example: choosing MicrosoftUpdateServiceId yields both it and WindowsUpdateServiceId, so
  // entries offered by either are found; any other id yields a set holding just itself.
  if (aServiceId == MicrosoftUpdateServiceId)
    return {MicrosoftUpdateServiceId, WindowsUpdateServiceId};
  return {aServiceId};
}

// True only when the value exists, has DWORD type, holds exactly four bytes and reads as a
// non-zero little-endian number. Data 01 00 00 00 reads as 1 and excludes drivers. A missing
// value, another type or a wrong length all count as not excluded.
bool DriversExcluded(const TAgentStore& aStore) {
  const std::optional<THiveValue> lValue =
      aStore.RegistryValue(PolicyKey, "ExcludeWUDriversInQualityUpdate");
  return lValue && lValue->Type == rtDword && lValue->Data.size() == 4 &&
         qFromLittleEndian<quint32>(lValue->Data.constData()) != 0;
}

TCriteriaSubject SubjectOf(const TCatalogueEntry& aEntry) {
  TCriteriaSubject lSubject;
  lSubject.UpdateId = aEntry.Id;
  lSubject.RevisionNumber = aEntry.Revision;
  lSubject.Type = aEntry.Type;
  lSubject.DeploymentAction = aEntry.DeploymentAction;
  lSubject.IsInstalled = aEntry.Installed;
  lSubject.IsHidden = aEntry.Hidden;
  lSubject.BrowseOnly = aEntry.BrowseOnly;
  lSubject.AutoSelectOnWebSites = aEntry.AutoSelectOnWebSites;
  // Derived rather than stored: AutoSelectOnWebSites true with BrowseOnly false gives true;
  // BrowseOnly true makes it false whatever the other flag says.
  lSubject.IsAssigned = aEntry.AutoSelectOnWebSites && !aEntry.BrowseOnly;
  lSubject.CategoryIds = aEntry.CategoryIds;
  return lSubject;
}

// The order matters. A superseded entry is rejected even when a catalogue is set, unless
// superseded updates were asked for. A catalogue then decides alone, so drivers in a scan package
// stay in scope. Otherwise, once drivers are filtered, one shared service id is enough.
bool InScope(const TCatalogueEntry& aEntry, const TSearchScope& aScope) {
  if (aEntry.Superseded && !aScope.IncludeSuperseded)
    return false;
  if (aScope.Catalogue)
    return aScope.Catalogue->contains(aEntry.Id);
  if (aScope.ExcludeDrivers && aEntry.Type == utDriver)
    return false;
  for (const QString& lService : aEntry.Services)
    if (aScope.Services.contains(lService))
      return true;
  return false;
}

// Runs a search whose criteria have the agent's form; what they ask of the updates is checked
// only now, so criteria the agent refuses fail the search's end.
std::shared_ptr<ISearchResult> Search(const std::shared_ptr<TAgentStore>& aStore,
                                      const TSearchScope& aScope,
                                      const TSearchCriteria& aCriteria) {
  // Rule violations throw here, before the catalogue is walked, so a refused criterion yields no
  // partial list.
  aCriteria.CheckRules();
  QList<std::shared_ptr<IUpdate>> lUpdates;
  for (const TCatalogueEntry& lEntry : aStore->Catalogue()) {
    if (!InScope(lEntry, aScope) || !aCriteria.Matches(SubjectOf(lEntry)))
      continue;
    // A fresh update object is made for each match, so two searches never share update instances.
    std::shared_ptr<TSimUpdate> lUpdate = TSimUpdate::Create(aStore, lEntry);
    lUpdate->SetFoundThrough(aScope.ServiceId, aScope.ServerSelection);
    lUpdates << lUpdate;
  }
  QList<std::shared_ptr<IUpdateException>> lWarnings;
  // Each element of the store's searchWarnings fact becomes one warning built from its hresult and
  // message members; a missing or non-array fact gives none.
  for (const QJsonValue& lWarning : aStore->Fact("searchWarnings").toArray())
    lWarnings << std::make_shared<TSimUpdateException>(
        aStore->Faults(), HResultOf(lWarning.toObject().value("hresult")),
        lWarning.toObject().value("message").toString());
  // Warnings are errors the search went past: its result may be incomplete.
  return std::make_shared<TSimSearchResult>(
      aStore->Faults(), lWarnings.isEmpty() ? orcSucceeded : orcSucceededWithErrors, lUpdates,
      lWarnings);
}

class TSimSearcher : public IUpdateSearcher3, public TAgentObject {
public:
  explicit TSimSearcher(std::shared_ptr<TSessionContext> aContext)
      : TAgentObject(aContext->Store().Faults(), "IUpdateSearcher"), FContext(std::move(aContext)) {
  }

  bool IncludePotentiallySupersededUpdates() override {
    Enter("IncludePotentiallySupersededUpdates");
    return FIncludeSuperseded;
  }
  void SetIncludePotentiallySupersededUpdates(bool aValue) override {
    Enter("put_IncludePotentiallySupersededUpdates");
    FIncludeSuperseded = aValue;
  }
  QString ServiceID() override {
    Enter("ServiceID");
    return FServiceId;
  }
  void SetServiceID(const QString& aValue) override {
    Enter("put_ServiceID");
    FServiceId = aValue;
  }
  ::ServerSelection ServerSelection() override {
    Enter("ServerSelection");
    return FServerSelection;
  }
  void SetServerSelection(::ServerSelection aValue) override {
    Enter("put_ServerSelection");
    FServerSelection = aValue;
  }

  // The criteria's form is checked here; what they ask, when the search runs (Search).
  std::shared_ptr<ISearchJob> BeginSearch(const QString& aCriteria,
                                          ISearchCompletedCallback* aOnCompleted,
                                          const QVariant& aState) override {
    Enter("BeginSearch");
    // The caller and service checks run before the callback is checked, so they win when both
    // would fail.
    Store().CheckLocalCaller();
    Store().CheckServiceEnabled();
    if (!aOnCompleted)
      throw EOleSysError(E_INVALIDARG);
    // Syntax errors in the criteria throw here, synchronously, before any job exists.
    const TSearchCriteria lCriteria = TSearchCriteria::Parse(aCriteria);
    // Built now from the current properties, so an unknown ssOthers service fails BeginSearch
    // rather than the search's end.
    const TSearchScope lScope = Scope();
    auto lJob = std::make_shared<TSimSearchJob>(Faults(), aState, aOnCompleted);
    std::shared_ptr<TAgentStore> lStore = FContext->StorePointer();
    // The lambda owns copies of the store pointer, scope and criteria, so it outlives this
    // searcher; the wait is whatever the store gives for searchSeconds.
    lJob->Start(lStore->DelayMs("searchSeconds"), [lStore, lScope, lCriteria](bool aAborted) {
      if (aAborted)
        return std::shared_ptr<ISearchResult>(
            std::make_shared<TSimSearchResult>(lStore->Faults(), orcAborted));
      return Search(lStore, lScope, lCriteria);
    });
    return lJob;
  }

  std::shared_ptr<ISearchResult> EndSearch(const std::shared_ptr<ISearchJob>& aSearchJob) override {
    Enter("EndSearch");
    // Only jobs made by this module's BeginSearch can be ended; any other job object, or a null
    // one, gives E_INVALIDARG.
    std::shared_ptr<TSimSearchJob> lJob = std::dynamic_pointer_cast<TSimSearchJob>(aSearchJob);
    if (!lJob)
      throw EOleSysError(E_INVALIDARG);
    return lJob->End();
  }

  int GetTotalHistoryCount() override {
    Enter("GetTotalHistoryCount");
    return Store().HistoryCount();
  }

  std::shared_ptr<IUpdateHistoryEntryCollection> QueryHistory(int aStartIndex,
                                                              int aCount) override {
    Enter("QueryHistory");
    const QList<QJsonObject> lHistory = Store().History();
    // The start must name an existing entry, while the count may run past the end because mid
    // clips it. With five entries, start 3 and count 10 return two entries; start 5 throws
    // WU_E_INVALIDINDEX.
    if (aStartIndex < 0 || aCount <= 0 || aStartIndex >= lHistory.size())
      throw EOleSysError(WU_E_INVALIDINDEX);
    return MakeHistory(Faults(), lHistory.mid(aStartIndex, aCount));
  }

private:
  TAgentStore& Store() { return FContext->Store(); }

  // The first registered service flagged as the default for automatic updates wins; with none
  // flagged, WindowsUpdateServiceId is used.
  QString DefaultServiceId() {
    for (const QJsonObject& lService : Store().Services())
      if (lService.value("isDefaultAUService").toBool())
        return lService.value("id").toString();
    return WindowsUpdateServiceId;
  }

  // Exact comparison, so callers pass an id already lowercased, as Scope does.
  bool IsRegistered(const QString& aServiceId) {
    for (const QJsonObject& lService : Store().Services())
      if (lService.value("id").toString() == aServiceId)
        return true;
    return false;
  }

  // Turns the searcher's properties into a scope. Managed server and Windows Update selections
  // ignore ServiceID. ssOthers uses ServiceID in lower case, and a session scan package takes
  // precedence over a registered service. Any other selection falls back to the default automatic
  // updates service.
  TSearchScope Scope() {
    TSearchScope lScope;
    lScope.IncludeSuperseded = FIncludeSuperseded;
    lScope.ServerSelection = FServerSelection;
    const QString lChosen = FServiceId.toLower();
    switch (FServerSelection) {
    case ssManagedServer:
      lScope.ServiceId = ManagedServerServiceId;
      break;
    case ssWindowsUpdate:
      lScope.ServiceId = WindowsUpdateServiceId;
      break;
    case ssOthers:
      lScope.Catalogue = FContext->ScanServiceUpdates(lChosen);
      // An id that is neither a scan package of this session nor a registered service ends
      // BeginSearch with WU_E_UNKNOWN_SERVICE.
      if (!lScope.Catalogue && !IsRegistered(lChosen))
        throw EOleSysError(WU_E_UNKNOWN_SERVICE);
      lScope.ServiceId = lChosen;
      break;
    default:
      lScope.ServiceId = DefaultServiceId();
    }
    // Computed even with a catalogue, but InScope never reads it in that case.
    lScope.Services = Offering(lScope.ServiceId);
    // The policy is ignored for scan packages, and the registry is not read at all when a
    // catalogue is set.
    lScope.ExcludeDrivers = !lScope.Catalogue && DriversExcluded(Store());
    return lScope;
  }

  std::shared_ptr<TSessionContext> FContext;
  bool FIncludeSuperseded = false;
  // Kept as given by SetServiceID; it is lowercased only when a scope is built.
  QString FServiceId = NoServiceId;
  ::ServerSelection FServerSelection = ssDefault;
};

} // namespace

// Each call gives a new searcher with its own properties over the same shared session context.
std::shared_ptr<IUpdateSearcher3> MakeSearcher(std::shared_ptr<TSessionContext> aContext) {
  return std::make_shared<TSimSearcher>(std::move(aContext));
}

} // namespace sim
