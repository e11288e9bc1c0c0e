/*
 * Tests the simulator command-line tool by running it as a separate process and checking its exit
 * code, standard output and error text. Files the tool writes are read back through the simulator
 * library, which can also change a machine directly between runs. The tests cover creating,
 * showing and resetting a machine folder, feeding shown state back as a profile, rejecting a bad
 * profile, and writing the catalogue and installer files. They also check that wrong arguments
 * print the usage text. Exit code 0 is expected on success, 1 on these runtime errors and 2 on
 * usage errors.
 */
#include "machine_fixture.h"
#include "sim/machine_profile.h"
#include "sim/offline_catalogue.h"
#include "sim/simulated_programs.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

namespace {

struct TRun {
  // Stays at −1 unless the run sets it.
  int ExitCode = -1;
  QByteArray Output;
  QString Errors;
};

// The tool's path is built in as CORVALLE_SIM_TOOL. Both streams are read only after the process
// ends or the 60-second wait runs out.
TRun RunTool(const QStringList& aArguments) {
  QProcess lProcess;
  lProcess.start(QStringLiteral(CORVALLE_SIM_TOOL), aArguments);
  lProcess.waitForFinished(60000);
  return TRun{lProcess.exitCode(), lProcess.readAllStandardOutput(),
              QString::fromUtf8(lProcess.readAllStandardError())};
}

} // namespace

class TestCorvalleSimCli : public QObject {
  Q_OBJECT

private slots:
  void CreateShowAndReset() {
    QTemporaryDir lTemporary;
    const QString lFolder = lTemporary.filePath("m");
    // Create, then show, must print exactly the demo profile as JSON.
    QCOMPARE(RunTool({"create", lFolder}).ExitCode, 0);
    const TRun lShown = RunTool({"show", lFolder});
    QCOMPARE(lShown.ExitCode, 0);
    const QJsonObject lState = QJsonDocument::fromJson(lShown.Output).object();
    QCOMPARE(lState, sim::TMachineProfile::Demo());

    // The machine is changed through the library behind the tool's back. Reset must then bring
    // show back to the original state.
    sim::TMachine::Open(lFolder)->SetFactField("agent", "rebootRequired", true);
    QCOMPARE(RunTool({"reset", lFolder}).ExitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(RunTool({"show", lFolder}).Output).object(), lState);

    // Creating in a folder that already holds a machine fails with exit code 1 and leaves the
    // existing machine alone.
    const TRun lAgain = RunTool({"create", lFolder});
    QCOMPARE(lAgain.ExitCode, 1);
    QVERIFY2(lAgain.Errors.contains("already holds a machine"), qPrintable(lAgain.Errors));
  }

  void ShownStateIsAProfile() {
    QTemporaryDir lTemporary;
    const QString lProfile = QStringLiteral(CORVALLE_TEST_DATA "/small.json");
    QCOMPARE(RunTool({"create", lTemporary.filePath("a"), "--profile", lProfile}).ExitCode, 0);
    QFile lShown(lTemporary.filePath("shown.json"));
    QVERIFY(lShown.open(QIODevice::WriteOnly));
    // The shown JSON is saved as a file, so it can be fed back as a profile.
    lShown.write(RunTool({"show", lTemporary.filePath("a")}).Output);
    lShown.close();
    QCOMPARE(RunTool({"create", lTemporary.filePath("b"), "--profile", lShown.fileName()}).ExitCode,
             0);
    // A machine created from a's shown state must show byte for byte the same output as a.
    QCOMPARE(RunTool({"show", lTemporary.filePath("b")}).Output,
             RunTool({"show", lTemporary.filePath("a")}).Output);
  }

  void BadProfileChangesNothing() {
    QTemporaryDir lTemporary;
    QFile lProfile(lTemporary.filePath("broken.json"));
    QVERIFY(lProfile.open(QIODevice::WriteOnly));
    // A string where a boolean is required.
    lProfile.write(R"({"formatVersion": 1, "agent": {"serviceEnabled": "yes"}})");
    lProfile.close();
    const TRun lRun =
        RunTool({"create", lTemporary.filePath("m"), "--profile", lProfile.fileName()});
    QCOMPARE(lRun.ExitCode, 1);
    // The error names the profile file and the dotted path of the bad field.
    QVERIFY2(lRun.Errors.contains(lProfile.fileName() +
                                  ": agent.serviceEnabled: expected true or false, got \"yes\""),
             qPrintable(lRun.Errors));
    // A rejected profile must leave no machine folder behind.
    QVERIFY(!QFileInfo::exists(lTemporary.filePath("m")));
  }

