#pragma once

#include "agent_store.h"
#include "wua/WUApiLib_TLB.h"

#include <QJsonArray>
#include <QJsonObject>
#include <atomic>
#include <mutex>

namespace sim {

// An update as a search found it. Its description is parsed on first read; its state (installed,
// hidden, downloaded, EULA) lives on the object, changes as jobs change it, and is stored at
// once in the datastore.
class TSimUpdate : public virtual IUpdate5 {
public:
  // aStore is empty for the members of a bundle: they have no state of their own.
  TSimUpdate(std::shared_ptr<TAgentStore> aStore, const TCatalogueEntry& aEntry);

  // Creates the right object for the entry: drivers answer the driver view too.
  static std::shared_ptr<TSimUpdate> Create(std::shared_ptr<TAgentStore> aStore,
                                            const TCatalogueEntry& aEntry);

  QString Title() override { return FTitle; }
  QString Description() override { return Text("Description", "description"); }
  QString ReleaseNotes() override { return Text("ReleaseNotes", "releaseNotes"); }
  QString SupportUrl() override { return Text("SupportUrl", "supportUrl"); }
  std::shared_ptr<IStringCollection> MoreInfoUrls() override {
    return Strings("MoreInfoUrls", "moreInfoUrls");
  }
  std::shared_ptr<IStringCollection> KBArticleIDs() override {
    return Strings("KBArticleIDs", "kbArticleIds");
  }
  std::shared_ptr<IStringCollection> SecurityBulletinIDs() override {
    return Strings("SecurityBulletinIDs", "securityBulletinIds");
  }
  std::shared_ptr<IStringCollection> CveIDs() override { return Strings("CveIDs", "cveIds"); }
  QString MsrcSeverity() override { return Text("MsrcSeverity", "msrcSeverity"); }
  UpdateType Type() override { return UpdateType(FType); }
  ::DeploymentAction DeploymentAction() override { return ::DeploymentAction(FDeploymentAction); }
  QString HandlerID() override { return Text("HandlerID", "handlerId"); }
  QDateTime LastDeploymentChangeTime() override;
  TDecimal MaxDownloadSize() override { return Size("maxDownloadSize"); }
  TDecimal MinDownloadSize() override { return Size("minDownloadSize"); }
  std::shared_ptr<IUpdateDownloadContentCollection> DownloadContents() override;
  std::shared_ptr<IUpdateCollection> BundledUpdates() override;
  std::shared_ptr<ICategoryCollection> Categories() override;
  std::shared_ptr<IUpdateIdentity> Identity() override;
  bool IsBeta() override { return Flag("isBeta"); }
  bool IsDownloaded() override { return FDownloaded; }
  bool IsHidden() override { return FHidden; }
  void SetIsHidden(bool aValue) override;
  bool IsInstalled() override { return FInstalled; }
  bool IsMandatory() override { return Flag("isMandatory"); }
  bool IsUninstallable() override { return Flag("isUninstallable"); }
  bool IsPresent() override { return FInstalled; }
  bool CanRequireSource() override { return Flag("canRequireSource"); }
  bool BrowseOnly() override { return Flag("browseOnly"); }
  bool AutoSelectOnWebSites() override { return Flag("autoSelectOnWebSites"); }
  bool PerUser() override { return Flag("perUser"); }
  bool RebootRequired() override { return FRebootRequired; }
  bool EulaAccepted() override { return FEulaAccepted; }
  QString EulaText() override { return Text("EulaText", "eulaText"); }
  void AcceptEula() override;
  std::shared_ptr<IInstallationBehavior> InstallationBehavior() override;
  std::shared_ptr<IInstallationBehavior> UninstallationBehavior() override;
  QString UninstallationNotes() override {
    return Text("UninstallationNotes", "uninstallationNotes");
  }

  // For the agent's jobs.
  const QString& Id() const { return FId; }
  QJsonObject Outcome() { return Document().value("outcome").toObject(); }
  qint64 DownloadBytes();
  void ChangeState(TUpdateStateField aField, bool aValue);
  bool TakeDownloadAgainOnce();
  // The service and server the update was found through, for its history entries.
  void SetFoundThrough(const QString& aServiceId, int aServerSelection);
  QJsonObject HistoryEntry(const QString& aOperation, int aResultCode, HRESULT aHResult,
                           const QString& aClientApplicationId);

protected:
  const QJsonObject& Document();

private:
  // A member read from the update's document; it fails as the profile's faults say
  // ("IUpdate.<member>").
  QString Text(const char* aMember, const char* aField);
  void CheckRead(const char* aMember) const;
  bool Flag(const char* aField) { return Document().value(aField).toBool(); }
  TDecimal Size(const char* aField);
  std::shared_ptr<IStringCollection> Strings(const char* aMember, const char* aField);
  std::shared_ptr<IInstallationBehavior> Behavior(const char* aField);

  std::shared_ptr<TAgentStore> FStore;
  QString FId;
  int FRevision;
  int FType;
  int FDeploymentAction;
  QString FTitle;
  QByteArray FDocumentText;
  QJsonObject FDocument;
  std::once_flag FParsed;
  std::atomic<bool> FInstalled;
  std::atomic<bool> FHidden;
  std::atomic<bool> FDownloaded;
  std::atomic<bool> FEulaAccepted;
  std::atomic<bool> FDownloadAgainOnce;
  std::atomic<bool> FRebootRequired;
  QString FServiceId;
  int FServerSelection = 0;
};

class TSimDriverUpdate : public TSimUpdate, public IWindowsDriverUpdate5 {
public:
  using TSimUpdate::TSimUpdate;

  QString DriverClass() override { return First("driverClass"); }
  QString DriverHardwareID() override { return First("hardwareId"); }
  QString DriverManufacturer() override { return First("manufacturer"); }
  QString DriverModel() override { return First("model"); }
  QString DriverProvider() override { return First("provider"); }
  QDateTime DriverVerDate() override;
  int DeviceProblemNumber() override { return FirstEntry().value("problemNumber").toInt(); }
  int DeviceStatus() override { return FirstEntry().value("deviceStatus").toInt(); }
  std::shared_ptr<IWindowsDriverUpdateEntryCollection> WindowsDriverUpdateEntries() override;

private:
  QJsonObject FirstEntry() { return Document().value("driverEntries").toArray().at(0).toObject(); }
  QString First(const char* aField) { return FirstEntry().value(aField).toString(); }
};

} // namespace sim
