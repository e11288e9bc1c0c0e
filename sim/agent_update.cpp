#include "agent_update.h"

#include "agent_values.h"
#include "json_schema.h"
#include "update_codes.h"

#include <QJsonDocument>

namespace sim {

namespace {

constexpr HRESULT WU_E_INVALID_OPERATION = HRESULT(0x80240036);

QDateTime Time(const QJsonValue& aText) {
  return QDateTime::fromString(aText.toString(), Qt::ISODate);
}

class TSimBehavior : public IInstallationBehavior {
public:
  explicit TSimBehavior(QJsonObject aBehavior) : FBehavior(std::move(aBehavior)) {}
  bool CanRequestUserInput() override { return FBehavior.value("canRequestUserInput").toBool(); }
  InstallationImpact Impact() override {
    return InstallationImpact(ImpactCode(FBehavior.value("impact").toString()));
  }
  InstallationRebootBehavior RebootBehavior() override {
    return InstallationRebootBehavior(
        RebootBehaviorCode(FBehavior.value("rebootBehavior").toString()));
  }
  bool RequiresNetworkConnectivity() override {
    return FBehavior.value("requiresNetworkConnectivity").toBool();
  }

private:
  QJsonObject FBehavior;
};

class TSimDriverEntry : public IWindowsDriverUpdateEntry {
public:
  explicit TSimDriverEntry(QJsonObject aEntry) : FEntry(std::move(aEntry)) {}
  QString DriverClass() override { return FEntry.value("driverClass").toString(); }
  QString DriverHardwareID() override { return FEntry.value("hardwareId").toString(); }
  QString DriverManufacturer() override { return FEntry.value("manufacturer").toString(); }
  QString DriverModel() override { return FEntry.value("model").toString(); }
  QString DriverProvider() override { return FEntry.value("provider").toString(); }
  QDateTime DriverVerDate() override { return Time(FEntry.value("verDate")); }
  int DeviceProblemNumber() override { return FEntry.value("problemNumber").toInt(); }
  int DeviceStatus() override { return FEntry.value("deviceStatus").toInt(); }

private:
  QJsonObject FEntry;
};

using TSimDriverEntryCollection =
    TSimList<IWindowsDriverUpdateEntryCollection, IWindowsDriverUpdateEntry>;

} // namespace

TSimUpdate::TSimUpdate(std::shared_ptr<TAgentStore> aStore, const TCatalogueEntry& aEntry)
    : FStore(std::move(aStore)), FId(aEntry.Id), FRevision(aEntry.Revision), FType(aEntry.Type),
      FDeploymentAction(aEntry.DeploymentAction), FTitle(aEntry.Title),
      FDocumentText(aEntry.Document), FInstalled(aEntry.Installed), FHidden(aEntry.Hidden),
      FDownloaded(aEntry.Downloaded), FEulaAccepted(aEntry.EulaAccepted),
      FDownloadAgainOnce(aEntry.DownloadAgainOnce), FRebootRequired(aEntry.RebootRequired) {}

std::shared_ptr<TSimUpdate> TSimUpdate::Create(std::shared_ptr<TAgentStore> aStore,
                                               const TCatalogueEntry& aEntry) {
  if (aEntry.Type == utDriver)
    return std::make_shared<TSimDriverUpdate>(std::move(aStore), aEntry);
  return std::make_shared<TSimUpdate>(std::move(aStore), aEntry);
}

const QJsonObject& TSimUpdate::Document() {
  std::call_once(FParsed, [this] {
    FDocument = QJsonDocument::fromJson(FDocumentText).object();
    FDocumentText.clear();
  });
  return FDocument;
}

QDateTime TSimUpdate::LastDeploymentChangeTime() {
  return Time(Document().value("lastDeploymentChangeTime"));
}

TDecimal TSimUpdate::Size(const char* aField) {
  return TDecimal{0, quint64(Document().value(aField).toDouble())};
}

void TSimUpdate::CheckRead(const char* aMember) const {
  if (FStore)
    FStore->CheckFault(QStringLiteral("IUpdate.") + QLatin1String(aMember));
}

QString TSimUpdate::Text(const char* aMember, const char* aField) {
  CheckRead(aMember);
  return Document().value(aField).toString();
}

std::shared_ptr<IStringCollection> TSimUpdate::Strings(const char* aMember, const char* aField) {
  CheckRead(aMember);
  return std::make_shared<TSimStringCollection>(Document().value(aField).toArray());
}

std::shared_ptr<IUpdateDownloadContentCollection> TSimUpdate::DownloadContents() {
  QList<std::shared_ptr<IUpdateDownloadContent>> lContents;
  for (const QJsonValue& lUrl : Document().value("downloadContents").toArray())
    lContents << std::make_shared<TSimDownloadContent>(lUrl.toString());
  return std::make_shared<TSimDownloadContentCollection>(lContents);
}

std::shared_ptr<IUpdateCollection> TSimUpdate::BundledUpdates() {
  QList<std::shared_ptr<IUpdate>> lBundle;
  for (const QJsonValue& lValue : Document().value("bundledUpdates").toArray()) {
    const QJsonObject lMember = lValue.toObject();
    TCatalogueEntry lEntry;
    lEntry.Id = lMember.value("id").toString();
    lEntry.Revision = lMember.value("revision").toInt();
    lEntry.Title = lMember.value("title").toString();
    lEntry.Document = QJsonDocument(lMember).toJson(QJsonDocument::Compact);
    lEntry.Installed = FInstalled;
    lEntry.Downloaded = FDownloaded;
    lBundle << std::make_shared<TSimUpdate>(nullptr, lEntry);
  }
  return std::make_shared<TSimUpdateCollection>(lBundle);
}

std::shared_ptr<ICategoryCollection> TSimUpdate::Categories() {
  return MakeCategories(Document().value("categories").toArray());
}

std::shared_ptr<IUpdateIdentity> TSimUpdate::Identity() {
  return std::make_shared<TSimIdentity>(FId, FRevision);
}

void TSimUpdate::SetIsHidden(bool aValue) {
  if (aValue && IsMandatory())
    throw EOleSysError(WU_E_INVALID_OPERATION);
  if (FStore)
    FStore->CheckFault("IUpdate.IsHidden");
  ChangeState(usfHidden, aValue);
}

void TSimUpdate::AcceptEula() {
  if (FStore)
    FStore->CheckFault("IUpdate.AcceptEula");
  ChangeState(usfEulaAccepted, true);
}

std::shared_ptr<IInstallationBehavior> TSimUpdate::Behavior(const char* aField) {
  return std::make_shared<TSimBehavior>(Document().value(aField).toObject());
}

std::shared_ptr<IInstallationBehavior> TSimUpdate::InstallationBehavior() {
  return Behavior("installationBehavior");
}

std::shared_ptr<IInstallationBehavior> TSimUpdate::UninstallationBehavior() {
  return Behavior("uninstallationBehavior");
}

qint64 TSimUpdate::DownloadBytes() {
  qint64 lBytes = qint64(Document().value("maxDownloadSize").toDouble());
  if (lBytes == 0)
    for (const QJsonValue& lMember : Document().value("bundledUpdates").toArray())
      lBytes += qint64(lMember.toObject().value("maxDownloadSize").toDouble());
  return lBytes;
}

void TSimUpdate::ChangeState(TUpdateStateField aField, bool aValue) {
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

bool TSimUpdate::TakeDownloadAgainOnce() {
  if (!FDownloadAgainOnce)
    return false;
  ChangeState(usfDownloadAgainOnce, false);
  return true;
}

void TSimUpdate::SetFoundThrough(const QString& aServiceId, int aServerSelection) {
  FServiceId = aServiceId;
  FServerSelection = aServerSelection;
}

QJsonObject TSimUpdate::HistoryEntry(const QString& aOperation, int aResultCode, HRESULT aHResult,
                                     const QString& aClientApplicationId) {
  return QJsonObject{{"operation", aOperation},
                     {"resultCode", aResultCode},
                     {"hresult", HResultText(quint32(aHResult))},
                     {"date", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                     {"updateId", FId},
                     {"revision", FRevision},
                     {"title", Title()},
                     {"description", Description()},
                     {"supportUrl", SupportUrl()},
                     {"clientApplicationId", aClientApplicationId},
                     {"serverSelection", FServerSelection},
                     {"serviceId", FServiceId.isEmpty()
                                       ? QStringLiteral("00000000-0000-0000-0000-000000000000")
                                       : FServiceId},
                     {"categories", Document().value("categories")}};
}

QDateTime TSimDriverUpdate::DriverVerDate() {
  return Time(FirstEntry().value("verDate"));
}

std::shared_ptr<IWindowsDriverUpdateEntryCollection>
TSimDriverUpdate::WindowsDriverUpdateEntries() {
  QList<std::shared_ptr<IWindowsDriverUpdateEntry>> lEntries;
  for (const QJsonValue& lEntry : Document().value("driverEntries").toArray())
    lEntries << std::make_shared<TSimDriverEntry>(lEntry.toObject());
  return std::make_shared<TSimDriverEntryCollection>(lEntries);
}

} // namespace sim
