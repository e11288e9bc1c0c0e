// The engine's uninstall command without a window: wusa.exe of the system folder removes the
// updates one after the other on a worker task that can't be cancelled, each exit code told on
// its update's line; without wusa.exe the agent removes them as one job. A restart needed is
// asked about, otherwise a new search follows.

#include "engine_fixture.h"
#include "log_lines.h"

#include <QJsonArray>
#include <QTest>

namespace {

const QString LineD = QStringLiteral("Uninstalling \"Update D (KB5000004)\"...");
const QString LineE = QStringLiteral("Uninstalling \"Installed Update E (KB5000005)\"...");
const QString Removed = QStringLiteral("The operation completed successfully");
const QStringList SearchAfter{SearchLine, SearchLine + " Succeeded"};

// D installed as well as E, with what wusa.exe answers for D; aMore changes the machine further.
QJsonObject TwoInstalled(const QString& aWusaExitCode, const QJsonObject& aMore = {}) {
  QJsonArray lUpdates = TMachineFixture::ReadData("window.json").value("updates").toArray();
  lUpdates[3] = TMachineFixture::Merge(lUpdates[3].toObject(),
                                       {{"installed", true},
                                        {"downloaded", true},
                                        {"outcome", QJsonObject{{"wusaExitCode", aWusaExitCode}}}});
  return TMachineFixture::Merge({{"updates", lUpdates}}, aMore);
}

// The uninstallation entries of the machine's history, by update id.
QStringList RemovalsInHistory(TEngineFixture& aFixture) {
  QStringList lIds;
  for (const QJsonValue lEntry : aFixture.Machine().Machine().State().value("history").toArray())
    if (lEntry["operation"].toString() == "uninstallation")
      lIds << lEntry["updateId"].toString();
  return lIds;
}

} // namespace

class TestEngineUninstall : public QObject {
  Q_OBJECT

private slots:
  // What wusa.exe answers for D decides the end: 3010 removes it and asks for a restart, with a
  // search after a decline; 1223 shows D aborted; any other failure is only told. The run's own
  // line says it succeeded: each removal's line tells.
  void WusaRemovesAndItsExitCodesDecideTheEnd_data() {
    QTest::addColumn<QString>("exitCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<int>("outcomeOfD");
    QTest::addColumn<QStringList>("after"); // after the run's own line
    QTest::newRow("removed") << "0x00000000" << Removed << true << int(orcNotStarted)
                             << SearchAfter;
    QTest::newRow("restart") << "0x00000BC2"
                             << "0x00000BC2 The operation succeeded. Restart the system for the "
                                "changes to take effect"
                             << true << int(orcNotStarted)
                             << QStringList{"Requires a system reboot to complete"};
    QTest::newRow("cancelled") << "0x000004C7"
                               << "0x000004C7 The user cancelled the operation" << false
                               << int(orcAborted) << SearchAfter;
    QTest::newRow("failed") << "0x00000643"
                            << "0x00000643 The installation ended with a fatal error" << false
                            << int(orcNotStarted) << SearchAfter;
  }
  void WusaRemovesAndItsExitCodesDecideTheEnd() {
    QFETCH(QString, exitCode);
    QFETCH(QString, text);
    QFETCH(bool, removed);
    QFETCH(int, outcomeOfD);
    QFETCH(QStringList, after);
    TEngineFixture lFixture(TwoInstalled(exitCode));
    QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().Uninstall(UpdateIds({4, 5}));
    QVERIFY(lFixture.Engine().IsTaskRunning());
    QVERIFY(!lFixture.Engine().Cancellable());
    QVERIFY(lFixture.WaitUntil([&] { return lFixture.Events.Names.contains("task ended"); }));
    QVERIFY(lFixture.WaitUntil([&] { return lFixture.LogSize() >= lMark.Log + 4 + after.size(); }));
    QVERIFY(after.size() == 1 ? lFixture.WaitForRestartQuestion() : lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lMark.Log),
             QStringList({UninstallLine, LineD + " " + text, LineE + " " + Removed,
                          UninstallLine + " Succeeded"}) +
                 after);
    QCOMPARE(lFixture.Engine().Log().Lines()[size_t(lMark.Log + 1)].UpdateId, UpdateId(4));
    // The restart question keeps the engine busy until it is answered.
    QCOMPARE(lFixture.Events.States(lMark.Events),
             after.size() == 1 ? QStringList{"uninstalling"}
                               : QStringList({"uninstalling", "searching", "idle"}));
    QCOMPARE(lFixture.StoredIds("installed"), removed ? QStringList() : QStringList{UpdateId(4)});
    QCOMPARE(RemovalsInHistory(lFixture),
             removed ? QStringList({UpdateId(4), UpdateId(5)}) : QStringList{UpdateId(5)});
    int lOutcome = int(orcNotStarted);
    for (const TUpdateProgress& lShown : lFixture.Events.Updates)
      if (lShown.Id.Value == UpdateId(4) && lShown.Outcome)
        lOutcome = lShown.Outcome->ResultCode;
    QCOMPARE(lOutcome, outcomeOfD);
    QCOMPARE(lFixture.Events.Progress.back().Text, "100% (2 / 2)");
  }

  // Without wusa.exe the agent removes the updates as one job, which can be cancelled, each
  // with its line and its result.
  void WithoutWusaTheAgentRemoves() {
    TEngineFixture lFixture(
        TwoInstalled("0x00000000", {{"os", QJsonObject{{"wusaPresent", false}}}}));
    QVERIFY(lFixture.Search());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().Uninstall(UpdateIds({4, 5}));
    QVERIFY(!lFixture.Engine().IsTaskRunning());
    QVERIFY(lFixture.Engine().Cancellable());
    QVERIFY(lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lMark.Log),
             QStringList({UninstallLine, LineD + " Succeeded", LineE + " Succeeded",
                          UninstallLine + " Succeeded"}) +
                 SearchAfter);
    QCOMPARE(lFixture.Events.States(lMark.Events),
             QStringList({"uninstalling", "searching", "idle"}));
    QCOMPARE(lFixture.StoredIds("installed"), QStringList());
    QCOMPARE(RemovalsInHistory(lFixture), QStringList({UpdateId(4), UpdateId(5)}));
  }
};

QTEST_GUILESS_MAIN(TestEngineUninstall)
#include "test_engine_uninstall.moc"
