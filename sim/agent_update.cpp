/*
 * Builds the simulated agent's update objects from catalogue entries and answers the program's
 * reads of them. TSimUpdate copies an entry's columns and state flags and keeps its stored
 * description as text. It parses that text once for the values that lists read from every update
 * (ListedValues), or afresh for each other field (Value). Each member the program reads calls
 * Enter with its own name before answering. State changes go through ChangeState, and bundle
 * members are made without a store, so their state stays on the object. Driver updates add a view
 * read from the first of the description's driver entries.
 */
#include "agent_update.h"

#include "agent_values.h"
#include "json_schema.h"
#include "update_codes.h"

#include <QJsonDocument>
#include <algorithm>

namespace sim {

namespace {

// A missing, non-string or malformed value gives an invalid QDateTime rather than an error.
QDateTime Time(const QJsonValue& aText) {
  return QDateTime::fromString(aText.toString(), Qt::ISODate);
}

// An update's installation or removal behaviour, answered from one object of its description and
// entered under IInstallationBehavior.
class TSimBehavior : public IInstallationBehavior, public TAgentObject {
public:
  TSimBehavior(TFaults aFaults, QJsonObject aBehavior)
      : TAgentObject(std::move(aFaults), "IInstallationBehavior"), FBehavior(std::move(aBehavior)) {
  }
  bool CanRequestUserInput() override {
    return Field("CanRequestUserInput", "canRequestUserInput").toBool();
  }
  InstallationImpact Impact() override {
    return InstallationImpact(ImpactCode(Field("Impact", "impact").toString()));
  }
  InstallationRebootBehavior RebootBehavior() override {
    return InstallationRebootBehavior(
        RebootBehaviorCode(Field("RebootBehavior", "rebootBehavior").toString()));
  }
  bool RequiresNetworkConnectivity() override {
    return Field("RequiresNetworkConnectivity", "requiresNetworkConnectivity").toBool();
  }

private:
  QJsonValue Field(const char* aMember, const char* aField) {
    Enter(aMember);
    return FBehavior.value(aField);
  }

  QJsonObject FBehavior;
};

// One driver entry of the description; its missing fields read as empty text, zero or an invalid
// date.
class TSimDriverEntry : public IWindowsDriverUpdateEntry, public TAgentObject {
public:
  TSimDriverEntry(TFaults aFaults, QJsonObject aEntry)
      : TAgentObject(std::move(aFaults), "IWindowsDriverUpdateEntry"), FEntry(std::move(aEntry)) {}
  QString DriverClass() override { return Field("DriverClass", "driverClass").toString(); }
  QString DriverHardwareID() override { return Field("DriverHardwareID", "hardwareId").toString(); }
  QString DriverManufacturer() override {
    return Field("DriverManufacturer", "manufacturer").toString();
  }
  QString DriverModel() override { return Field("DriverModel", "model").toString(); }
  QString DriverProvider() override { return Field("DriverProvider", "provider").toString(); }
  QDateTime DriverVerDate() override { return Time(Field("DriverVerDate", "verDate")); }
  int DeviceProblemNumber() override {
    return Field("DeviceProblemNumber", "problemNumber").toInt();
  }
  int DeviceStatus() override { return Field("DeviceStatus", "deviceStatus").toInt(); }

private:
  QJsonValue Field(const char* aMember, const char* aField) {
    Enter(aMember);
    return FEntry.value(aField);
  }

