#pragma once

#include "machine_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// What one run of corvalle-cli gave: the process's exit status, its stdout (as JSON when it is
// a document) and its stderr.
struct TCliCall {
  int ExitCode = -1;
  QString Out;
  QString Err;
  QJsonObject Json;
};

// A simulated machine in a folder of its own, made from a profile of tests/data with some fields
// changed, that corvalle-cli runs against. corvalle-sim makes it, as a person would; only the
// program opens it. Its downloads go to a host that refuses every connection unless another is
// set; its rules file is one of its own (none until a run adds a rule).
class TCliMachine {
public:
  explicit TCliMachine(const QJsonObject& aChanges = {},
                       const QString& aProfileName = QStringLiteral("window.json")) {
    const QString lProfilePath = Path(QStringLiteral("machine-profile.json"));
    QFile lProfile(lProfilePath);
    lProfile.open(QIODevice::WriteOnly);
    lProfile.write(
        QJsonDocument(TMachineFixture::Merge(TMachineFixture::ReadData(aProfileName), aChanges))
            .toJson());
    lProfile.close();
    QProcess lSim;
    lSim.start(QStringLiteral(CORVALLE_SIM_TOOL), {"create", Folder(), "--profile", lProfilePath});
    if (!lSim.waitForFinished(60000) || lSim.exitStatus() != QProcess::NormalExit ||
        lSim.exitCode() != 0)
      qFatal("corvalle-sim made no machine of %s: %s", qPrintable(aProfileName),
             lSim.readAllStandardError().constData());
  }

  QString Folder() const { return FTemporary.filePath(QStringLiteral("machine")); }
  void SetDownloadHost(const QString& aHost) { FDownloadHost = aHost; }
  // The logon the program's processes declare to the machine: "remote" for a remote shell's.
  void SetLogon(const QString& aLogon) { FLogon = aLogon; }
  QString Path(const QString& aName) const { return FTemporary.filePath(aName); }
  QString RulesFile() const { return Path(QStringLiteral("rules.json")); }

  // Starts the program; the caller waits for it.
  void Start(QProcess& aProcess, const QStringList& aArguments,
             const QString& aMachine = QString()) const {
    QProcessEnvironment lEnvironment = QProcessEnvironment::systemEnvironment();
    lEnvironment.insert("CORVALLE_MACHINE", aMachine.isEmpty() ? Folder() : aMachine);
    lEnvironment.insert("CORVALLE_DOWNLOAD_HOST", FDownloadHost);
    lEnvironment.insert("CORVALLE_RULES", RulesFile());
    if (!FLogon.isEmpty())
      lEnvironment.insert("CORVALLE_LOGON", FLogon);
    aProcess.setProcessEnvironment(lEnvironment);
    aProcess.setWorkingDirectory(FTemporary.path());
    aProcess.start(QStringLiteral(CORVALLE_CLI_TOOL), aArguments);
  }

  TCliCall Run(const QStringList& aArguments, const QString& aMachine = QString()) const {
    QProcess lProcess;
    Start(lProcess, aArguments, aMachine);
    lProcess.waitForFinished(60000);
    return Ended(lProcess);
  }

  // Waits until the running program's stderr has told aText.
  static bool WaitForStderr(QProcess& aProcess, const QByteArray& aText) {
    QByteArray lErr;
    return QTest::qWaitFor(
        [&] {
          lErr += aProcess.readAllStandardError();
          return lErr.contains(aText);
        },
        30000);
  }

  // Ctrl+C for the running program; answers whether it ended within 30 s.
  static bool Interrupt(QProcess& aProcess) {
    ::kill(pid_t(aProcess.processId()), SIGINT);
    return aProcess.waitForFinished(30000);
  }

  static TCliCall Ended(QProcess& aProcess) {
    TCliCall lCall{aProcess.exitStatus() == QProcess::NormalExit ? aProcess.exitCode() : -1,
                   QString::fromUtf8(aProcess.readAllStandardOutput()),
                   QString::fromUtf8(aProcess.readAllStandardError()),
                   {}};
    lCall.Json = QJsonDocument::fromJson(lCall.Out.toUtf8()).object();
    return lCall;
  }

private:
  QTemporaryDir FTemporary;
  QString FDownloadHost = QStringLiteral("127.0.0.1:1");
  QString FLogon;
};
