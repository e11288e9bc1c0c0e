#include "machine.h"

#include "caller_logon.h"
#include "json_text.h"
#include "machine_error.h"
#include "machine_profile.h"
#include "simulated_programs.h"
#include "update_codes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace sim {

const QString TMachine::ProfileFileName = QStringLiteral("profile.json");
const QString TMachine::DatastoreFileName = QStringLiteral("machine.db");

namespace {

const QStringList FactSections = {"name", "os", "agent", "timing", "faults", "searchWarnings"};

void WriteProfile(const QString& aFilePath, const QJsonObject& aProfile) {
  QSaveFile lFile(aFilePath);
  if (!lFile.open(QIODevice::WriteOnly) || lFile.write(QJsonDocument(aProfile).toJson()) < 0 ||
      !lFile.commit())
    throw EMachineError(
        QStringLiteral("%1: can't be written: %2").arg(aFilePath, lFile.errorString()));
}

// The update's own description without the state the datastore keeps beside it.
QJsonObject CatalogueEntry(QJsonObject aUpdate) {
  for (const char* lState : {"installed", "hidden", "downloaded", "eulaAccepted"})
    aUpdate.remove(lState);
  QJsonObject lOutcome = aUpdate.value("outcome").toObject();
  lOutcome.remove("needsAnotherDownloadOnce");
  aUpdate.insert("outcome", lOutcome);
  return aUpdate;
}

// Lists kept in a column for searching, joined by blanks.
QString Words(const QJsonArray& aTexts) {
  QStringList lWords;
  for (const QJsonValue& lText : aTexts)
    lWords << lText.toString();
  return lWords.join(QLatin1Char(' '));
}

QString CategoryIds(const QJsonArray& aCategories) {
  QStringList lIds;
  for (const QJsonValue& lCategory : aCategories)
    lIds << lCategory.toObject().value("id").toString();
  return lIds.join(QLatin1Char(' '));
}

// Whether aFolder holds a file aFileName; a folder that isn't there holds none. A folder that
// can't be looked into is not taken for one without a machine: it fails with the system's reason.
bool Holds(const QString& aFolder, const QString& aFileName) {
  const QByteArray lPath = QFile::encodeName(QDir(aFolder).filePath(aFileName));
  struct stat lStatus;
  if (::stat(lPath.constData(), &lStatus) == 0)
    return true;
  const int lError = errno;
  if (lError == ENOENT || lError == ENOTDIR)
    return false;
  throw EMachineError(QStringLiteral("%1: the machine folder can't be read: %2")
                          .arg(aFolder, QString::fromLocal8Bit(std::strerror(lError))));
}

} // namespace

TMachine::TMachine(const QString& aFolder)
    : FFolder(aFolder),
      FStore(std::make_unique<TDatastore>(QDir(aFolder).filePath(DatastoreFileName))),
      FRegistry(*FStore), FAgentFaults(std::make_shared<TAgentFaults>(QJsonArray())) {}

void TMachine::RequireWritableFolder(const QString& aFolder) {
  if (!QDir().mkpath(aFolder))
    throw EMachineError(QStringLiteral("%1: the machine folder can't be created").arg(aFolder));
  QFile lProbe(QDir(aFolder).filePath(QStringLiteral(".write-check")));
  if (!lProbe.open(QIODevice::WriteOnly))
    throw EMachineError(QStringLiteral("%1: the machine folder is not writable").arg(aFolder));
  lProbe.remove();
}

std::unique_ptr<TMachine> TMachine::Create(const QString& aFolder, const QJsonObject& aProfile) {
  if (Holds(aFolder, ProfileFileName) || Holds(aFolder, DatastoreFileName))
    throw EMachineError(QStringLiteral("%1: already holds a machine").arg(aFolder));
  const QJsonObject lProfile = TMachineProfile::Normalize(aProfile, aFolder);
  RequireWritableFolder(aFolder);
  WriteProfile(QDir(aFolder).filePath(ProfileFileName), lProfile);
  return Open(aFolder);
}

bool TMachine::HoldsProfileOnly(const QString& aFolder) {
  return Holds(aFolder, ProfileFileName) && !Holds(aFolder, DatastoreFileName);
}

