// The engine's download and install commands without a window: what isn't downloaded is
// downloaded first, exclusive updates are held back, licences accepted, updates the agent wants
// downloaded again go round once more, and the job's end leads to a new search or the restart
// question, whose answers decline, or commit and restart the machine. A pending restart refuses
// the command.

#include "engine_fixture.h"
#include "log_lines.h"
#include "update_numbers.h"

#include "engine/install_steps.h"

#include <QJsonArray>
#include <QTest>

namespace {

const QStringList Titles{"", "Security Update A (KB5000001)", "Security Update B (KB5000002)",
                         "Update C (KB5000003)", "Update D (KB5000004)"};

QString Installing(int aUpdate) {
  return QStringLiteral("Installing \"%1\"...").arg(Titles[aUpdate]);
}
QString Downloading(int aUpdate) {
  return QStringLiteral("Downloading \"%1\"...").arg(Titles[aUpdate]);
}

const QJsonObject Downloaded{{"downloaded", true}};

QJsonObject Outcome(const QJsonObject& aOutcome) {
  return {{"downloaded", true}, {"outcome", aOutcome}};
}

// The whole command keeps the engine busy: idle comes only at its end.
bool BusyUntilTheEnd(const QStringList& aStates) {
  return !aStates.isEmpty() && aStates.indexOf("idle") == aStates.size() - 1;
}

} // namespace

