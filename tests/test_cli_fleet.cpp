// The fleet example (examples/ansible/install.yml) run for real by ansible-playbook, as it is
// shipped, on 20 fresh demo machines, each host with its own and reached as a remote shell, whose
// work the playbook runs as a scheduled task: every host installs, restarts and installs what the
// restart stood in the way of; a second run changes nothing. Each run ends with the report of its
// hosts.

#include "cli_machine.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

constexpr int Hosts = 20;

QString HostName(int aIndex) {
  return QStringLiteral("sim%1").arg(aIndex + 1, 2, 10, QLatin1Char('0'));
}

// The demo machine as it is, its clock a hundred times faster.
const QJsonObject FasterClock{{"timing", QJsonObject{{"timeScale", 0.01}}}};

// The state counts of the report of aFolder, whose page the playbook wrote.
QJsonObject ReportedStates(const QString& aFolder) {
  if (!QFileInfo::exists(aFolder + "/report.html"))
    return {};
  QProcess lReport;
  lReport.start(CORVALLE_CLI_TOOL, {"report", aFolder, "--json"});
  lReport.waitForFinished(60000);
  const QJsonObject lJson = QJsonDocument::fromJson(lReport.readAllStandardOutput()).object();
  return lReport.exitCode() == 0 && lJson["host_count"].toInt() == Hosts
             ? lJson["state_counts"].toObject()
             : QJsonObject{{"failed report", lJson}};
}

QJsonObject EveryHost(const char* aState) {
  QJsonObject lCounts{{"done", 0},          {"restart_pending", 0}, {"failed", 0},
                      {"agent_failure", 0}, {"nothing_to_do", 0},   {"unreadable", 0}};
  lCounts[aState] = Hosts;
  return lCounts;
}

QJsonObject ReadJson(const QString& aPath) {
  QFile lFile(aPath);
  lFile.open(QIODevice::ReadOnly);
  return QJsonDocument::fromJson(lFile.readAll()).object();
}

} // namespace

class TestCliFleet : public QObject {
  Q_OBJECT

  QString FPlaybook;
  std::vector<std::unique_ptr<TCliMachine>> FMachines;
  QTemporaryDir FFolder;

  QString Inventory() {
    QString lText =
        QStringLiteral("corvalle:\n  vars:\n    ansible_connection: local\n"
                       "    ansible_python_interpreter: \"{{ ansible_playbook_python }}\"\n"
                       "  hosts:\n");
    for (int i = 0; i < Hosts; ++i)
      lText += QStringLiteral("    %1:\n      corvalle_machine: %2\n      corvalle_logon: remote\n")
                   .arg(HostName(i), FMachines[size_t(i)]->Folder());
    const QString lPath = FFolder.filePath("inventory.yml");
    QFile lFile(lPath);
    lFile.open(QIODevice::WriteOnly);
    lFile.write(lText.toUtf8());
    return lPath;
  }

  // Runs the playbook, the results going to aReports; answers its output.
  QString RunPlaybook(const QString& aInventory, const QString& aReports) {
    QDir().mkpath(aReports);
    QProcess lProcess;
    QProcessEnvironment lEnvironment = QProcessEnvironment::systemEnvironment();
    lEnvironment.insert("CORVALLE_DOWNLOAD_HOST", "127.0.0.1:1");
    lEnvironment.insert("ANSIBLE_NOCOLOR", "1");
    lEnvironment.insert("ANSIBLE_LOCAL_TEMP", FFolder.filePath("ansible-tmp"));
    lEnvironment.insert("ANSIBLE_HOME", FFolder.filePath("ansible-home"));
    lProcess.setProcessEnvironment(lEnvironment);
    lProcess.setProcessChannelMode(QProcess::MergedChannels);
    lProcess.start(FPlaybook,
                   {"-i", aInventory, "--forks", "10",
                    CORVALLE_SOURCE_DIR "/examples/ansible/install.yml", "-e",
                    "corvalle_cli=" CORVALLE_CLI_TOOL, "-e", "corvalle_report_dir=" + aReports});
    lProcess.waitForFinished(240000);
    const QString lOutput = QString::fromUtf8(lProcess.readAll());
    if (lProcess.exitCode() != 0)
      qWarning("%s", qPrintable(lOutput));
    return lOutput;
  }

private slots:
  void initTestCase() {
    FPlaybook = QStandardPaths::findExecutable("ansible-playbook");
    if (FPlaybook.isEmpty())
      QSKIP("ansible-playbook is not installed (Debian's ansible-core, see scripts/setup.sh)");
    for (int i = 0; i < Hosts; ++i)
      FMachines.push_back(std::make_unique<TCliMachine>(
          FasterClock, QStringLiteral("../../resources/machines/demo.json")));
  }

  // On the demo machine the cumulative update leaves a restart pending, and the agent installs
  // the antivirus definitions only after it: the first round installs the rest, the restart
  // follows, the second round installs the definitions, and no third round is needed.
  void EveryHostInstallsThenNothingChanges() {
    const QString lInventory = Inventory();
    const QString lFirst = RunPlaybook(lInventory, FFolder.filePath("first"));
    for (int i = 0; i < Hosts; ++i) {
      const QString lHost = HostName(i);
      const auto lResult = [&](const QString& aName) {
        return ReadJson(FFolder.filePath("first/" + lHost + "." + aName + ".json"));
      };
      const QJsonObject lRound1 = lResult("install-1");
      QVERIFY2(lRound1["exit_code"].toInt() == 3010, qPrintable(lHost + "\n" + lFirst));
      QCOMPARE(lRound1["failed_update_count"].toInt(), 0);
      QCOMPARE(lRound1["remaining_update_count"].toInt(), 1);
      QCOMPARE(lResult("reboot-1")["rebooted"].toBool(), true);
      const QJsonObject lRound2 = lResult("install-2");
      QCOMPARE(lRound2["exit_code"].toInt(), 0);
      QCOMPARE(lRound2["installed_update_count"].toInt(), 1);
      QVERIFY(!QFileInfo::exists(FFolder.filePath("first/" + lHost + ".install-3.json")));
      QCOMPARE(FMachines[size_t(i)]->Run({"reboot-status"}).ExitCode, 0);
      QVERIFY(lFirst.contains(
          QRegularExpression(lHost + R"(\s*: ok=\d+\s+changed=3\s+unreachable=0\s+failed=0)")));
    }

    QCOMPARE(ReportedStates(FFolder.filePath("first")), EveryHost("done"));

    const QString lSecond = RunPlaybook(lInventory, FFolder.filePath("second"));
    for (int i = 0; i < Hosts; ++i) {
      const QString lHost = HostName(i);
      const QJsonObject lResult = ReadJson(FFolder.filePath("second/" + lHost + ".install-1.json"));
      QVERIFY2(lResult["exit_code"].toInt() == 0, qPrintable(lHost + "\n" + lSecond));
      QCOMPARE(lResult["changed"].toBool(), false);
      QVERIFY(!QFileInfo::exists(FFolder.filePath("second/" + lHost + ".install-2.json")));
      QVERIFY2(lSecond.contains(QRegularExpression(
                   lHost + R"(\s*: ok=\d+\s+changed=0\s+unreachable=0\s+failed=0)")),
               qPrintable(lSecond));
    }
    QCOMPARE(ReportedStates(FFolder.filePath("second")), EveryHost("nothing_to_do"));
  }
};

QTEST_GUILESS_MAIN(TestCliFleet)
#include "test_cli_fleet.moc"
