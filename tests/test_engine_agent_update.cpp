// The agent's self-update without a window: an agent of 7.5 or older stops start-up, and its
// standalone installer is offered alone. The install command downloads it from the download
// server, checks its maker's signature and runs it on a worker task that can't be cancelled; its
// exit code is told, a restart it needs is asked about, and an installer that isn't trusted is
// never run.

#include "download_server.h"
#include "engine_fixture.h"
#include "log_lines.h"

#include "download/download_addresses.h"

#include <QFileInfo>
#include <QTest>

namespace {

const QString Installer = QStringLiteral("windowsupdateagent-7.6-x64.exe");
const QJsonObject OutdatedAgent{{"agent", QJsonObject{{"wuapiVersion", "7.5.7600.256"}}}};

} // namespace

class TestEngineAgentUpdate : public QObject {
  Q_OBJECT

private slots:
  void AnOutdatedAgentIsOfferedItsInstaller() {
    TDownloadServer lServer;
    lServer.ServeInstaller(Installer, sim::TSimulatedPrograms::AgentInstaller(0));
    TEngineFixture lFixture(OutdatedAgent);
    QVERIFY(!lFixture.Started());
    QVERIFY(lFixture.Engine().NeedsAgentUpdate());
    QVERIFY(!lFixture.Engine().Ready());
    QCOMPARE(lFixture.LogTexts(), QStringList({"Windows Update Agent version: 7.5",
                                               "Windows Update Agent needs to be updated to "
                                               "version: 7.6"}));
    QCOMPARE(lFixture.Events.Files.size(), 1u);
    const TOfferedFile lFile = lFixture.Events.Files.front();
    QCOMPARE(lFile.Title, "Windows Update Agent 7.6.7600.320");
    QCOMPARE(lFile.Category, Installer);
    QCOMPARE(lFile.Purpose, fpAgentInstaller);
    QCOMPARE(lFile.Url, TDownloadAddresses::AgentInstaller(Installer));
    QCOMPARE(lFile.FilePath, QDir(lFixture.Folder()).filePath("redist/" + Installer));
    // The start-up check of the file on disk tells that it is to be downloaded.
    QVERIFY(lFixture.WaitUntil([&] { return !lFixture.Engine().Downloader().IsBusy(); }));
    QCOMPARE(lFixture.Events.Updates.back().Id.Value, lFile.Id);
    QCOMPARE(lFixture.Events.Updates.back().StatusText, "Pending for download");
    QCOMPARE(lFixture.Events.Updates.back().Date, TDownloadServer::ServedTime);
    QVERIFY(!lFixture.Engine().IsBusy());
  }

