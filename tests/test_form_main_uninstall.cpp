// The uninstall command: the ticked updates of the Installed list are removed one after the other
// by the system's wusa.exe, by its full path, on a worker task; without wusa.exe the agent removes
// them. Each update's line ends with the exit code's text; a restart is offered when one is
// needed, otherwise a new search follows.

#include "form_main_window.h"
#include "log_lines.h"

#include "engine/run_and_wait.h"
#include "engine/worker_task.h"
#include "sim/simulated_programs.h"
#include "ui/lists/item_parts.h"
#include "ui/panels/frame_side_panel.h"

namespace {

constexpr int WaitLimit = 10000;
const QString LineD = QStringLiteral("Uninstalling \"Update D (KB5000004)\"...");
const QString LineE = QStringLiteral("Uninstalling \"Installed Update E (KB5000005)\"...");
const QString Removed = QStringLiteral("The operation completed successfully");

// D installed as well as E; a removal takes aSeconds.
QJsonObject TwoInstalled(const QJsonObject& aOutcomeOfD = {}, double aSeconds = 0) {
  QJsonObject lChanges =
      WithUpdates({{4, {{"installed", true}, {"downloaded", true}, {"outcome", aOutcomeOfD}}}});
  lChanges.insert(
      "timing",
      QJsonObject{{"timeScale", 1}, {"searchSeconds", 0}, {"uninstallSecondsPerUpdate", aSeconds}});
  return lChanges;
}

bool HasPanel(TFormMain& aForm) {
  return !aForm.findChildren<TFrameSidePanel*>().isEmpty();
}

// Searches, shows the Installed list, ticks the updates and clicks uninstall. Answers the number
// of log lines before the click; -1 when the search failed.
int StartUninstall(TWindow& aWindow, const QList<int>& aUpdates) {
  if (!aWindow.Search())
    return -1;
  UserClick(Button(aWindow.Form(), "ButtonInstalled"));
  aWindow.Tick(aUpdates);
  const int lStart = int(aWindow.LogMessages().size());
  UserClick(aWindow.Form().IconUninstall);
  return lStart;
}

bool WaitUntilDone(TWindow& aWindow) {
  return QTest::qWaitFor(
      [&] { return aWindow.Form().LayoutStatus->isHidden() || HasPanel(aWindow.Form()); },
      WaitLimit);
}

QStringList InstalledIds(TWindow& aWindow) {
  QStringList lIds;
  for (const QJsonValue lUpdate : aWindow.Machine().Machine().State().value("updates").toArray())
    if (lUpdate["installed"].toBool())
      lIds << lUpdate["id"].toString();
  return lIds;
}

} // namespace

class TestFormMainUninstall : public QObject {
  Q_OBJECT

private slots:
  // What wusa.exe answers for D decides the end: 3010 offers a restart and no search; 1223 shows
  // D's row as aborted while the run still says it succeeded; any other code is only told.
  void TheExitCodesDecideTheEnd_data() {
    QTest::addColumn<QString>("exitCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rowOfD");
    QTest::addColumn<QStringList>("after"); // after the run's own line
    QTest::newRow("removed") << "0x00000000" << Removed << "100%"
                             << QStringList{SearchLine, SearchLine + " Succeeded"};
    QTest::newRow("restart") << "0x00000BC2"
                             << "0x00000BC2 The operation succeeded. Restart the system for the "
                                "changes to take effect"
                             << "100%" << QStringList{"Requires a system reboot to complete"};
    QTest::newRow("cancelled") << "0x000004C7"
                               << "0x000004C7 The user cancelled the operation"
                               << "Aborted" << QStringList{SearchLine, SearchLine + " Succeeded"};
    QTest::newRow("failed") << "0x00000643"
                            << "0x00000643 The installation ended with a fatal error"
                            << "100%" << QStringList{SearchLine, SearchLine + " Succeeded"};
  }
  void TheExitCodesDecideTheEnd() {
    QFETCH(QString, exitCode);
    QFETCH(QString, text);
    QFETCH(QString, rowOfD);
    QFETCH(QStringList, after);
    TWindow lWindow(TwoInstalled({{"wusaExitCode", exitCode}}, 0.5));
    TButton_* lHistory = Button(lWindow.Form(), "ButtonHistory");
    const QString lHistoryBefore = lHistory->TextCount();
    const int lStart = StartUninstall(lWindow, {4, 5});
    QVERIFY(lStart >= 0);
    // While E is removed, D's row shows how its removal ended, and the history counter counts
    // the entry D's removal wrote.
    QVERIFY(QTest::qWaitFor([&] { return lWindow.LogMessages().contains(LineE); }, WaitLimit));
    QCOMPARE(lHistory->TextCount(),
             QString::number(lWindow.Form().Engine().Agent().GetHistoryCount()));
    if (exitCode == "0x00000000" || exitCode == "0x00000BC2")
      QVERIFY(lHistory->TextCount() != lHistoryBefore);
    QCOMPARE(
        lWindow.Item(lWindow.Form().ListBoxInstalled, 4)->Data(ItemPart::StatusText).toString(),
        rowOfD);
    QCOMPARE(lWindow.Form().TextStatus->text(), "50% (2 / 2)");
    QVERIFY(!lWindow.Form().IconCancel->isEnabled());
    QVERIFY(WaitUntilDone(lWindow));
    QVERIFY(QTest::qWaitFor(
        [&] { return lWindow.LogMessages().size() >= lStart + 4 + after.size(); }, WaitLimit));
    QCOMPARE(lWindow.LogMessages().mid(lStart),
             QStringList({UninstallLine, LineD + " " + text, LineE + " " + Removed,
                          UninstallLine + " Succeeded"}) +
                 after);
    QCOMPARE(HasPanel(lWindow.Form()), after.size() == 1);
  }

