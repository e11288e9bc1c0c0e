/*
 * Carries out the simulated agent's reads and writes on the machine's datastore, facts and
 * registry. Every datastore access runs inside Read or Change, which hand the work to the
 * machine's store through AsAgent, so a machine error leaves as the agent's own datastore error.
 * Catalogue joins each update with its state row, and SetState later writes one state column back.
 * History, services and the installation claim are rows of their own tables. The fact readers are
 * layered on Fact, so a missing section or field reads as undefined, and then as false or zero.
 */
#include "agent_store.h"

#include "caller_logon.h"
#include "json_text.h"
#include "machine.h"
#include "machine_error.h"
#include "processes.h"
#include "system_errors.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <unistd.h>

namespace sim {

namespace {

// The column name is spliced into the SQL text rather than bound, so only these fixed names ever
// reach a statement. A value outside the enumeration falls back to the installed column.
const char* StateColumn(TUpdateStateField aField) {
  switch (aField) {
  case usfInstalled:
    return "installed";
  case usfHidden:
    return "hidden";
  case usfDownloaded:
    return "downloaded";
  case usfEulaAccepted:
    return "eula_accepted";
  case usfDownloadAgainOnce:
    return "download_again_once";
  case usfRebootRequired:
    return "reboot_required";
  }
  return "installed";
}

// Services and categories repeat all over the catalogue: every update with the same column
// shares one list instead of holding a copy of its own.
class TWordLists {
public:
  // Splits each distinct text once. The returned reference is copied into the entry straight away,
  // before the next call can grow the hash, and QStringList's implicit sharing lets those copies
  // share one buffer.
  const QStringList& Of(const QString& aWords) {
    auto lIt = FLists.find(aWords);
    if (lIt == FLists.end())
      lIt = FLists.insert(aWords, aWords.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return *lIt;
  }

private:
  QHash<QString, QStringList> FLists;
};

// Runs aWork on the machine; a failure of its datastore becomes the agent's own error for it.
void AsAgent(const std::function<void()>& aWork) {
  // Only EMachineError is translated; any other exception passes through unchanged.
  try {
    aWork();
  } catch (const EMachineError&) {
    throw EOleSysError(HRESULT(WU_E_DS_UNEXPECTED));
  }
}

} // namespace

// The faults are copied from the machine once here, so Faults() never touches the datastore.
TAgentStore::TAgentStore(std::shared_ptr<TMachine> aMachine)
    : FMachine(std::move(aMachine)), FFaults(FMachine->AgentFaults()) {}

void TAgentStore::Read(const std::function<void()>& aWork) const {
  AsAgent([&] { FMachine->Store().Read(aWork); });
}

void TAgentStore::Change(const std::function<void()>& aWork) {
  AsAgent([&] { FMachine->Store().Change(aWork); });
}

// A missing field reads as false, so the service counts as disabled when agent.serviceEnabled is
// absent.
void TAgentStore::CheckServiceEnabled() const {
  if (!FactFlag("agent", "serviceEnabled"))
    throw EOleSysError(HRESULT_SERVICE_DISABLED);
}

void TAgentStore::CheckLocalCaller() const {
  if (CallerLogon() == TLogon::Remote)
    throw EOleSysError(E_ACCESSDENIED);
}

void TAgentStore::CheckAdministrator() const {
  bool lElevated = false;
  // The elevation query also runs under AsAgent, so a failing machine reports the datastore error
  // rather than access denied.
  AsAgent([&] { lElevated = FMachine->CallerIsElevated(); });
  if (!lElevated)
    throw EOleSysError(E_ACCESSDENIED);
}

QList<TCatalogueEntry> TAgentStore::Catalogue() const {
  QList<TCatalogueEntry> lEntries;
  Read([&] {
    TStatement lQuery =
        FMachine->Store().Prepare("SELECT u.id, u.revision, u.type, u.deployment_action, "
                                  "u.browse_only, u.auto_select, u.superseded, "
                                  "u.services, u.category_ids, u.document, s.installed, "
                                  "s.hidden, s.downloaded, s.eula_accepted, "
                                  "s.download_again_once, s.reboot_required, u.title FROM "
                                  "updates u JOIN update_state s ON s.id = u.id "
                                  "ORDER BY u.ordinal");
    // One cache per catalogue read, so equal service or category columns within this read share
    // storage.
    TWordLists lWordLists;
    while (lQuery.Step()) {
      TCatalogueEntry lEntry;
      // Indexes follow the SELECT list: the title is column 16, the last one, while the state
      // columns are 10 to 15.
      lEntry.Id = lQuery.Text(0);
      lEntry.Revision = int(lQuery.Integer(1));
      lEntry.Type = int(lQuery.Integer(2));
      lEntry.DeploymentAction = int(lQuery.Integer(3));
      lEntry.BrowseOnly = lQuery.Integer(4) != 0;
      lEntry.AutoSelectOnWebSites = lQuery.Integer(5) != 0;
      lEntry.Superseded = lQuery.Integer(6) != 0;
      lEntry.Services = lWordLists.Of(lQuery.Text(7));
      lEntry.CategoryIds = lWordLists.Of(lQuery.Text(8));
      lEntry.Document = lQuery.Blob(9);
      lEntry.Title = lQuery.Text(16);
      lEntry.Installed = lQuery.Integer(10) != 0;
      lEntry.Hidden = lQuery.Integer(11) != 0;
      lEntry.Downloaded = lQuery.Integer(12) != 0;
      lEntry.EulaAccepted = lQuery.Integer(13) != 0;
      lEntry.DownloadAgainOnce = lQuery.Integer(14) != 0;
      lEntry.RebootRequired = lQuery.Integer(15) != 0;
      lEntries.append(std::move(lEntry));
    }
  });
  return lEntries;
}

void TAgentStore::SetState(const QString& aUpdateId, TUpdateStateField aField, bool aValue) {
  // Built once, outside Change; the value is bound as 0 or 1.
  const QByteArray lSql =
      QByteArray("UPDATE update_state SET ") + StateColumn(aField) + " = ?1 WHERE id = ?2";
  Change([&] {
    FMachine->Store().Prepare(lSql.constData()).Bind(1, qint64(aValue)).Bind(2, aUpdateId).Run();
  });
}

int TAgentStore::HistoryCount() const {
  int lCount = 0;
  Read([&] {
    TStatement lQuery = FMachine->Store().Prepare("SELECT count(*) FROM history");
    // count(*) always yields one row, so the step's result is not checked.
    lQuery.Step();
    lCount = int(lQuery.Integer(0));
  });
  return lCount;
}

QList<QJsonObject> TAgentStore::History() const {
  QList<QJsonObject> lEntries;
  Read([&] {
    TStatement lQuery =
        FMachine->Store().Prepare("SELECT document FROM history ORDER BY ordinal DESC");
    while (lQuery.Step())
      lEntries.append(ParseJson(lQuery.Text(0)));
  });
  return lEntries;
}

void TAgentStore::AppendHistory(const QJsonObject& aEntry) {
  Change([&] {
    FMachine->Store()
        .Prepare("INSERT INTO history(date, document) VALUES (?1, ?2)")
        .Bind(1, aEntry.value("date").toString())
        .Bind(2, CompactJson(aEntry))
        .Run();
  });
}

bool TAgentStore::ClaimInstallation(const QString& aJob) {
  bool lTaken = false;
  Change([&] {
    {
      TStatement lOwner = FMachine->Store().Prepare("SELECT process_id FROM installation_claim");
      if (lOwner.Step() && ProcessRuns(lOwner.Integer(0)))
        return;
    }
    // Writes this process's id and aJob into the row for machine 1, replacing a conflicting row
    // such as the claim of a process that is gone.
    FMachine->Store()
        .Prepare("INSERT OR REPLACE INTO installation_claim(machine, process_id, job) "
                 "VALUES (1, ?1, ?2)")
        .Bind(1, qint64(::getpid()))
        .Bind(2, aJob)
        .Run();
    lTaken = true;
  });
  return lTaken;
}

void TAgentStore::ReleaseInstallation(const QString& aJob) {
  Change([&] {
    // Deleting by job leaves in place a claim that another process's job has taken over.
    FMachine->Store().Prepare("DELETE FROM installation_claim WHERE job = ?1").Bind(1, aJob).Run();
  });
}

QList<QJsonObject> TAgentStore::Services() const {
  QList<QJsonObject> lServices;
  Read([&] {
    TStatement lQuery = FMachine->Store().Prepare("SELECT document FROM services ORDER BY ordinal");
    while (lQuery.Step())
      lServices.append(ParseJson(lQuery.Text(0)));
  });
  return lServices;
}

void TAgentStore::AddService(const QJsonObject& aService) {
  Change([&] {
    // An existing service keeps its place in the list.
    FMachine->Store()
        .Prepare("INSERT INTO services(id, document) VALUES (?1, ?2) "
                 "ON CONFLICT(id) DO UPDATE SET document = excluded.document")
        .Bind(1, aService.value("id").toString())
        .Bind(2, CompactJson(aService))
        .Run();
  });
}

void TAgentStore::RemoveService(const QString& aServiceId) {
  Change([&] {
    FMachine->Store().Prepare("DELETE FROM services WHERE id = ?1").Bind(1, aServiceId).Run();
  });
}

QJsonValue TAgentStore::Fact(const QString& aSection) const {
  QJsonValue lValue;
  Read([&] { lValue = FMachine->Fact(aSection); });
  return lValue;
}

QJsonValue TAgentStore::FactField(const QString& aSection, const QString& aField) const {
  // A section that is missing or not an object becomes an empty object, so each of its fields
  // reads as undefined.
  return Fact(aSection).toObject().value(aField);
}

bool TAgentStore::FactFlag(const QString& aSection, const QString& aField) const {
  return FactField(aSection, aField).toBool();
}

void TAgentStore::SetFactFlag(const QString& aSection, const QString& aField, bool aValue) {
  Change([&] { FMachine->SetFactField(aSection, aField, aValue); });
}

double TAgentStore::TimeScale() const {
  return FactField("timing", "timeScale").toDouble();
}

// For example, a field of 2 seconds with timeScale 0.5 gives 2 × 0.5 × 1000 = 1000 ms. A missing
// field or a missing scale reads as 0 and so gives no delay.
double TAgentStore::DelayMs(const QString& aTimingField) const {
  return FactField("timing", aTimingField).toDouble() * TimeScale() * 1000.0;
}

std::optional<THiveValue> TAgentStore::RegistryValue(const QString& aKeyPath,
                                                     const QString& aName) const {
  std::optional<THiveValue> lValue;
  Read([&] { lValue = FMachine->Registry().Value(aKeyPath, aName); });
  return lValue;
}

} // namespace sim
