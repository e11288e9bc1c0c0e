#pragma once

#include "agent_faults.h"
#include "registry_hive.h"
#include "shared_arrays.h"
#include "wua/ole_sys_error.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace sim {

class TMachine;

constexpr HRESULT HRESULT_SERVICE_DISABLED = HRESULT(0x80070422);
constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005);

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

// What the simulated agent reads from and writes to the machine: the agent's only way to it. A
// datastore that can't be read or written fails the call with the agent's own datastore error
// (WU_E_DS_UNEXPECTED) as an EOleSysError, the way the real agent reports a damaged datastore, so
// no exception of the simulation reaches the program through the agent.
class TAgentStore {
public:
  explicit TAgentStore(std::shared_ptr<TMachine> aMachine);

  // aWork as one read or one change of the machine; calls inside it join it.
  void Read(const std::function<void()>& aWork) const;
  void Change(const std::function<void()>& aWork);

  // The calls the machine's profile makes fail, read once: they don't change while it runs.
  const TFaults& Faults() const { return FFaults; }
  // Searches and jobs need the Windows Update service: with it disabled they fail at the start.
  void CheckServiceEnabled() const;
  // What only administrators may do fails for a program running without administrative rights.
  void CheckAdministrator() const;
  // What the agent keeps from remote callers (searching, downloading, installing, hiding, the
  // restart's state) fails for a process of a network logon.
  void CheckLocalCaller() const;

  QList<TCatalogueEntry> Catalogue() const;
  void SetState(const QString& aUpdateId, TUpdateStateField aField, bool aValue);

  int HistoryCount() const;
  // History entries, newest first, as the agent gives them.
  QList<QJsonObject> History() const;
  void AppendHistory(const QJsonObject& aEntry);

  // The machine's one installation or removal at a time, across the processes that open it:
  // aJob of this process takes the claim unless a process that still runs holds it (false then).
  // The claim of a process that is gone, killed while it installed, is taken over.
  bool ClaimInstallation(const QString& aJob);
  // Gives aJob's claim up; a claim that another process took over stays with it.
  void ReleaseInstallation(const QString& aJob);

  QList<QJsonObject> Services() const;
  void AddService(const QJsonObject& aService);
  void RemoveService(const QString& aServiceId);

  // A top-level section of the machine's facts, and one field of it.
  QJsonValue Fact(const QString& aSection) const;
  QJsonValue FactField(const QString& aSection, const QString& aField) const;
  bool FactFlag(const QString& aSection, const QString& aField) const;
  void SetFactFlag(const QString& aSection, const QString& aField, bool aValue);
  // The delay of a simulated step in milliseconds: the timing field in seconds times the scale.
  double DelayMs(const QString& aTimingField) const;
  double TimeScale() const;

  std::optional<THiveValue> RegistryValue(const QString& aKeyPath, const QString& aName) const;

  // The category arrays the catalogue's updates share.
  TSharedArrays& Categories() { return FCategories; }

private:
  std::shared_ptr<TMachine> FMachine;
  TFaults FFaults;
  TSharedArrays FCategories;
};

} // namespace sim
