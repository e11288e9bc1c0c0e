// The fleet example (examples/ansible/install.yml) run for real by ansible-playbook on 20
// simulated machines, each host with its own machine: every host's result, the restart of
// exactly the hosts that needed one, and a second run that changes nothing.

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

// Every fifth host has an update that asks for a restart.
bool NeedsRestart(int aIndex) {
  return aIndex % 5 == 0;
}

QJsonObject RestartingUpdate() {
  QJsonArray lUpdates = TMachineFixture::ReadData("window.json").value("updates").toArray();
  lUpdates[0] = TMachineFixture::Merge(lUpdates[0].toObject(),
                                       {{"outcome", QJsonObject{{"installRebootRequired", true}}}});
  return {{"updates", lUpdates}};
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
      lText += QStringLiteral("    %1:\n      corvalle_machine: %2\n")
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
      FMachines.push_back(
          std::make_unique<TCliMachine>(NeedsRestart(i) ? RestartingUpdate() : QJsonObject()));
  }

  void EveryHostInstallsThenNothingChanges() {
    const QString lInventory = Inventory();
    const QString lFirst = RunPlaybook(lInventory, FFolder.filePath("first"));
    for (int i = 0; i < Hosts; ++i) {
      const QString lHost = HostName(i);
      const QJsonObject lResult = ReadJson(FFolder.filePath("first/" + lHost + ".json"));
      QVERIFY2(lResult["installed_update_count"].toInt() == 4, qPrintable(lHost + "\n" + lFirst));
      QCOMPARE(lResult["changed"].toBool(), true);
      QCOMPARE(lResult["reboot_required"].toBool(), NeedsRestart(i));
      const QString lRestart = FFolder.filePath("first/" + lHost + ".reboot.json");
      QCOMPARE(QFileInfo::exists(lRestart), NeedsRestart(i));
      if (NeedsRestart(i))
        QCOMPARE(ReadJson(lRestart)["rebooted"].toBool(), true);
      QCOMPARE(FMachines[size_t(i)]->Run({"reboot-status"}).ExitCode, 0);
      QVERIFY(lFirst.contains(
          QRegularExpression(lHost + R"(\s*: ok=\d+\s+changed=[12]\s+unreachable=0\s+failed=0)")));
    }

    const QString lSecond = RunPlaybook(lInventory, FFolder.filePath("second"));
    for (int i = 0; i < Hosts; ++i) {
      const QString lHost = HostName(i);
      const QJsonObject lResult = ReadJson(FFolder.filePath("second/" + lHost + ".json"));
      QVERIFY2(lResult["exit_code"].toInt() == 0, qPrintable(lHost + "\n" + lSecond));
      QCOMPARE(lResult["changed"].toBool(), false);
      QCOMPARE(lResult["found_update_count"].toInt(), 0);
      QVERIFY2(lSecond.contains(QRegularExpression(
                   lHost + R"(\s*: ok=\d+\s+changed=0\s+unreachable=0\s+failed=0)")),
               qPrintable(lSecond));
    }
  }
};

QTEST_GUILESS_MAIN(TestCliFleet)
#include "test_cli_fleet.moc"
