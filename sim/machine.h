#pragma once

#include "agent_faults.h"
#include "datastore.h"
#include "registry_hive.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

namespace sim {

// A simulated Windows machine: a folder with its profile (the starting state), its datastore
// (the current state) and its system folder. Facts are the profile's top-level sections as they
// are now: "name", "os", "agent", "timing", "faults" and "searchWarnings".
class TMachine {
public:
  static const QString ProfileFileName;
  static const QString DatastoreFileName;

  // Makes a new machine in aFolder (created when missing) from a checked profile. A folder that
  // already holds a machine is refused.
  static std::unique_ptr<TMachine> Create(const QString& aFolder, const QJsonObject& aProfile);
  // Opens the machine in aFolder; a folder with a profile but no datastore yet is set up from it.
  // A folder that can't be read fails with the system's reason.
  static std::unique_ptr<TMachine> Open(const QString& aFolder);
  // Whether aFolder holds a profile whose datastore is still to be made: Open would make it.
  static bool HoldsProfileOnly(const QString& aFolder);
  // Opens the machine, or makes it from aProfile when the folder holds none.
  static std::unique_ptr<TMachine> OpenOrCreate(const QString& aFolder,
                                                const QJsonObject& aProfile);

  const QString& Folder() const { return FFolder; }
  TDatastore& Store() { return *FStore; }
  TRegistryHive& Registry() { return FRegistry; }
  // The agent calls that fail, as the "faults" fact says now; shared by every agent object.
  const TFaults& AgentFaults() const { return FAgentFaults; }

  QJsonValue Fact(const QString& aSection) const;
  void SetFact(const QString& aSection, const QJsonValue& aValue);
  // One field of an object fact, for example ("agent", "rebootRequired").
  QJsonValue FactField(const QString& aSection, const QString& aField) const;
  void SetFactField(const QString& aSection, const QString& aField, const QJsonValue& aValue);

  // The whole current state in the profile's format.
  QJsonObject State() const;
  // Puts the machine back to its profile; a profile that fails its check changes nothing.
  void Reset();

  // Whether the process runs with an administrator's rights: the profile's "os.elevated", and
  // always as the system account.
  bool CallerIsElevated() const;

  // The machine's system folder (a real folder that holds wusa.exe when the machine has one).
  QString SystemFolder() const;

  // A restart: what waited for it is done and no restart is pending any more.
  void Restart();

  // Runs a simulated executable of this machine (a file the simulation wrote) and gives its exit
  // code; nothing when aFilePath is no such file.
  std::optional<quint32> RunSimulatedExecutable(const QString& aFilePath,
                                                const QStringList& aArguments);
  static bool IsSimulatedExecutable(const QString& aFilePath);

private:
  TMachine(const QString& aFolder);
  void Populate(const QJsonObject& aProfile);
  void SyncSystemFolder();
  void LoadAgentFaults();
  static void RequireWritableFolder(const QString& aFolder);

  QString FFolder;
  std::unique_ptr<TDatastore> FStore;
  TRegistryHive FRegistry;
  TFaults FAgentFaults;
};

} // namespace sim