  // An update without KB number is still handed to wusa.exe, whose refusal is told; a wusa.exe
  // that can't be started gives the system's error, and the run goes on with the next update.
  void FailuresToRemoveAreTold_data() {
    QTest::addColumn<QJsonArray>("kbOfD"); // empty: as the profile has it
    QTest::addColumn<bool>("brokenWusa");
    QTest::addColumn<QString>("endOfD");
    QTest::addColumn<QString>("endOfE");
    const QString lRefused = QStringLiteral("0x00000057 One of the parameters is not valid");
    QTest::newRow("no KB number") << QJsonArray{QJsonValue()} << false << lRefused << Removed;
    QTest::newRow("wusa.exe can't start") << QJsonArray() << true << "0x00000005 Access was refused"
                                          << "0x00000005 Access was refused";
  }
  void FailuresToRemoveAreTold() {
    QFETCH(QJsonArray, kbOfD);
    QFETCH(bool, brokenWusa);
    QFETCH(QString, endOfD);
    QFETCH(QString, endOfE);
    QJsonObject lChanges = TwoInstalled();
    const bool lOtherKb = !kbOfD.isEmpty();
    if (lOtherKb) {
      QJsonArray lUpdates = lChanges["updates"].toArray();
      QJsonObject lD = lUpdates[3].toObject();
      lD.insert("kbArticleIds", kbOfD.first().isNull() ? QJsonArray() : kbOfD);
      lD.insert("title", "Update D");
      lUpdates[3] = lD;
      lChanges.insert("updates", lUpdates);
    }
    TWindow lWindow(lChanges);
    if (brokenWusa) {
      QFile lWusa(QDir(lWindow.Machine().Machine().SystemFolder()).filePath("wusa.exe"));
      QVERIFY(lWusa.open(QIODevice::WriteOnly) && lWusa.write("not a program") > 0);
    }
    QVERIFY(StartUninstall(lWindow, {4, 5}) >= 0);
    QVERIFY(WaitUntilDone(lWindow));
    const QStringList lLines = lWindow.LogMessages();
    QVERIFY2(lLines.contains((lOtherKb ? "Uninstalling \"Update D\"..." : LineD) + " " + endOfD),
             qPrintable(lLines.join('\n')));
    QVERIFY(lLines.contains(LineE + " " + endOfE));
  }

  // wusa.exe gets a KB number only: the agent's text could otherwise add arguments of its own.
  void WusaIsGivenTheKBNumberAlone_data() {
    QTest::addColumn<QString>("kb");
    QTest::addColumn<QString>("arguments");
    QTest::newRow("number") << "5000004"
                            << "/uninstall /kb:5000004 /norestart";
    QTest::newRow("none") << ""
                          << "/uninstall /kb: /norestart";
    QTest::newRow("arguments added") << "5000004 /quiet /extract:C:\\Windows"
                                     << "/uninstall /kb: /norestart";
    QTest::newRow("quote") << "5000004\" /x"
                           << "/uninstall /kb: /norestart";
  }
  void WusaIsGivenTheKBNumberAlone() {
    QFETCH(QString, kb);
    QFETCH(QString, arguments);
    QCOMPARE(WusaRemovalArguments(kb), arguments);
  }

  // Without wusa.exe the agent removes the updates as one job, reported as its jobs are.
  void WithoutWusaTheAgentRemoves() {
    QJsonObject lChanges = TwoInstalled();
    lChanges.insert("os", QJsonObject{{"wusaPresent", false}});
    TWindow lWindow(lChanges);
    const int lStart = StartUninstall(lWindow, {4, 5});
    QVERIFY(lStart >= 0);
    QVERIFY(WaitUntilDone(lWindow));
    QVERIFY(QTest::qWaitFor(
        [&] { return lWindow.LogMessages().last() == SearchLine + " Succeeded"; }, WaitLimit));
    QCOMPARE(lWindow.LogMessages().mid(lStart),
             QStringList({UninstallLine, LineD + " Succeeded", LineE + " Succeeded",
                          UninstallLine + " Succeeded", SearchLine, SearchLine + " Succeeded"}));
    QCOMPARE(InstalledIds(lWindow), QStringList());
  }

  // Closing the window while wusa.exe runs lets that removal finish, starts no other, and closes
  // once it has ended; a window destroyed meanwhile is never touched.
  void ARemovalUnderWayIsNeverCutShort_data() {
    QTest::addColumn<bool>("destroy");
    QTest::newRow("closed") << false;
    QTest::newRow("destroyed") << true;
  }
  void ARemovalUnderWayIsNeverCutShort() {
    QFETCH(bool, destroy);
    TWindow lWindow(TwoInstalled({}, 1));
    QVERIFY(StartUninstall(lWindow, {4, 5}) >= 0);
    QVERIFY(QTest::qWaitFor([&] { return lWindow.LogMessages().contains(LineD); }, WaitLimit));
    if (destroy) {
      lWindow.DestroyForm();
      TWorkerTask::WaitForAll();
    } else {
      lWindow.Form().close();
      QVERIFY(lWindow.Form().isVisible());
      QCOMPARE(lWindow.LogMessages().last(),
               "Waiting for the running program to finish before closing...");
      QVERIFY(QTest::qWaitFor([&] { return !lWindow.Form().isVisible(); }, WaitLimit));
      QCOMPARE(lWindow.LogMessages().filter("Uninstalling").size(), 2);
    }
    QCOMPARE(InstalledIds(lWindow), QStringList{UpdateId(5)});
  }
};

QTEST_MAIN(TestFormMainUninstall)
#include "test_form_main_uninstall.moc"
