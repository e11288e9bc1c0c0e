#pragma once

#include "agent_store.h"
#include "wua/WUApiLib_TLB.h"

#include <QJsonArray>
#include <QJsonObject>
#include <atomic>
#include <memory>
#include <mutex>

namespace sim {

// An update as a search found it. Its description is parsed on first read; its state (installed,
// hidden, downloaded, EULA) lives on the object, changes as jobs change it, and is stored at
// once in the datastore.
class TSimUpdate : public virtual IUpdate5, public TAgentObject {
public:
  // aStore is empty for the members of a bundle: they have no state of their own.
  TSimUpdate(TFaults aFaults, std::shared_ptr<TAgentStore> aStore, const TCatalogueEntry& aEntry);

  // Creates the right object for the entry: drivers answer the driver view too.
  static std::shared_ptr<TSimUpdate> Create(std::shared_ptr<TAgentStore> aStore,
                                            const TCatalogueEntry& aEntry);

  QString Title() override;
  QString Description() override { return Text("Description", "description"); }
  QString ReleaseNotes() override { return Text("ReleaseNotes", "releaseNotes"); }
  QString SupportUrl() override { return Text("SupportUrl", "supportUrl"); }
  std::shared_ptr<IStringCollection> MoreInfoUrls() override {
    return Strings("MoreInfoUrls", "moreInfoUrls");
  }
  std::shared_ptr<IStringCollection> KBArticleIDs() override;
  std::shared_ptr<IStringCollection> SecurityBulletinIDs() override {
    return Strings("SecurityBulletinIDs", "securityBulletinIds");
  }
  std::shared_ptr<IStringCollection> CveIDs() override { return Strings("CveIDs", "cveIds"); }
  QString MsrcSeverity() override { return Listed("MsrcSeverity").MsrcSeverity; }
  UpdateType Type() override;
  ::DeploymentAction DeploymentAction() override;
  QString HandlerID() override { return Text("HandlerID", "handlerId"); }
  QDateTime LastDeploymentChangeTime() override;
  TDecimal MaxDownloadSize() override { return {0, Listed("MaxDownloadSize").MaxDownloadSize}; }
  TDecimal MinDownloadSize() override { return {0, Listed("MinDownloadSize").MinDownloadSize}; }
  std::shared_ptr<IUpdateDownloadContentCollection> DownloadContents() override;
  std::shared_ptr<IUpdateCollection> BundledUpdates() override;
  std::shared_ptr<ICategoryCollection> Categories() override;
  std::shared_ptr<IUpdateIdentity> Identity() override;
  bool IsBeta() override { return Listed("IsBeta").IsBeta; }
  bool IsDownloaded() override { return State("IsDownloaded", usfDownloaded); }
  bool IsHidden() override { return State("IsHidden", usfHidden); }
  void SetIsHidden(bool aValue) override;
  bool IsInstalled() override { return State("IsInstalled", usfInstalled); }
  bool IsMandatory() override { return Listed("IsMandatory").IsMandatory; }
  bool IsUninstallable() override { return Listed("IsUninstallable").IsUninstallable; }
  bool IsPresent() override { return State("IsPresent", usfInstalled); }
  bool CanRequireSource() override { return Flag("CanRequireSource", "canRequireSource"); }
  bool BrowseOnly() override { return Listed("BrowseOnly").BrowseOnly; }
  bool AutoSelectOnWebSites() override {
    return Listed("AutoSelectOnWebSites").AutoSelectOnWebSites;
  }
  bool PerUser() override { return Flag("PerUser", "perUser"); }
  bool RebootRequired() override { return State("RebootRequired", usfRebootRequired); }
  bool EulaAccepted() override { return State("EulaAccepted", usfEulaAccepted); }
  QString EulaText() override { return Text("EulaText", "eulaText"); }
  void AcceptEula() override;
  std::shared_ptr<IInstallationBehavior> InstallationBehavior() override {
    return Behavior("InstallationBehavior", "installationBehavior");
  }
  std::shared_ptr<IInstallationBehavior> UninstallationBehavior() override {
    return Behavior("UninstallationBehavior", "uninstallationBehavior");
  }
  QString UninstallationNotes() override {
    return Text("UninstallationNotes", "uninstallationNotes");
  }

