#pragma once

#include "wua/ole_sys_error.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace sim {

class TMachine;

constexpr HRESULT HRESULT_SERVICE_DISABLED = HRESULT(0x80070422);

// One update of the machine's catalogue as a search sees it: the columns it filters by, its
// state, and its description, parsed only when someone reads it.
struct TCatalogueEntry {
  QString Id;
  int Revision = 1;
  int Type = 1;
  int DeploymentAction = 1;
  bool BrowseOnly = false;
  bool AutoSelectOnWebSites = true;
  bool Superseded = false;
  QStringList Services;
  QStringList CategoryIds;
  QString Title;
  // The description as stored (UTF-8 JSON): a search reads thousands of them and few are ever
  // looked at, so they are parsed only when read.
  QByteArray Document;
  bool Installed = false;
  bool Hidden = false;
  bool Downloaded = false;
  bool EulaAccepted = true;
  bool DownloadAgainOnce = false;
  bool RebootRequired = false;
};

// Per-update state kept in the datastore beside the catalogue.
enum TUpdateStateField {
  usfInstalled,
  usfHidden,
  usfDownloaded,
  usfEulaAccepted,
  usfDownloadAgainOnce,
  usfRebootRequired
};

// What the simulated agent reads from and writes to the machine's datastore.
class TAgentStore {
public:
  explicit TAgentStore(std::shared_ptr<TMachine> aMachine);

  TMachine& Machine() { return *FMachine; }
  const std::shared_ptr<TMachine>& MachinePointer() const { return FMachine; }

  // Throws the HRESULT the profile names for this call ("Interface.Member"), if any.
  void CheckFault(const QString& aCall) const;
  // Searches and jobs need the Windows Update service: with it disabled they fail at the start.
  void CheckServiceEnabled() const;

  QList<TCatalogueEntry> Catalogue() const;
  void SetState(const QString& aUpdateId, TUpdateStateField aField, bool aValue);

  int HistoryCount() const;
  // History entries, newest first, as the agent gives them.
  QList<QJsonObject> History() const;
  void AppendHistory(const QJsonObject& aEntry);

  QList<QJsonObject> Services() const;
  void AddService(const QJsonObject& aService);
  void RemoveService(const QString& aServiceId);

  bool FactFlag(const QString& aSection, const QString& aField) const;
  void SetFactFlag(const QString& aSection, const QString& aField, bool aValue);
  // The delay of a simulated step in milliseconds: the timing field in seconds times the scale.
  double DelayMs(const QString& aTimingField) const;
  double TimeScale() const;

private:
  std::shared_ptr<TMachine> FMachine;
  QHash<QString, HRESULT> FFaults;
};

} // namespace sim
