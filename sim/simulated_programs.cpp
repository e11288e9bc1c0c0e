#include "simulated_programs.h"

#include "caller_logon.h"
#include "json_text.h"
#include "machine.h"
#include "machine_error.h"
#include "system_errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QThread>
#include <algorithm>

namespace sim {

namespace {

const QByteArray Marker = QByteArrayLiteral("CORVALLE-SIMULATED-EXECUTABLE\n");

void Pause(TMachine& aMachine, const QString& aSecondsField) {
  const double lSeconds = aMachine.FactField("timing", aSecondsField).toDouble() *
                          aMachine.FactField("timing", "timeScale").toDouble();
  QThread::msleep(static_cast<unsigned long>(lSeconds * 1000));
}

// The switches of an unattended run; wusa.exe and the agent installer take both.
bool IsUnattendedSwitch(const QString& aArgument) {
  return aArgument.compare("/quiet", Qt::CaseInsensitive) == 0 ||
         aArgument.compare("/norestart", Qt::CaseInsensitive) == 0;
}

// The Windows update standalone installer; only its removal of an update is simulated:
// wusa.exe /uninstall /kb:NNN [/quiet] [/norestart]
quint32 RunWusa(TMachine& aMachine, const QStringList& aArguments) {
  // Windows keeps the standalone installer from a network logon too.
  if (CallerLogon() == TLogon::Remote)
    return ERROR_ACCESS_DENIED;
  QString lKb;
  bool lUninstall = false;
  for (const QString& lArgument : aArguments) {
    if (lArgument.compare("/uninstall", Qt::CaseInsensitive) == 0)
      lUninstall = true;
    else if (lArgument.startsWith("/kb:", Qt::CaseInsensitive))
      lKb = lArgument.mid(4);
    else if (!IsUnattendedSwitch(lArgument))
      return ERROR_INVALID_PARAMETER;
  }
  if (!lUninstall || lKb.isEmpty())
    return ERROR_INVALID_PARAMETER;

  Pause(aMachine, "uninstallSecondsPerUpdate");
  quint32 lExitCode = WU_S_ALREADY_UNINSTALLED;
  TDatastore& lStore = aMachine.Store();
  lStore.Change([&] {
    TStatement lQuery =
        lStore.Prepare("SELECT u.id, u.document FROM updates u JOIN update_state s ON s.id = u.id "
                       "WHERE s.installed = 1 ORDER BY u.ordinal");
    while (lQuery.Step()) {
      const QJsonObject lUpdate = QJsonDocument::fromJson(lQuery.Text(1).toUtf8()).object();
      if (!lUpdate.value("kbArticleIds").toArray().contains(lKb))
        continue;
      if (!lUpdate.value("isUninstallable").toBool()) {
        lExitCode = WU_E_UH_DOESNOTSUPPORTACTION;
        return;
      }
      lExitCode =
          lUpdate.value("outcome").toObject().value("wusaExitCode").toString().toUInt(nullptr, 16);
      if (lExitCode != ERROR_SUCCESS && lExitCode != ERROR_SUCCESS_REBOOT_REQUIRED)
        return;
      lStore.Prepare("UPDATE update_state SET installed = 0 WHERE id = ?1")
          .Bind(1, lQuery.Text(0))
          .Run();
      const QJsonObject lEntry{{"operation", "uninstallation"},
                               {"resultCode", 2},
                               {"hresult", "0x00000000"},
                               {"date", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                               {"updateId", lUpdate.value("id")},
                               {"revision", lUpdate.value("revision")},
                               {"title", lUpdate.value("title")},
                               {"description", lUpdate.value("description")},
                               {"supportUrl", lUpdate.value("supportUrl")},
                               {"clientApplicationId", "wusa"},
                               {"serverSelection", 0},
                               {"serviceId", "00000000-0000-0000-0000-000000000000"},
                               {"categories", lUpdate.value("categories")}};
      lStore.Prepare("INSERT INTO history(date, document) VALUES (?1, ?2)")
          .Bind(1, lEntry.value("date").toString())
          .Bind(2, CompactJson(lEntry))
          .Run();
      if (lExitCode == ERROR_SUCCESS_REBOOT_REQUIRED)
        aMachine.SetFactField("agent", "rebootRequired", true);
      return;
    }
  });
  return lExitCode;
}

// The numbers of a version, so that versions compare as numbers; no version at all (a missing
// wuapi.dll) comes before every version.
QList<int> VersionNumbers(const QJsonValue& aVersion) {
  QList<int> lNumbers;
  if (aVersion.isString())
    for (const QString& lPart : aVersion.toString().split(QLatin1Char('.')))
      lNumbers << lPart.toInt();
  return lNumbers;
}

// The Windows Update Agent's standalone installer: <installer> [/quiet] [/norestart]. A
// successful run brings the agent up to the installer's version and never takes it down. The
// agent it brings has the API level of the version's first two numbers, as the 7.x agents do.
quint32 RunAgentInstaller(TMachine& aMachine, const QJsonObject& aSettings,
                          const QStringList& aArguments) {
  if (!std::all_of(aArguments.begin(), aArguments.end(), IsUnattendedSwitch))
    return ERROR_INVALID_PARAMETER;

  Pause(aMachine, "installSecondsPerUpdate");
  const quint32 lExitCode = quint32(aSettings.value("exitCode").toInteger());
  if (lExitCode != ERROR_SUCCESS && lExitCode != ERROR_SUCCESS_REBOOT_REQUIRED)
    return lExitCode;
  const QString lVersion = aSettings.value("version").toString();
  const QList<int> lNumbers = VersionNumbers(lVersion);
  aMachine.Store().Change([&] {
    if (VersionNumbers(aMachine.FactField("agent", "wuapiVersion")) < lNumbers) {
      aMachine.SetFactField("agent", "wuapiVersion", lVersion);
      aMachine.SetFactField("agent", "productVersion", lVersion);
    }
    const QList<int> lApiLevel{aMachine.FactField("agent", "apiMajorVersion").toInt(),
                               aMachine.FactField("agent", "apiMinorVersion").toInt()};
    if (lApiLevel < lNumbers.mid(0, 2)) {
      aMachine.SetFactField("agent", "apiMajorVersion", lNumbers.value(0));
      aMachine.SetFactField("agent", "apiMinorVersion", lNumbers.value(1));
    }
    if (lExitCode == ERROR_SUCCESS_REBOOT_REQUIRED)
      aMachine.SetFactField("agent", "rebootRequired", true);
  });
  return lExitCode;
}

// What a signature vouches for: the program and its settings, byte for byte as written.
QString Digest(const TSimulatedExecutable& aExecutable) {
  const QJsonObject lSigned{{"program", aExecutable.Program}, {"settings", aExecutable.Settings}};
  return QString::fromLatin1(
      QCryptographicHash::hash(QJsonDocument(lSigned).toJson(QJsonDocument::Compact),
                               QCryptographicHash::Sha256)
          .toHex());
}

} // namespace

const QString TSimulatedPrograms::TrustedMaker = QStringLiteral("Microsoft Corporation");

TSimulatedExecutable TSimulatedPrograms::Signed(TSimulatedExecutable aExecutable) {
  aExecutable.Signature = QJsonObject{{"signer", TrustedMaker}, {"sha256", Digest(aExecutable)}};
  return aExecutable;
}

quint32 TSimulatedPrograms::VerifyTrust(const QString& aFilePath) {
  const std::optional<TSimulatedExecutable> lExecutable = Read(aFilePath);
  if (!lExecutable || lExecutable->Signature.isEmpty())
    return TRUST_E_NOSIGNATURE;
  if (lExecutable->Signature.value("sha256").toString() != Digest(*lExecutable))
    return TRUST_E_BAD_DIGEST;
  if (lExecutable->Signature.value("signer").toString() != TrustedMaker)
    return TRUST_E_SUBJECT_NOT_TRUSTED;
  return ERROR_SUCCESS;
}

TSimulatedExecutable TSimulatedPrograms::AgentInstaller(quint32 aExitCode) {
  return Signed(TSimulatedExecutable{
      QStringLiteral("agentInstaller"),
      QJsonObject{{"version", "7.6.7600.320"}, {"exitCode", qint64(aExitCode)}},
      {}});
}

std::optional<TSimulatedExecutable> TSimulatedPrograms::Read(const QString& aFilePath) {
  QFile lFile(aFilePath);
  if (!lFile.open(QIODevice::ReadOnly) || lFile.read(Marker.size()) != Marker)
    return std::nullopt;
  const QJsonObject lDocument = QJsonDocument::fromJson(lFile.readAll()).object();
  return TSimulatedExecutable{lDocument.value("program").toString(),
                              lDocument.value("settings").toObject(),
                              lDocument.value("signature").toObject()};
}

void TSimulatedPrograms::Write(const QString& aFilePath, const TSimulatedExecutable& aExecutable) {
  QSaveFile lFile(aFilePath);
  QJsonObject lDocument{{"program", aExecutable.Program}, {"settings", aExecutable.Settings}};
  if (!aExecutable.Signature.isEmpty())
    lDocument.insert("signature", aExecutable.Signature);
  if (!lFile.open(QIODevice::WriteOnly) || lFile.write(Marker) < 0 ||
      lFile.write(QJsonDocument(lDocument).toJson()) < 0 || !lFile.commit())
    throw EMachineError(
        QStringLiteral("%1: can't be written: %2").arg(aFilePath, lFile.errorString()));
}

quint32 TSimulatedPrograms::Run(TMachine& aMachine, const TSimulatedExecutable& aExecutable,
                                const QStringList& aArguments) {
  // A program that finds the update datastore damaged ends with the agent's error for it, as a
  // process ends with its failure instead of taking its caller down.
  try {
    if (aExecutable.Program == QLatin1String("wusa"))
      return RunWusa(aMachine, aArguments);
    if (aExecutable.Program == QLatin1String("agentInstaller"))
      return RunAgentInstaller(aMachine, aExecutable.Settings, aArguments);
    return ERROR_BAD_EXE_FORMAT;
  } catch (const EMachineError&) {
    return WU_E_DS_UNEXPECTED;
  }
}

} // namespace sim