class TestEngineInstall : public QObject {
  Q_OBJECT

private slots:
  // The update that isn't downloaded is downloaded first; then both install in one job, a new
  // search follows, and the machine has them installed with their history entries.
  void DownloadThenInstallThenSearch() {
    TEngineFixture lFixture(WithUpdates({{1, Downloaded}}));
    QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    const int lHistoryChanges = lFixture.Events.HistoryChanges;
    lFixture.Engine().Install(UpdateIds({1, 3}));
    QVERIFY(lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lMark.Log),
             QStringList({DownloadLine, Downloading(3) + " Succeeded", DownloadLine + " Succeeded",
                          InstallLine, Installing(1) + " Succeeded", Installing(3) + " Succeeded",
                          InstallLine + " Succeeded", SearchLine, SearchLine + " Succeeded"}));
    const QStringList lStates = lFixture.Events.States(lMark.Events);
    QVERIFY2(BusyUntilTheEnd(lStates), qPrintable(lStates.join(", ")));
    QVERIFY(lStates.indexOf("downloading") < lStates.lastIndexOf("installing"));
    QCOMPARE(lFixture.StoredIds("installed"), QStringList({UpdateId(1), UpdateId(3), UpdateId(5)}));
    QVERIFY(lFixture.HistoryIds().contains(UpdateId(1)));
    QVERIFY(lFixture.HistoryIds().contains(UpdateId(3)));
    QVERIFY(lFixture.Events.HistoryChanges > lHistoryChanges);
    QCOMPARE(lFixture.Engine().ListsContent(), lcSearchResult);
    QCOMPARE(lFixture.Engine().Updates(uctInstalled)->Count(), 3);
  }

  // The download command only downloads; the install command then has nothing to download.
  void ADownloadedUpdateInstallsWithoutAnotherDownload() {
    TEngineFixture lFixture;
    QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().Download(UpdateIds({3}));
    QVERIFY(lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lMark.Log), QStringList({DownloadLine, Downloading(3) + " Succeeded",
                                                        DownloadLine + " Succeeded"}));
    QCOMPARE(lFixture.Events.States(lMark.Events), QStringList({"downloading", "idle"}));
    QCOMPARE(lFixture.StoredIds("downloaded"), QStringList({UpdateId(3), UpdateId(5)}));
    QVERIFY(!lFixture.StoredIds("installed").contains(UpdateId(3)));
    QCOMPARE(lFixture.Events.Updates.back().Id.Value, UpdateId(3));
    QCOMPARE(lFixture.Events.Updates.back().StatusText, "Pending for install");

    const int lInstall = lFixture.LogSize();
    lFixture.Engine().Install(UpdateIds({3}));
    QVERIFY(lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lInstall).mid(0, 3),
             QStringList({InstallLine, Installing(3) + " Succeeded", InstallLine + " Succeeded"}));
    QVERIFY(lFixture.StoredIds("installed").contains(UpdateId(3)));
  }

  // The agent asks for another download: the update is downloaded and installed again by the
  // same command; one that always asks is given up after the limit of downloads again, failed.
  void AnotherDownloadIsFetchedAndInstalled_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("downloads");
    QTest::addColumn<bool>("installed");
    QTest::newRow("once") << "needsAnotherDownloadOnce" << 1 << true;
    QTest::newRow("always") << "needsAnotherDownloadAlways" << InstallSteps::MaximumDownloadsAgain
                            << false;
  }
  void AnotherDownloadIsFetchedAndInstalled() {
    QFETCH(QString, flag);
    QFETCH(int, downloads);
    QFETCH(bool, installed);
    TEngineFixture lFixture(WithUpdates({{1, Outcome({{flag, true}})}}));
    QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().Install(UpdateIds({1}));
    QVERIFY(lFixture.WaitForIdle());
    const QStringList lLines = lFixture.LogTexts(lMark.Log);
    QCOMPARE(lLines.count(DownloadLine + " Succeeded"), downloads);
    QCOMPARE(lLines.filter(Installing(1) + " Failed (0x8024200D). ").size(),
             downloads + (installed ? 0 : 1));
    QCOMPARE(lLines.contains(SearchLine + " Succeeded"), installed);
    QCOMPARE(lFixture.StoredIds("installed").contains(UpdateId(1)), installed);
    const QStringList lStates = lFixture.Events.States(lMark.Events);
    QVERIFY2(BusyUntilTheEnd(lStates), qPrintable(lStates.join(", ")));
  }

  // Of the updates asked for an exclusive one is installed only alone, its line says so; of
  // several exclusive ones asked for alone the first stays.
  void ExclusiveUpdatesAreHeldBack_data() {
    QTest::addColumn<QList<int>>("exclusive");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<QList<int>>("skipped"); // in the order of their lines
    QTest::addColumn<QList<int>>("installed");
    QTest::newRow("one of two") << QList<int>{3} << QList<int>{1, 3} << QList<int>{3}
                                << QList<int>{1};
    QTest::newRow("alone") << QList<int>{3} << QList<int>{3} << QList<int>{} << QList<int>{3};
    QTest::newRow("three") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3} << QList<int>{3, 2}
                           << QList<int>{1};
  }
  void ExclusiveUpdatesAreHeldBack() {
    QFETCH(QList<int>, exclusive);
    QFETCH(QList<int>, asked);
    QFETCH(QList<int>, skipped);
    QFETCH(QList<int>, installed);
    QMap<int, QJsonObject> lChanges;
    for (const int lUpdate : asked)
      lChanges[lUpdate] = exclusive.contains(lUpdate)
                              ? QJsonObject{{"downloaded", true},
                                            {"installationBehavior",
                                             QJsonObject{{"impact", "requiresExclusiveHandling"}}}}
                              : Downloaded;
    TEngineFixture lFixture(WithUpdates(lChanges));
    QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().Install(UpdateIds(asked));
    QVERIFY(lFixture.WaitForIdle());
    QStringList lExpected;
    for (const int lUpdate : skipped)
      lExpected
          << QStringLiteral("\"%1\" must be installed exclusive. Skipping").arg(Titles[lUpdate]);
    lExpected << InstallLine;
    QCOMPARE(lFixture.LogTexts(lMark.Log).mid(0, lExpected.size()), lExpected);
    for (int i = 0; i < skipped.size(); ++i)
      QCOMPARE(lFixture.Engine().Log().Lines()[size_t(lMark.Log + i)].UpdateId,
               UpdateId(skipped[i]));
    for (const int lUpdate : asked)
      QCOMPARE(lFixture.StoredIds("installed").contains(UpdateId(lUpdate)),
               installed.contains(lUpdate));
  }

  // A licence not accepted yet is accepted for the user, so the update installs.
  void ALicenceIsAcceptedForTheUser() {
    TEngineFixture lFixture(WithUpdates({{1, {{"downloaded", true}, {"eulaAccepted", false}}}}));
    QVERIFY(lFixture.Search());
    lFixture.Engine().Install(UpdateIds({1}));
    QVERIFY(lFixture.WaitForIdle());
    QVERIFY(lFixture.StoredIds("eulaAccepted").contains(UpdateId(1)));
    QVERIFY(lFixture.StoredIds("installed").contains(UpdateId(1)));
  }

  // An installation that needs a restart asks about it and stays busy until answered. Declined,
  // the restart is left for later and a new search shows the new state; accepted, the staged
  // updates are committed and the machine restarts. A commit that fails, or a restart the
  // system refuses, restarts nothing and leaves the restart for later.
  void TheRestartQuestionIsAnswered_data() {
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QStringList>("after"); // the lines after the question's
    QTest::addColumn<int>("restarts");
    QTest::addColumn<bool>("postponed");
    QTest::newRow("declined") << false << QJsonObject()
                              << QStringList{SearchLine, SearchLine + " Succeeded"} << 0 << true;
    QTest::newRow("accepted") << true << QJsonObject()
                              << QStringList{CommitLine + " Succeeded", RebootLine} << 1 << false;
    QTest::newRow("commit fails") << true
                                  << TMachineFixture::Fault("IUpdateInstaller.Commit", "0x80240001")
                                  << QStringList{CommitLine + " Failed with error code: 0x80240001"}
                                  << 0 << true;
    QTest::newRow("restart refused")
        << true << QJsonObject{{"os", QJsonObject{{"elevated", false}}}}
        << QStringList{CommitLine + " Succeeded",
                       RebootLine +
                           " 0x00000514 Some of the requested privileges are not held by the "
                           "caller"}
        << 0 << true;
  }
  void TheRestartQuestionIsAnswered() {
    QFETCH(bool, restart);
    QFETCH(QJsonObject, changes);
    QFETCH(QStringList, after);
    QFETCH(int, restarts);
    QFETCH(bool, postponed);
    TEngineFixture lFixture(
        WithUpdates({{1, Outcome({{"installRebootRequired", true}})}}, changes));
    QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().Install(UpdateIds({1}));
    QVERIFY(lFixture.WaitForRestartQuestion());
    QCOMPARE(lFixture.Events.Names.last(), "restart asked");
    QCOMPARE(lFixture.LogTexts(lMark.Log).last(), RestartLine);
    QVERIFY(lFixture.Engine().IsBusy());
    QVERIFY(lFixture.RestartPending());
    const int lAnswer = lFixture.LogSize();
    lFixture.Engine().AnswerRestart(restart);
    if (restarts == 0)
      QVERIFY(lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lAnswer), after);
    QCOMPARE(lFixture.Machine().RestartCount(), restarts);
    QCOMPARE(lFixture.RestartPending(), restarts == 0);
    QCOMPARE(lFixture.Events.Names.contains("restart postponed"), postponed);
    QVERIFY(lFixture.StoredIds("installed").contains(UpdateId(1)));
  }

  // A restart already pending is asked about at start; the install command then only asks again
  // and installs nothing.
  void APendingRestartRefusesTheCommand() {
    TEngineFixture lFixture(
        WithUpdates({{1, Downloaded}}, {{"agent", QJsonObject{{"rebootRequired", true}}}}));
    QCOMPARE(lFixture.Events.Names.last(), "restart asked, idle after decline");
    const int lAnswer = int(lFixture.Events.Names.size());
    lFixture.Engine().AnswerRestart(false);
    QCOMPARE(lFixture.Events.Names.mid(lAnswer), QStringList({"restart postponed", "idle"}));
    QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().Install(UpdateIds({1}));
    QCOMPARE(lFixture.LogTexts(lMark.Log), QStringList{RestartLine});
    QCOMPARE(lFixture.Events.Names.mid(lMark.Events),
             QStringList{"restart asked, idle after decline"});
    QTest::qWait(50);
    QVERIFY(!lFixture.StoredIds("installed").contains(UpdateId(1)));
    QCOMPARE(lFixture.Machine().RestartCount(), 0);
  }
};

QTEST_GUILESS_MAIN(TestEngineInstall)
#include "test_engine_install.moc"