  // The install command downloads the installer first, then checks it and runs it. Its exit
  // code ends its line; a restart it needs is asked about, idle after a decline. A file
  // without its maker's valid signature is never run: it is deleted, so that the next command
  // downloads it again, and the line says why.
  void TheInstallerIsDownloadedCheckedAndRun_data() {
    QTest::addColumn<quint32>("exitCode");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QStringList>("after"); // after the install command's first line
    QTest::addColumn<QString>("version");
    QTest::newRow("success") << 0u << true
                             << QStringList{"Installing \"" + Installer +
                                                "\"... The operation completed successfully",
                                            InstallLine + " Succeeded"}
                             << "7.6.7600.320";
    QTest::newRow("restart") << 3010u << true
                             << QStringList{"Installing \"" + Installer +
                                                "\"... 0x00000BC2 The operation succeeded. "
                                                "Restart the system for the changes to take "
                                                "effect",
                                            InstallLine + " Succeeded",
                                            "Requires a system reboot to complete"}
                             << "7.6.7600.320";
    QTest::newRow("failure") << 1603u << true
                             << QStringList{"Installing \"" + Installer +
                                                "\"... 0x00000643 The installation ended with "
                                                "a fatal error",
                                            InstallLine + " Succeeded"}
                             << "7.5.7600.256";
    QTest::newRow("unsigned") << 0u << false
                              << QStringList{"\"" + Installer +
                                             "\" is not run: its signature does not verify "
                                             "(0x800B0100 No signature was present in the "
                                             "subject). It will be downloaded again"}
                              << "7.5.7600.256";
  }
  void TheInstallerIsDownloadedCheckedAndRun() {
    QFETCH(quint32, exitCode);
    QFETCH(bool, trusted);
    QFETCH(QStringList, after);
    QFETCH(QString, version);
    TDownloadServer lServer;
    sim::TSimulatedExecutable lInstaller = sim::TSimulatedPrograms::AgentInstaller(exitCode);
    if (!trusted)
      lInstaller.Signature = {};
    lServer.ServeInstaller(Installer, lInstaller);
    TEngineFixture lFixture(OutdatedAgent);
    QVERIFY(lFixture.WaitUntil([&] { return !lFixture.Engine().Downloader().IsBusy(); }));
    const TOfferedFile lFile = lFixture.Events.Files.front();
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().Install({{lFile.Id}});
    const bool lRestart = after.last().startsWith("Requires");
    QVERIFY(lRestart ? lFixture.WaitForRestartQuestion() : lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lMark.Log),
             QStringList({DownloadLine, DownloadLine + " Succeeded", InstallLine}) + after);
    QCOMPARE(lFixture.Machine().Machine().FactField("agent", "wuapiVersion").toString(), version);
    QCOMPARE(QFileInfo::exists(lFile.FilePath), trusted);
    // The program ran on a worker task, whose end is told after the program's own.
    if (trusted)
      QVERIFY(lFixture.WaitUntil([&] { return lFixture.Events.Names.contains("task ended"); }));
    else
      QVERIFY(!lFixture.Events.Names.contains("task ended"));
    // The restart question keeps the engine busy until it is answered.
    QCOMPARE(lFixture.Events.States(lMark.Events),
             lRestart ? QStringList({"downloading", "installing"})
                      : QStringList({"downloading", "installing", "idle"}));
    if (lRestart) {
      QVERIFY(lFixture.Events.Names.contains("restart asked, idle after decline"));
      lFixture.Engine().AnswerRestart(false);
      QVERIFY(lFixture.WaitForIdle());
      QCOMPARE(lFixture.LogSize(), lMark.Log + 3 + after.size());
    }
    if (!trusted)
      QCOMPARE(lFixture.Events.Updates.back().Outcome->ResultCode, int(orcFailed));
  }

  // While the start-up check of the installer runs, a command that would download it is
  // ignored, as the downloader would drop the download unreported; once the check has ended,
  // the same command downloads and runs it.
  void ADownloadAskedDuringTheCheckWaitsForItsEnd() {
    TDownloadServer lServer;
    lServer.ServeInstaller(Installer, sim::TSimulatedPrograms::AgentInstaller(0));
    TEngineFixture lFixture(OutdatedAgent);
    QVERIFY(lFixture.Engine().Downloader().IsBusy());
    const TUpdateIds lInstaller{{lFixture.Events.Files.front().Id}};
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().Install(lInstaller);
    QVERIFY(!lFixture.Engine().IsBusy());
    QVERIFY(lFixture.WaitUntil([&] { return !lFixture.Engine().Downloader().IsBusy(); }));
    QCOMPARE(lFixture.LogTexts(lMark.Log), QStringList());
    lFixture.Engine().Install(lInstaller);
    QVERIFY(lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lMark.Log).first(), DownloadLine);
    QCOMPARE(lFixture.LogTexts(lMark.Log).last(), InstallLine + " Succeeded");
    QCOMPARE(lFixture.Machine().Machine().FactField("agent", "wuapiVersion").toString(),
             "7.6.7600.320");
  }
};

QTEST_GUILESS_MAIN(TestEngineAgentUpdate)
#include "test_engine_agent_update.moc"