  // For the agent's jobs, which read the update without the program's faults.
  const QString& Id() const { return FId; }
  bool Has(TUpdateStateField aField) const;
  bool CanBeRemoved() { return ListedValues().IsUninstallable; }
  QJsonObject Outcome() { return Value("outcome").toObject(); }
  qint64 DownloadBytes();
  void ChangeState(TUpdateStateField aField, bool aValue);
  bool TakeDownloadAgainOnce();
  // The service and server the update was found through, for its history entries.
  void SetFoundThrough(const QString& aServiceId, int aServerSelection);
  QJsonObject HistoryEntry(const QString& aOperation, int aResultCode, HRESULT aHResult,
                           const QString& aClientApplicationId);

protected:
  // A value of the update's description, parsed from the stored text: those a list reads from
  // every update are parsed once instead (ListedValues).
  QJsonValue Value(const char* aField) const;

private:
  // The members the program reads, each entered first ("IUpdate.<member>").
  QString Text(const char* aMember, const char* aField);
  bool Flag(const char* aMember, const char* aField);
  bool State(const char* aMember, TUpdateStateField aField);
  std::shared_ptr<IStringCollection> Strings(const char* aMember, const char* aField);
  std::shared_ptr<IInstallationBehavior> Behavior(const char* aMember, const char* aField);

  std::shared_ptr<TAgentStore> FStore;
  QString FId;
  int FRevision;
  int FType;
  int FDeploymentAction;
  QString FTitle;
  // The values lists read from every update, parsed once. Parsed whole, the descriptions of a
  // large catalogue would cost several times their text; the rest (descriptions, notes,
  // addresses, behaviours, outcomes) is read for a few updates at a time.
  struct TListedValues {
    QDateTime LastDeploymentChangeTime;
    quint64 MaxDownloadSize = 0;
    quint64 MinDownloadSize = 0;
    QStringList KBArticleIDs;
    // Shared with the other updates of the same categories.
    QJsonArray Categories;
    QString MsrcSeverity;
    bool AutoSelectOnWebSites = false;
    bool BrowseOnly = false;
    bool IsMandatory = false;
    bool IsBeta = false;
    bool IsUninstallable = false;
    // The members of a bundle, described as stored; their state is the bundle's.
    QList<TCatalogueEntry> Bundle;
  };
  const TListedValues& ListedValues();
  // The listed values, the member aMember entered first.
  const TListedValues& Listed(const char* aMember) {
    Enter(aMember);
    return ListedValues();
  }

  QByteArray FDocumentText;
  // Made when first read: a search makes many more updates than anyone reads.
  std::unique_ptr<TListedValues> FListed;
  std::once_flag FListedRead;
  std::atomic<bool> FInstalled;
  std::atomic<bool> FHidden;
  std::atomic<bool> FDownloaded;
  std::atomic<bool> FEulaAccepted;
  std::atomic<bool> FDownloadAgainOnce;
  std::atomic<bool> FRebootRequired;
  QString FServiceId;
  int FServerSelection = 0;
};

// The driver view's members fail as "IWindowsDriverUpdate.<member>".
class TSimDriverUpdate : public TSimUpdate, public IWindowsDriverUpdate5 {
public:
  using TSimUpdate::TSimUpdate;

  QString DriverClass() override { return First("DriverClass", "driverClass"); }
  QString DriverHardwareID() override { return First("DriverHardwareID", "hardwareId"); }
  QString DriverManufacturer() override { return First("DriverManufacturer", "manufacturer"); }
  QString DriverModel() override { return First("DriverModel", "model"); }
  QString DriverProvider() override { return First("DriverProvider", "provider"); }
  QDateTime DriverVerDate() override;
  int DeviceProblemNumber() override {
    return FirstEntry("DeviceProblemNumber").value("problemNumber").toInt();
  }
  int DeviceStatus() override { return FirstEntry("DeviceStatus").value("deviceStatus").toInt(); }
  std::shared_ptr<IWindowsDriverUpdateEntryCollection> WindowsDriverUpdateEntries() override;

private:
  QJsonObject FirstEntry(const char* aMember);
  QString First(const char* aMember, const char* aField) {
    return FirstEntry(aMember).value(aField).toString();
  }
};

} // namespace sim
