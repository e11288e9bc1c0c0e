// What every operation of the engine shares, without a window: a cancelled job ends aborted and
// changes nothing; a failed one tells its code and leaves the engine idle; one operation runs at
// a time, whatever is asked meanwhile; hiding moves an update once the agent stored the flag.

#include "engine_fixture.h"
#include "log_lines.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString InstallingA = QStringLiteral("Installing \"Security Update A (KB5000001)\"...");
const QString DownloadingC = QStringLiteral("Downloading \"Update C (KB5000003)\"...");
const QString UninstallingE = QStringLiteral("Uninstalling \"Installed Update E (KB5000005)\"...");

// The operations a test asks for, by name: each one on updates of tests/data/window.json.
const QStringList Operations{"search", "download", "install",         "uninstall",
                             "hide",   "unhide",   "decline restart", "accept restart"};

void Ask(TUpdateEngine& aEngine, const QString& aOperation) {
  if (aOperation == "search")
    aEngine.Search();
  else if (aOperation == "download")
    aEngine.Download(UpdateIds({3}));
  else if (aOperation == "install")
    aEngine.Install(UpdateIds({1, 3}));
  else if (aOperation == "uninstall")
    aEngine.Uninstall(UpdateIds({5}));
  else if (aOperation == "hide")
    aEngine.SetHidden(UpdateIds({3}), true);
  else if (aOperation == "unhide")
    aEngine.SetHidden(UpdateIds({6}), false);
  else if (aOperation == "decline restart")
    aEngine.AnswerRestart(false);
  else if (aOperation == "accept restart")
    aEngine.AnswerRestart(true);
  else
    qFatal("no operation %s", qPrintable(aOperation));
}

// Update A downloaded; the simulated work takes no time unless aTiming says otherwise, and real
// time then.
QJsonObject Timed(const QJsonObject& aTiming, const QJsonObject& aMore = {}) {
  QJsonArray lUpdates = TMachineFixture::ReadData("window.json").value("updates").toArray();
  lUpdates[0] = TMachineFixture::Merge(lUpdates[0].toObject(), {{"downloaded", true}});
  const QJsonObject lTiming{{"timeScale", 1},
                            {"searchSeconds", 0},
                            {"installSecondsPerUpdate", 0},
                            {"uninstallSecondsPerUpdate", 0}};
  return TMachineFixture::Merge({{"updates", lUpdates}, {"timing", lTiming}},
                                TMachineFixture::Merge({{"timing", aTiming}}, aMore));
}

// Whether the machine has what it was made with installed and hidden (E and F), and never
// restarted.
bool Untouched(TEngineFixture& aFixture) {
  return aFixture.StoredIds("installed") == QStringList{UpdateId(5)} &&
         aFixture.StoredIds("hidden") == QStringList{UpdateId(6)} &&
         aFixture.Machine().RestartCount() == 0;
}

} // namespace