  void CatalogAndInstallerWriteTheirFiles() {
    QTemporaryDir lTemporary;
    const QString lMachine = lTemporary.filePath("m");
    QCOMPARE(RunTool({"create", lMachine, "--profile", CORVALLE_TEST_DATA "/small.json"}).ExitCode,
             0);
    // The output sits in a subfolder that does not exist yet, so the tool must create it.
    const QString lCatalogue = lTemporary.filePath("offline/wsusscn2.cab");
    QCOMPARE(RunTool({"catalog", lMachine, lCatalogue}).ExitCode, 0);
    // The catalogue built from the small profile reads back as a single id.
    QCOMPARE(sim::TOfflineCatalogue::Read(lCatalogue),
             QSet<QString>{"a3f9c1d2-7b6e-4e8a-9c0d-2e1f3a4b5c03"});
    const TRun lNoMachine = RunTool({"catalog", lTemporary.filePath("none"), lCatalogue});
    QCOMPARE(lNoMachine.ExitCode, 1);
    QVERIFY2(lNoMachine.Errors.contains("holds no machine"), qPrintable(lNoMachine.Errors));

    // Signed by the agent's maker unless asked otherwise; a signed file changed afterwards fails
    // the machine's trust check.
    const QString lInstaller = lTemporary.filePath("redist/agent.exe");
    struct TInstallerCase {
      QStringList Options;
      quint32 ExitCode;
      quint32 Trust;
    };
    // Each case gives the installer options and the expected stored exit code and trust result.
    // The largest 32-bit value must survive unchanged, and an unsigned file must fail the trust
    // check.
    for (const TInstallerCase& lCase :
         {TInstallerCase{{}, 0u, 0u},
          TInstallerCase{{"--exit-code", "4294967295"}, 4294967295u, 0u},
          TInstallerCase{{"--unsigned", "--exit-code", "3010"}, 3010u, 0x800B0100u}}) {
      QCOMPARE(RunTool(QStringList{"installer", lInstaller} + lCase.Options).ExitCode, 0);
      const std::optional<sim::TSimulatedExecutable> lWritten =
          sim::TSimulatedPrograms::Read(lInstaller);
      QVERIFY(lWritten);
      QCOMPARE(lWritten->Program, "agentInstaller");
      QCOMPARE(lWritten->Settings.value("version").toString(), "7.6.7600.320");
      QCOMPARE(quint32(lWritten->Settings.value("exitCode").toInteger()), lCase.ExitCode);
      QCOMPARE(sim::TSimulatedPrograms::VerifyTrust(lInstaller), lCase.Trust);
    }
    // The options may come before the output, as run.sh writes them.
    QCOMPARE(RunTool({"installer", "--exit-code", "3010", lInstaller}).ExitCode, 0);
    QCOMPARE(sim::TSimulatedPrograms::Read(lInstaller)->Settings.value("exitCode").toInt(), 3010);
    QCOMPARE(RunTool({"installer", lInstaller}).ExitCode, 0);
    QFile lFile(lInstaller);
    QVERIFY(lFile.open(QIODevice::ReadWrite));
    // Changes one value after signing, so the trust check must fail with a different code.
    const QByteArray lChanged = lFile.readAll().replace("\"exitCode\": 0", "\"exitCode\": 1");
    QVERIFY(lFile.resize(0) && lFile.write(lChanged) == lChanged.size());
    lFile.close();
    QCOMPARE(sim::TSimulatedPrograms::VerifyTrust(lInstaller), 0x80096010u);
    // Rejected exit codes: a negative number, one above the 32-bit range, a decimal, a leading
    // plus sign and hex. Each must give the usage text and exit code 2.
    for (const char* lBad : {"-1", "4294967296", "3.0", "+1", "0x10"}) {
      const TRun lRun = RunTool({"installer", lTemporary.filePath("bad.exe"), "--exit-code", lBad});
      QCOMPARE(lRun.ExitCode, 2);
      QVERIFY2(lRun.Errors.startsWith("usage: corvalle-sim"), lBad);
    }
    // A rejected option must not leave a half-written installer behind.
    QVERIFY(!QFileInfo::exists(lTemporary.filePath("bad.exe")));
  }

  void WrongWordsShowTheUsage() {
    for (const QStringList& lArguments :
         {QStringList(), QStringList{"show"}, QStringList{"create", "x", "--profile"}}) {
      const TRun lRun = RunTool(lArguments);
      QCOMPARE(lRun.ExitCode, 2);
      QVERIFY(lRun.Errors.startsWith("usage: corvalle-sim"));
    }
  }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, since these tests need no widgets.
QTEST_GUILESS_MAIN(TestCorvalleSimCli)
#include "test_corvalle_sim_cli.moc"