  QJsonObject FEntry;
};

// The members of a bundle as the catalogue describes updates, without state of their own.
QList<TCatalogueEntry> BundleEntries(const QJsonArray& aMembers) {
  QList<TCatalogueEntry> lEntries;
  for (const QJsonValue& lValue : aMembers) {
    const QJsonObject lMember = lValue.toObject();
    // Only id, revision and title are taken as columns; everything else keeps TCatalogueEntry's
    // defaults. The member's whole object becomes its Document, so the member's listed values and
    // fields are read from that object. A missing revision reads as 0.
    TCatalogueEntry& lEntry = lEntries.emplace_back();
    lEntry.Id = lMember.value("id").toString();
    lEntry.Revision = lMember.value("revision").toInt();
    lEntry.Title = lMember.value("title").toString();
    lEntry.Document = QJsonDocument(lMember).toJson(QJsonDocument::Compact);
  }
  return lEntries;
}

using TSimDriverEntryCollection =
    TSimList<IWindowsDriverUpdateEntryCollection, IWindowsDriverUpdateEntry,
             "IWindowsDriverUpdateEntryCollection">;

} // namespace

TSimUpdate::TSimUpdate(TFaults aFaults, std::shared_ptr<TAgentStore> aStore,
                       const TCatalogueEntry& aEntry)
    : TAgentObject(std::move(aFaults), "IUpdate"), FStore(std::move(aStore)), FId(aEntry.Id),
      FRevision(aEntry.Revision), FType(aEntry.Type), FDeploymentAction(aEntry.DeploymentAction),
      FTitle(aEntry.Title), FDocumentText(aEntry.Document), FInstalled(aEntry.Installed),
      FHidden(aEntry.Hidden), FDownloaded(aEntry.Downloaded), FEulaAccepted(aEntry.EulaAccepted),
      FDownloadAgainOnce(aEntry.DownloadAgainOnce), FRebootRequired(aEntry.RebootRequired) {}

std::shared_ptr<TSimUpdate> TSimUpdate::Create(std::shared_ptr<TAgentStore> aStore,
                                               const TCatalogueEntry& aEntry) {
  TFaults lFaults = aStore->Faults();
  // The faults are the ones the store read once at construction. The type decides the class, so of
  // the objects made here only driver entries answer the driver view.
  if (aEntry.Type == utDriver)
    return std::make_shared<TSimDriverUpdate>(std::move(lFaults), std::move(aStore), aEntry);
  return std::make_shared<TSimUpdate>(std::move(lFaults), std::move(aStore), aEntry);
}

const TSimUpdate::TListedValues& TSimUpdate::ListedValues() {
  // call_once lets concurrent first reads parse only once, with the others waiting; later calls
  // return the cached values without locking.
  std::call_once(FListedRead, [this] {
    FListed = std::make_unique<TListedValues>();
    TListedValues& lListed = *FListed;
    const QJsonObject lDocument = QJsonDocument::fromJson(FDocumentText).object();
    lListed.LastDeploymentChangeTime = Time(lDocument.value("lastDeploymentChangeTime"));
    lListed.MaxDownloadSize = quint64(lDocument.value("maxDownloadSize").toDouble());
    lListed.MinDownloadSize = quint64(lDocument.value("minDownloadSize").toDouble());
    for (const QJsonValue& lKb : lDocument.value("kbArticleIds").toArray())
      lListed.KBArticleIDs << lKb.toString();
    const QJsonArray lCategories = lDocument.value("categories").toArray();
    // Bundle members have no store, so their categories are kept as parsed instead of shared.
    lListed.Categories = FStore ? FStore->Categories().Shared(lCategories) : lCategories;
    lListed.MsrcSeverity = lDocument.value("msrcSeverity").toString();
    lListed.AutoSelectOnWebSites = lDocument.value("autoSelectOnWebSites").toBool();
    lListed.BrowseOnly = lDocument.value("browseOnly").toBool();
    lListed.IsMandatory = lDocument.value("isMandatory").toBool();
    lListed.IsBeta = lDocument.value("isBeta").toBool();
    lListed.IsUninstallable = lDocument.value("isUninstallable").toBool();
    lListed.Bundle = BundleEntries(lDocument.value("bundledUpdates").toArray());
  });
  return *FListed;
}

QJsonValue TSimUpdate::Value(const char* aField) const {
  // Parses the whole document on every call, which is why the values read across a list go through
  // ListedValues instead. A missing field is undefined and reads as empty text or false.
  return QJsonDocument::fromJson(FDocumentText).object().value(QLatin1StringView(aField));
}

QString TSimUpdate::Title() {
  Enter("Title");
  return FTitle;
}

UpdateType TSimUpdate::Type() {
  Enter("Type");
  return UpdateType(FType);
}

::DeploymentAction TSimUpdate::DeploymentAction() {
  Enter("DeploymentAction");
  return ::DeploymentAction(FDeploymentAction);
}

QDateTime TSimUpdate::LastDeploymentChangeTime() {
  return Listed("LastDeploymentChangeTime").LastDeploymentChangeTime;
}

QString TSimUpdate::Text(const char* aMember, const char* aField) {
  Enter(aMember);
  return Value(aField).toString();
}

bool TSimUpdate::Flag(const char* aMember, const char* aField) {
  Enter(aMember);
  return Value(aField).toBool();
}

// Reads the object's flag, not the datastore, so the answer includes changes made through this
// object since the search.
bool TSimUpdate::State(const char* aMember, TUpdateStateField aField) {
  Enter(aMember);
  return Has(aField);
}

std::shared_ptr<IStringCollection> TSimUpdate::Strings(const char* aMember, const char* aField) {
  Enter(aMember);
  return std::make_shared<TSimStringCollection>(Faults(), Value(aField).toArray());
}

std::shared_ptr<IStringCollection> TSimUpdate::KBArticleIDs() {
  return std::make_shared<TSimStringCollection>(Faults(), Listed("KBArticleIDs").KBArticleIDs);
}

std::shared_ptr<IUpdateDownloadContentCollection> TSimUpdate::DownloadContents() {
  Enter("DownloadContents");
  QList<std::shared_ptr<IUpdateDownloadContent>> lContents;
  // Each address becomes one download content; a missing array gives an empty collection.
  for (const QJsonValue& lUrl : Value("downloadContents").toArray())
    lContents << std::make_shared<TSimDownloadContent>(Faults(), lUrl.toString());
  return std::make_shared<TSimDownloadContentCollection>(Faults(), lContents);
}

std::shared_ptr<IUpdateCollection> TSimUpdate::BundledUpdates() {
  QList<std::shared_ptr<IUpdate>> lBundle;
  // The loop copies each entry, so the cached bundle stays untouched. Each member takes the
  // bundle's installed and downloaded flags as they stand at this call. It has no store, so a
  // change to its state never reaches the datastore.
  for (TCatalogueEntry lEntry : Listed("BundledUpdates").Bundle) {
    lEntry.Installed = FInstalled;
    lEntry.Downloaded = FDownloaded;
    lBundle << std::make_shared<TSimUpdate>(Faults(), nullptr, lEntry);
  }
  return std::make_shared<TSimUpdateCollection>(Faults(), lBundle);
}

std::shared_ptr<ICategoryCollection> TSimUpdate::Categories() {
  return MakeCategories(Faults(), Listed("Categories").Categories);
}

std::shared_ptr<IUpdateIdentity> TSimUpdate::Identity() {
  Enter("Identity");
  return std::make_shared<TSimIdentity>(Faults(), FId, FRevision);
}

// Only administrators may hide updates; even they can't hide one the agent marks mandatory.
void TSimUpdate::SetIsHidden(bool aValue) {
  Enter("put_IsHidden");
  // Bundle members have no store and skip both caller checks. The remote-caller check comes first,
  // so a network logon fails without any elevation query.
  if (FStore) {
    FStore->CheckLocalCaller();
    FStore->CheckAdministrator();
  }
  // Only hiding is refused for a mandatory update; unhiding it goes through.
  if (aValue && ListedValues().IsMandatory)
    throw EOleSysError(WU_E_INVALID_OPERATION);
  ChangeState(usfHidden, aValue);
}

void TSimUpdate::AcceptEula() {
  Enter("AcceptEula");
  if (FStore) {
    FStore->CheckLocalCaller();
    FStore->CheckAdministrator();
  }
  ChangeState(usfEulaAccepted, true);
}

std::shared_ptr<IInstallationBehavior> TSimUpdate::Behavior(const char* aMember,
                                                            const char* aField) {
  Enter(aMember);
  return std::make_shared<TSimBehavior>(Faults(), Value(aField).toObject());
}

qint64 TSimUpdate::DownloadBytes() {
  qint64 lBytes = qint64(ListedValues().MaxDownloadSize);
  // A bundle may leave its own size at 0, and then its members' sizes are summed: members of 100
  // and 250 bytes give 350. A non-zero size of its own is used as is.
  if (lBytes == 0)
    for (const QJsonValue& lMember : Value("bundledUpdates").toArray())
      lBytes += qint64(lMember.toObject().value("maxDownloadSize").toDouble());
  return lBytes;
}

bool TSimUpdate::Has(TUpdateStateField aField) const {
  switch (aField) {
  case usfInstalled:
    return FInstalled;
  case usfHidden:
    return FHidden;
  case usfDownloaded:
    return FDownloaded;
  case usfEulaAccepted:
    return FEulaAccepted;
  case usfDownloadAgainOnce:
    return FDownloadAgainOnce;
  case usfRebootRequired:
    return FRebootRequired;
  }
  // Reached only for a value outside the enumeration.
  return false;
}

void TSimUpdate::ChangeState(TUpdateStateField aField, bool aValue) {
  // The store is written first. If SetState throws, the object keeps its old value, so object and
  // datastore stay in agreement.
  if (FStore)
    FStore->SetState(FId, aField, aValue);
  switch (aField) {
  case usfInstalled:
    FInstalled = aValue;
    break;
  case usfHidden:
    FHidden = aValue;
    break;
  case usfDownloaded:
    FDownloaded = aValue;
    break;
  case usfEulaAccepted:
    FEulaAccepted = aValue;
    break;
  case usfDownloadAgainOnce:
    FDownloadAgainOnce = aValue;
    break;
  case usfRebootRequired:
    FRebootRequired = aValue;
    break;
  }
}

// Consumes the flag. The first call after the flag was set returns true and clears it in the store
// and on the object; later calls return false.
bool TSimUpdate::TakeDownloadAgainOnce() {
  if (!FDownloadAgainOnce)
    return false;
  ChangeState(usfDownloadAgainOnce, false);
  return true;
}

void TSimUpdate::SetFoundThrough(const QString& aServiceId, int aServerSelection) {
  // Only recorded here, for HistoryEntry. Until this is called, the server selection is 0 and the
  // service id is empty.
  FServiceId = aServiceId;
  FServerSelection = aServerSelection;
}

QJsonObject TSimUpdate::HistoryEntry(const QString& aOperation, int aResultCode, HRESULT aHResult,
                                     const QString& aClientApplicationId) {
  // The date is the current UTC time. Description and support address are copied straight from the
  // description and may be undefined. An update with no recorded service reports the all-zero
  // service id.
  return QJsonObject{{"operation", aOperation},
                     {"resultCode", aResultCode},
                     {"hresult", HResultText(quint32(aHResult))},
                     {"date", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                     {"updateId", FId},
                     {"revision", FRevision},
                     {"title", FTitle},
                     {"description", Value("description")},
                     {"supportUrl", Value("supportUrl")},
                     {"clientApplicationId", aClientApplicationId},
                     {"serverSelection", FServerSelection},
                     {"serviceId", FServiceId.isEmpty()
                                       ? QStringLiteral("00000000-0000-0000-0000-000000000000")
                                       : FServiceId},
                     {"categories", ListedValues().Categories}};
}

QJsonObject TSimDriverUpdate::FirstEntry(const char* aMember) {
  // Fault-checked under IWindowsDriverUpdate, not through Enter. With no driver entries, at(0) is
  // undefined, so every driver field reads as empty text, zero or an invalid date.
  Faults()->Check("IWindowsDriverUpdate", aMember);
  return Value("driverEntries").toArray().at(0).toObject();
}

QDateTime TSimDriverUpdate::DriverVerDate() {
  return Time(FirstEntry("DriverVerDate").value("verDate"));
}

std::shared_ptr<IWindowsDriverUpdateEntryCollection>
TSimDriverUpdate::WindowsDriverUpdateEntries() {
  // Each entry object becomes its own TSimDriverEntry, whose members are entered under
  // IWindowsDriverUpdateEntry.
  Faults()->Check("IWindowsDriverUpdate", "WindowsDriverUpdateEntries");
  QList<std::shared_ptr<IWindowsDriverUpdateEntry>> lEntries;
  for (const QJsonValue& lEntry : Value("driverEntries").toArray())
    lEntries << std::make_shared<TSimDriverEntry>(Faults(), lEntry.toObject());
  return std::make_shared<TSimDriverEntryCollection>(Faults(), lEntries);
}

} // namespace sim