std::unique_ptr<TMachine> TMachine::Open(const QString& aFolder) {
  const QDir lDir(aFolder);
  if (!Holds(aFolder, ProfileFileName))
    throw EMachineError(
        QStringLiteral("%1: holds no machine (no %2)").arg(aFolder, ProfileFileName));
  RequireWritableFolder(aFolder);
  CallerLogon(); // a logon the variable can't name fails here, rather than in the agent's calls
  // A datastore that is still to be made is made from a profile checked first, so a broken
  // profile leaves the folder as it was.
  std::optional<QJsonObject> lProfile;
  if (!Holds(aFolder, DatastoreFileName))
    lProfile = TMachineProfile::Load(lDir.filePath(ProfileFileName));
  std::unique_ptr<TMachine> lMachine(new TMachine(aFolder));
  if (lMachine->FStore->IsNew())
    lMachine->Populate(lProfile ? *lProfile
                                : TMachineProfile::Load(lDir.filePath(ProfileFileName)));
  lMachine->SyncSystemFolder();
  lMachine->LoadAgentFaults();
  return lMachine;
}

std::unique_ptr<TMachine> TMachine::OpenOrCreate(const QString& aFolder,
                                                 const QJsonObject& aProfile) {
  if (Holds(aFolder, ProfileFileName))
    return Open(aFolder);
  return Create(aFolder, aProfile);
}

void TMachine::Reset() {
  const QJsonObject lProfile = TMachineProfile::Load(QDir(FFolder).filePath(ProfileFileName));
  Populate(lProfile);
  SyncSystemFolder();
}