class TestEngineFlows : public QObject {
  Q_OBJECT

private slots:
  // Cancelled while it runs, the job's lines end aborted, the engine is idle and the machine
  // keeps what it had; an install command cancelled while it downloads installs nothing. An
  // abort the agent refuses is told, and the job runs to its end.
  void ACancelledJobChangesNothing_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("started"); // the line to wait for before cancelling
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("search") << Timed({{"searchSeconds", 1000}}) << "search" << SearchLine << false
                            << QStringList{SearchLine, SearchLine + " Aborted"};
    QTest::newRow("download") << Timed({{"downloadBytesPerSecond", 1024}}) << "download"
                              << DownloadingC << false
                              << QStringList{DownloadLine, DownloadingC + " Aborted",
                                             DownloadLine + " Aborted"};
    QTest::newRow("install, while it downloads")
        << Timed({{"downloadBytesPerSecond", 1024}}) << "install" << DownloadingC << false
        << QStringList{DownloadLine, DownloadingC + " Aborted", DownloadLine + " Aborted"};
    QTest::newRow("install, while it installs")
        << Timed({{"installSecondsPerUpdate", 1000}}) << "install" << InstallingA << false
        << QStringList{DownloadLine, DownloadingC + " Succeeded", DownloadLine + " Succeeded",
                       InstallLine,  InstallingA + " Aborted",    InstallLine + " Aborted"};
    QTest::newRow("search, abort refused")
        << Timed({{"searchSeconds", 0.2}},
                 TMachineFixture::Fault("ISearchJob.RequestAbort", "0x80240001"))
        << "search" << SearchLine << true
        << QStringList{SearchLine, "Failed with error code: 0x80240001", SearchLine + " Succeeded"};
  }
  void ACancelledJobChangesNothing() {
    QFETCH(QJsonObject, changes);
    QFETCH(QString, operation);
    QFETCH(QString, started);
    QFETCH(bool, refused);
    QFETCH(QStringList, lines);
    TEngineFixture lFixture(changes);
    if (operation != "search")
      QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    Ask(lFixture.Engine(), operation);
    QVERIFY(lFixture.WaitUntil([&] { return lFixture.LogTexts(lMark.Log).contains(started); }));
    QVERIFY(lFixture.Engine().Cancellable());
    QCOMPARE(lFixture.Engine().Cancel(), !refused);
    QVERIFY(lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lMark.Log), lines);
    QVERIFY(Untouched(lFixture));
    QCOMPARE(lFixture.StoredIds("downloaded").contains(UpdateId(3)),
             lines.contains(DownloadingC + " Succeeded"));
  }

  // A job the agent refuses to start, that ends with an error, fails for an update, or whose end
  // can't be read: the log names the code, and the engine is idle, without a search after it.
  void AFailedJobTellsItsCodeAndEndsIdle_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("line"); // the line that names the code
    const auto lFault = [](const QString& aCall) {
      return Timed({}, TMachineFixture::Fault(aCall, "0x80240001"));
    };
    const QString lCode = QStringLiteral("Failed with error code: 0x80240001");
    QTest::newRow("search refused")
        << lFault("IUpdateSearcher.BeginSearch") << "search" << SearchLine + " " + lCode;
    QTest::newRow("search ends in error")
        << lFault("IUpdateSearcher.EndSearch") << "search" << SearchLine + " " + lCode;
    QTest::newRow("search result unreadable")
        << lFault("ISearchResult.ResultCode") << "search" << lCode;
    QTest::newRow("download refused")
        << lFault("IUpdateDownloader.BeginDownload") << "download" << DownloadLine + " " + lCode;
    QTest::newRow("download ends in error")
        << lFault("IUpdateDownloader.EndDownload") << "download" << DownloadLine + " " + lCode;
    QTest::newRow("installation refused")
        << lFault("IUpdateInstaller.BeginInstall") << "install" << InstallLine + " " + lCode;
    QTest::newRow("installation ends in error")
        << lFault("IUpdateInstaller.EndInstall") << "install" << InstallLine + " " + lCode;
    QTest::newRow("installation's end unreadable")
        << lFault("IInstallationResult.RebootRequired") << "install" << lCode;
    QJsonArray lUpdates = TMachineFixture::ReadData("window.json").value("updates").toArray();
    for (const int lIndex : {0, 2})
      lUpdates[lIndex] =
          TMachineFixture::Merge(lUpdates[lIndex].toObject(),
                                 {{"outcome", QJsonObject{{"installHResult", "0x80070643"}}}});
    QTest::newRow("an update fails")
        << Timed({}, {{"updates", lUpdates}}) << "install"
        << InstallingA + " Failed (0x80070643). The installation ended with a fatal error";
    QTest::newRow("removal refused")
        << Timed({}, TMachineFixture::Merge(
                         TMachineFixture::Fault("IUpdateInstaller.BeginUninstall", "0x80240001"),
                         {{"os", QJsonObject{{"wusaPresent", false}}}}))
        << "uninstall" << UninstallLine + " " + lCode;
  }
  void AFailedJobTellsItsCodeAndEndsIdle() {
    QFETCH(QJsonObject, changes);
    QFETCH(QString, operation);
    QFETCH(QString, line);
    TEngineFixture lFixture(changes);
    if (operation != "search")
      QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    Ask(lFixture.Engine(), operation);
    QVERIFY(lFixture.WaitForIdle());
    QTest::qWait(50);
    const QStringList lLines = lFixture.LogTexts(lMark.Log);
    QVERIFY2(lLines.contains(line), qPrintable(lLines.join('\n')));
    QCOMPARE(lFixture.Engine().State(), esIdle);
    if (operation != "search")
      QCOMPARE(lLines.filter(SearchLine), QStringList());
  }

  // Whatever is asked while an operation runs (another operation, hiding, an answer to a
  // restart question nobody asked) starts nothing: the running operation goes on to its end as
  // it would alone, and the machine shows nothing of what was asked meanwhile.
  void OneOperationRunsAtATime_data() {
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("installed");
    struct TRunning {
      QString Operation;
      QStringList Lines;
      QStringList States;
      QStringList Installed;
    };
    const QStringList lSearch{SearchLine, SearchLine + " Succeeded"};
    const QList<TRunning> lRunning{
        {"search", lSearch, {"searching", "idle"}, {UpdateId(5)}},
        {"install",
         QStringList{InstallLine, InstallingA + " Succeeded", InstallLine + " Succeeded"} + lSearch,
         {"installing", "searching", "idle"},
         {UpdateId(1), UpdateId(5)}},
        {"uninstall",
         QStringList{UninstallLine, UninstallingE + " The operation completed successfully",
                     UninstallLine + " Succeeded"} +
             lSearch,
         {"uninstalling", "searching", "idle"},
         {}}};
    for (const TRunning& lRun : lRunning)
      for (const QString& lAsked : Operations)
        QTest::addRow("%s while %s", qPrintable(lAsked), qPrintable(lRun.Operation))
            << lRun.Operation << lAsked << lRun.Lines << lRun.States << lRun.Installed;
  }
  void OneOperationRunsAtATime() {
    QFETCH(QString, running);
    QFETCH(QString, asked);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, states);
    QFETCH(QStringList, installed);
    // A only is asked to install while it runs, so that the install command has nothing to
    // download.
    TEngineFixture lFixture(Timed({{"searchSeconds", 0.1},
                                   {"installSecondsPerUpdate", 0.1},
                                   {"uninstallSecondsPerUpdate", 0.1}}));
    QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    if (running == "install")
      lFixture.Engine().Install(UpdateIds({1}));
    else
      Ask(lFixture.Engine(), running);
    QVERIFY(lFixture.Engine().IsBusy());
    Ask(lFixture.Engine(), asked);
    QVERIFY(lFixture.WaitForIdle());
    QTest::qWait(50);
    QCOMPARE(lFixture.LogTexts(lMark.Log), lines);
    QCOMPARE(lFixture.Events.States(lMark.Events), states);
    QCOMPARE(lFixture.Events.Names.filter(QRegularExpression("^(moved|restart)")), QStringList());
    QCOMPARE(lFixture.StoredIds("installed"), installed);
    QVERIFY(!lFixture.StoredIds("downloaded").contains(UpdateId(3)));
    QCOMPARE(lFixture.StoredIds("hidden"), QStringList{UpdateId(6)});
    QCOMPARE(lFixture.Machine().RestartCount(), 0);
  }

  // The restart pending at start is asked about while the engine is idle, so a search may start
  // before the answer; declined then, the restart is left for later and the search runs to its
  // own end, which makes the engine idle.
  void ADeclineLeavesARunningSearchToItsEnd() {
    TEngineFixture lFixture(
        Timed({{"searchSeconds", 0.1}}, {{"agent", QJsonObject{{"rebootRequired", true}}}}));
    QCOMPARE(lFixture.Events.Names.last(), "restart asked, idle after decline");
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().Search();
    lFixture.Engine().AnswerRestart(false);
    QVERIFY(lFixture.Engine().IsBusy());
    QVERIFY(lFixture.WaitForIdle());
    QCOMPARE(lFixture.Events.Only({"searching", "restart postponed", "idle"}, lMark.Events),
             QStringList({"searching", "restart postponed", "idle"}));
    QCOMPARE(lFixture.LogTexts(lMark.Log), QStringList({SearchLine, SearchLine + " Succeeded"}));
    QCOMPARE(lFixture.Engine().ListsContent(), lcSearchResult);
    QVERIFY(lFixture.RestartPending());
  }

  // The agent stores the flag at once; the update moves only once it is stored, an installed
  // update unhidden going back to Installed. A refusal is told on the update's line.
  void HidingMovesTheUpdateOnceStored_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<int>("update");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("moved");
    QTest::addColumn<QStringList>("hidden");
    const QStringList lHiddenBefore{UpdateId(6)};
    QTest::newRow("hide") << QJsonObject() << 3 << true
                          << "Hiding \"Update C (KB5000003)\"... Succeeded"
                          << QStringList{"moved to Hidden"}
                          << QStringList({UpdateId(3), UpdateId(6)});
    QTest::newRow("unhide") << QJsonObject() << 6 << false
                            << "Unhiding \"Hidden Update F (KB5000006)\"... Succeeded"
                            << QStringList{"moved to Windows Update"} << QStringList();
    QTest::newRow("refused") << QJsonObject{{"os", QJsonObject{{"elevated", false}}}} << 3 << true
                             << "Hiding \"Update C (KB5000003)\"... Failed with error code: "
                                "0x80070005"
                             << QStringList() << lHiddenBefore;
  }
  void HidingMovesTheUpdateOnceStored() {
    QFETCH(QJsonObject, changes);
    QFETCH(int, update);
    QFETCH(bool, hide);
    QFETCH(QString, line);
    QFETCH(QStringList, moved);
    QFETCH(QStringList, hidden);
    TEngineFixture lFixture(changes);
    QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().SetHidden(UpdateIds({update}), hide);
    QCOMPARE(lFixture.LogTexts(lMark.Log), QStringList{line});
    QCOMPARE(lFixture.Engine().Log().Lines()[size_t(lMark.Log)].UpdateId, UpdateId(update));
    QCOMPARE(lFixture.Events.Names.mid(lMark.Events), moved);
    QCOMPARE(lFixture.StoredIds("hidden"), hidden);
    QVERIFY(!lFixture.Engine().IsBusy());
  }
};

QTEST_GUILESS_MAIN(TestEngineFlows)
#include "test_engine_flows.moc"