void TMachine::Populate(const QJsonObject& aProfile) {
  FStore->Change([&] {
    for (const char* lTable :
         {"DELETE FROM facts", "DELETE FROM update_state", "DELETE FROM updates",
          "DELETE FROM services", "DELETE FROM history"})
      FStore->Execute(lTable);
    for (const QString& lSection : FactSections)
      SetFact(lSection, aProfile.value(lSection));
    for (const QJsonValue& lService : aProfile.value("services").toArray())
      FStore->Prepare("INSERT INTO services(id, document) VALUES (?1, ?2)")
          .Bind(1, lService.toObject().value("id").toString())
          .Bind(2, CompactJson(lService.toObject()))
          .Run();
    for (const QJsonValue& lValue : aProfile.value("updates").toArray()) {
      const QJsonObject lUpdate = lValue.toObject();
      const QString lId = lUpdate.value("id").toString();
      FStore
          ->Prepare("INSERT INTO updates(id, revision, type, deployment_action, browse_only, "
                    "auto_select, "
                    "superseded, services, category_ids, title, document) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
          .Bind(1, lId)
          .Bind(2, qint64(lUpdate.value("revision").toInt()))
          .Bind(3, qint64(UpdateTypeCode(lUpdate.value("type").toString())))
          .Bind(4, qint64(DeploymentActionCode(lUpdate.value("deploymentAction").toString())))
          .Bind(5, qint64(lUpdate.value("browseOnly").toBool()))
          .Bind(6, qint64(lUpdate.value("autoSelectOnWebSites").toBool()))
          .Bind(7, qint64(lUpdate.value("superseded").toBool()))
          .Bind(8, Words(lUpdate.value("services").toArray()))
          .Bind(9, CategoryIds(lUpdate.value("categories").toArray()))
          .Bind(10, lUpdate.value("title").toString())
          .Bind(11, CompactJson(CatalogueEntry(lUpdate)))
          .Run();
      FStore
          ->Prepare("INSERT INTO update_state(id, installed, hidden, downloaded, eula_accepted, "
                    "download_again_once) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
          .Bind(1, lId)
          .Bind(2, qint64(lUpdate.value("installed").toBool()))
          .Bind(3, qint64(lUpdate.value("hidden").toBool()))
          .Bind(4, qint64(lUpdate.value("downloaded").toBool()))
          .Bind(5, qint64(lUpdate.value("eulaAccepted").toBool()))
          .Bind(6,
                qint64(
                    lUpdate.value("outcome").toObject().value("needsAnotherDownloadOnce").toBool()))
          .Run();
    }
    for (const QJsonValue& lEntry : aProfile.value("history").toArray())
      FStore->Prepare("INSERT INTO history(date, document) VALUES (?1, ?2)")
          .Bind(1, lEntry.toObject().value("date").toString())
          .Bind(2, CompactJson(lEntry.toObject()))
          .Run();
    FRegistry.Load(aProfile.value("registry").toArray());
  });
}

QJsonValue TMachine::Fact(const QString& aSection) const {
  QJsonValue lValue;
  FStore->Read([&] {
    TStatement lQuery = FStore->Prepare("SELECT document FROM facts WHERE section = ?1");
    lQuery.Bind(1, aSection);
    if (lQuery.Step())
      lValue = ParseJson(lQuery.Text(0)).value("value");
  });
  return lValue;
}

void TMachine::SetFact(const QString& aSection, const QJsonValue& aValue) {
  FStore->Change([&] {
    FStore->Prepare("INSERT OR REPLACE INTO facts(section, document) VALUES (?1, ?2)")
        .Bind(1, aSection)
        .Bind(2, CompactJson(QJsonObject{{"value", aValue}}))
        .Run();
  });
  if (aSection == QLatin1String("faults"))
    FAgentFaults->Set(aValue.toArray());
}

// A datastore too damaged to read its faults fails the agent's own reads soon enough, with the
// agent's error for it.
void TMachine::LoadAgentFaults() {
  try {
    FAgentFaults->Set(Fact("faults").toArray());
  } catch (const EMachineError&) {
  }
}

QJsonValue TMachine::FactField(const QString& aSection, const QString& aField) const {
  return Fact(aSection).toObject().value(aField);
}

void TMachine::SetFactField(const QString& aSection, const QString& aField,
                            const QJsonValue& aValue) {
  FStore->Change([&] {
    QJsonObject lFact = Fact(aSection).toObject();
    lFact.insert(aField, aValue);
    SetFact(aSection, lFact);
  });
}

QJsonObject TMachine::State() const {
  QJsonObject lState{{"formatVersion", TMachineProfile::CurrentFormatVersion}};
  FStore->Read([&] {
    for (const QString& lSection : FactSections)
      lState.insert(lSection, Fact(lSection));
    QJsonArray lServices;
    TStatement lServiceQuery = FStore->Prepare("SELECT document FROM services ORDER BY ordinal");
    while (lServiceQuery.Step())
      lServices.append(ParseJson(lServiceQuery.Text(0)));
    QJsonArray lUpdates;
    TStatement lUpdateQuery =
        FStore->Prepare("SELECT u.document, s.installed, s.hidden, s.downloaded, s.eula_accepted, "
                        "s.download_again_once FROM updates u JOIN update_state s ON s.id = u.id "
                        "ORDER BY u.ordinal");
    while (lUpdateQuery.Step()) {
      QJsonObject lUpdate = ParseJson(lUpdateQuery.Text(0));
      lUpdate.insert("installed", lUpdateQuery.Integer(1) != 0);
      lUpdate.insert("hidden", lUpdateQuery.Integer(2) != 0);
      lUpdate.insert("downloaded", lUpdateQuery.Integer(3) != 0);
      lUpdate.insert("eulaAccepted", lUpdateQuery.Integer(4) != 0);
      QJsonObject lOutcome = lUpdate.value("outcome").toObject();
      lOutcome.insert("needsAnotherDownloadOnce", lUpdateQuery.Integer(5) != 0);
      lUpdate.insert("outcome", lOutcome);
      lUpdates.append(lUpdate);
    }
    QJsonArray lHistory;
    TStatement lHistoryQuery = FStore->Prepare("SELECT document FROM history ORDER BY ordinal");
    while (lHistoryQuery.Step())
      lHistory.append(ParseJson(lHistoryQuery.Text(0)));
    lState.insert("services", lServices);
    lState.insert("updates", lUpdates);
    lState.insert("history", lHistory);
    lState.insert("registry", FRegistry.ToJson());
  });
  return lState;
}

bool TMachine::CallerIsElevated() const {
  return CallerLogon() == TLogon::System || FactField("os", "elevated").toBool();
}

QString TMachine::SystemFolder() const {
  return QDir(FFolder).filePath(QStringLiteral("Windows/System32"));
}

void TMachine::SyncSystemFolder() {
  const QString lFolder = SystemFolder();
  if (!QDir().mkpath(lFolder))
    throw EMachineError(QStringLiteral("%1: the system folder can't be created").arg(lFolder));
  const QString lWusa = QDir(lFolder).filePath(QStringLiteral("wusa.exe"));
  if (FactField("os", "wusaPresent").toBool())
    TSimulatedPrograms::Write(lWusa, TSimulatedExecutable{QStringLiteral("wusa"), {}, {}});
  else
    QFile::remove(lWusa);
}

void TMachine::Restart() {
  FStore->Change([&] {
    SetFactField("agent", "rebootRequired", false);
    SetFactField("agent", "rebootRequiredBeforeInstallation", false);
  });
}

std::optional<quint32> TMachine::RunSimulatedExecutable(const QString& aFilePath,
                                                        const QStringList& aArguments) {
  const std::optional<TSimulatedExecutable> lExecutable = TSimulatedPrograms::Read(aFilePath);
  if (!lExecutable)
    return std::nullopt;
  return TSimulatedPrograms::Run(*this, *lExecutable, aArguments);
}

bool TMachine::IsSimulatedExecutable(const QString& aFilePath) {
  return TSimulatedPrograms::Read(aFilePath).has_value();
}

} // namespace sim
