// The install command through the agent: a download first where needed, exclusive updates held
// back, a pending restart refusing the command, and what follows the job: a new search, the
// reboot prompt, idle, or another download when the agent asks for one.

#include "form_main_window.h"
#include "log_lines.h"

#include "ui/lists/item_parts.h"
#include "ui/panels/frame_side_panel.h"

#include <QJsonArray>

namespace {

constexpr int WaitLimit = 10000;
const QStringList Titles{"",
                         "Security Update A (KB5000001)",
                         "Security Update B (KB5000002)",
                         "Update C (KB5000003)",
                         "Update D (KB5000004)",
                         "Installed Update E (KB5000005)"};

QString Installing(int aUpdate) {
  return QStringLiteral("Installing \"%1\"...").arg(Titles[aUpdate]);
}
QString Uninstalling(int aUpdate) {
  return QStringLiteral("Uninstalling \"%1\"...").arg(Titles[aUpdate]);
}
QString Downloading(int aUpdate) {
  return QStringLiteral("Downloading \"%1\"...").arg(Titles[aUpdate]);
}

const QJsonObject Downloaded{{"downloaded", true}};

QJsonObject Outcome(const QJsonObject& aOutcome, bool aDownloaded = true) {
  return {{"downloaded", aDownloaded}, {"outcome", aOutcome}};
}

QJsonObject Exclusive() {
  return {{"downloaded", true},
          {"installationBehavior", QJsonObject{{"impact", "requiresExclusiveHandling"}}}};
}

bool HasPanel(TFormMain& aForm) {
  return !aForm.findChildren<TFrameSidePanel*>().isEmpty();
}

// Ticks the updates, clicks the install icon and waits until the window is idle again.
bool InstallAndWait(TWindow& aWindow, const QList<int>& aUpdates) {
  aWindow.Tick(aUpdates);
  UserClick(aWindow.Form().IconInstall);
  return QTest::qWaitFor(
      [&] { return aWindow.Form().LayoutStatus->isHidden() || HasPanel(aWindow.Form()); },
      WaitLimit);
}

// The numbers of these updates in the order their rows stand in the Windows Update list.
QList<int> InListOrder(TWindow& aWindow, const QList<int>& aUpdates) {
  QList<int> lOrder;
  TListBox* lList = aWindow.Form().ListBoxWindowsUpdate;
  for (int i = 0; i < lList->Count(); ++i) {
    const int lNumber = lList->ItemByIndex(i)->TagString().left(8).toInt();
    if (aUpdates.contains(lNumber))
      lOrder << lNumber;
  }
  return lOrder;
}

bool Installed(TWindow& aWindow, int aUpdate) {
  return aWindow.Update(aUpdate)->IsInstalled();
}

// What another program opening the machine now reads: the installed updates, and the updates the
// history has entries for.
struct TStoredState {
  QStringList Installed;
  QStringList InHistory;
};
TStoredState ReadStored(const QString& aFolder) {
  const QJsonObject lState = sim::TMachine::Open(aFolder)->State();
  TStoredState lStored;
  for (const QJsonValue lUpdate : lState.value("updates").toArray())
    if (lUpdate["installed"].toBool())
      lStored.Installed << lUpdate["id"].toString();
  for (const QJsonValue lEntry : lState.value("history").toArray())
    lStored.InHistory << lEntry["updateId"].toString();
  return lStored;
}

} // namespace

class TestFormMainInstall : public QObject {
  Q_OBJECT

private slots:
  // The update that isn't downloaded is downloaded first; then both are installed, and a new
  // search shows them installed.
  void DownloadThenInstallThenSearch() {
    TWindow lWindow(WithUpdates({{1, Downloaded}}));
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    QVERIFY(InstallAndWait(lWindow, {1, 3}));
    QCOMPARE(lWindow.LogMessages().mid(lStart),
             QStringList({DownloadLine, Downloading(3) + " Succeeded", DownloadLine + " Succeeded",
                          InstallLine, Installing(1) + " Succeeded", Installing(3) + " Succeeded",
                          InstallLine + " Succeeded", SearchLine, SearchLine + " Succeeded"}));
    QVERIFY(Installed(lWindow, 1) && Installed(lWindow, 3));
    QVERIFY(lWindow.Item(lWindow.Form().ListBoxInstalled, 3));
  }

  // A download that succeeds with errors goes on to install what did download, beside what was
  // downloaded before; one that fails installs nothing.
  void TheDownloadDecidesWhatIsInstalled_data() {
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QList<int>>("installed");
    QTest::newRow("succeeded with errors") << QList<int>{1, 2, 3} << QList<int>{2, 3};
    QTest::newRow("failed") << QList<int>{1} << QList<int>{};
  }
  void TheDownloadDecidesWhatIsInstalled() {
    QFETCH(QList<int>, ticked);
    QFETCH(QList<int>, installed);
    TWindow lWindow(
        WithUpdates({{1, Outcome({{"downloadHResult", "0x80240022"}}, false)}, {2, Downloaded}}));
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    QVERIFY(InstallAndWait(lWindow, ticked));
    QVERIFY(QTest::qWaitFor([&] { return lWindow.Form().LayoutStatus->isHidden(); }, WaitLimit));
    for (const int lUpdate : ticked)
      QCOMPARE(Installed(lWindow, lUpdate), installed.contains(lUpdate));
    QCOMPARE(lWindow.LogMessages().mid(lStart).contains(InstallLine), !installed.isEmpty());
  }

  // Cancelled while the first update installs: its line and the job's line end "Aborted".
  void ACancelledInstallationIsAborted() {
    QJsonObject lChanges = WithUpdates({{1, Downloaded}, {3, Downloaded}});
    lChanges.insert("timing", QJsonObject{{"timeScale", 1}, {"installSecondsPerUpdate", 30}});
    TWindow lWindow(lChanges);
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    lWindow.Tick({1, 3});
    UserClick(lWindow.Form().IconInstall);
    QVERIFY(QTest::qWaitFor(
        [&] { return lWindow.LogMessages().mid(lStart).filter("Installing \"").size() == 1; },
        WaitLimit));
    UserClick(lWindow.Form().IconCancel);
    QVERIFY(QTest::qWaitFor([&] { return lWindow.Form().LayoutStatus->isHidden(); }, WaitLimit));
    const QStringList lLines = lWindow.LogMessages().mid(lStart);
    QVERIFY2(lLines.filter("Installing \"").first().endsWith(" Aborted"),
             qPrintable(lLines.join('\n')));
    QCOMPARE(lLines.last(), InstallLine + " Aborted");
    QVERIFY(!Installed(lWindow, 1) && !Installed(lWindow, 3));
  }

  // Cancelled while it downloads what the install command needs: nothing is installed.
  void ACancelledDownloadInstallsNothing() {
    QJsonObject lChanges = WithUpdates({{1, Downloaded}});
    lChanges.insert("timing", QJsonObject{{"timeScale", 1}, {"downloadBytesPerSecond", 1024}});
    TWindow lWindow(lChanges);
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    lWindow.Tick({1, 3});
    UserClick(lWindow.Form().IconInstall);
    QVERIFY(
        QTest::qWaitFor([&] { return lWindow.LogMessages().contains(Downloading(3)); }, WaitLimit));
    UserClick(lWindow.Form().IconCancel);
    QVERIFY(QTest::qWaitFor([&] { return lWindow.Form().LayoutStatus->isHidden(); }, WaitLimit));
    QCOMPARE(lWindow.LogMessages().mid(lStart),
             QStringList({DownloadLine, Downloading(3) + " Aborted", DownloadLine + " Aborted"}));
    QVERIFY(!Installed(lWindow, 1) && !Installed(lWindow, 3));
  }

  // A search cancelled after the rows were ticked leaves the agent knowing none of them: the
  // command ends at once, and says nothing.
  void NoTickedUpdateKnownEndsSilently() {
    TWindow lWindow(WithUpdates({{1, Downloaded}}));
    QVERIFY(lWindow.Search());
    lWindow.Tick({1});
    lWindow.Machine().Machine().SetFactField("timing", "timeScale", 1);
    UserClick(lWindow.Form().IconSearch);
    UserClick(lWindow.Form().IconCancel);
    QVERIFY(QTest::qWaitFor([&] { return lWindow.Form().LayoutStatus->isHidden(); }, WaitLimit));
    QCOMPARE(lWindow.LogMessages().last(), SearchLine + " Aborted");
    const int lStart = lWindow.LogMessages().size();
    UserClick(lWindow.Form().IconInstall);
    QCOMPARE(lWindow.LogMessages().mid(lStart), QStringList());
    QVERIFY(lWindow.Form().LayoutStatus->isHidden());
    QVERIFY(!ReadStored(lWindow.Machine().Folder()).Installed.contains(UpdateId(1)));
  }

  // An uninstallation's reports go through the same handlers: a line per update, progress on the
  // rows of the Installed list, the job's line, and a new search that shows what was removed.
  void AnUninstallationIsReportedOnTheInstalledList() {
    QJsonObject lChanges =
        WithUpdates({{4,
                      {{"installed", true},
                       {"downloaded", true},
                       {"outcome", QJsonObject{{"uninstallHResult", "0x80070643"}}}}}});
    lChanges.insert(
        "timing",
        QJsonObject{{"timeScale", 1}, {"searchSeconds", 0}, {"uninstallSecondsPerUpdate", 1}});
    lChanges.insert("os", QJsonObject{{"wusaPresent", false}});
    TWindow lWindow(lChanges);
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    UserClick(Button(lWindow.Form(), "ButtonInstalled"));
    lWindow.Tick({4, 5});
    UserClick(lWindow.Form().IconUninstall);
    TListBoxItem* lRow = lWindow.Item(lWindow.Form().ListBoxInstalled, 4);
    QVERIFY(QTest::qWaitFor(
        [&] { return lRow->Data(ItemPart::StatusText).toString().endsWith('%'); }, WaitLimit));
    QVERIFY(QTest::qWaitFor([&] { return lWindow.Form().LayoutStatus->isHidden(); }, WaitLimit));
    QCOMPARE(
        lWindow.LogMessages().mid(lStart),
        QStringList(
            {"Uninstalling updates...",
             Uninstalling(4) + " Failed (0x80070643). The installation ended with a fatal error",
             Uninstalling(5) + " Succeeded",
             "Uninstalling updates... Succeeded with errors. The results might be incomplete",
             SearchLine, SearchLine + " Succeeded"}));
    QVERIFY(lWindow.Item(lWindow.Form().ListBoxInstalled, 4));
    QVERIFY(lWindow.Item(lWindow.Form().ListBoxWindowsUpdate, 5));
  }

  // Every update is stored the moment it is installed; closing the window cancels the job and
  // the program doesn't wait for the rest of it (the second update would take an hour).
  void ClosingMidInstallationKeepsWhatFinished() {
    QJsonObject lChanges = WithUpdates({{1, Downloaded}, {3, Outcome({{"installSeconds", 3600}})}});
    lChanges.insert("timing", QJsonObject{{"timeScale", 1}, {"installSecondsPerUpdate", 0}});
    TWindow lWindow(lChanges);
    QVERIFY(lWindow.Search());
    lWindow.Tick({1, 3});
    UserClick(lWindow.Form().IconInstall);
    QVERIFY(QTest::qWaitFor(
        [&] { return lWindow.LogMessages().contains(Installing(1) + " Succeeded"); }, WaitLimit));
    const TStoredState lStored = ReadStored(lWindow.Machine().Folder());
    QCOMPARE(lStored.Installed, QStringList({UpdateId(1), UpdateId(5)}));
    QVERIFY(lStored.InHistory.contains(UpdateId(1)));
    QVERIFY(!lStored.InHistory.contains(UpdateId(3)));
    lWindow.Form().close();
    lWindow.DestroyForm();
    QCOMPARE(ReadStored(lWindow.Machine().Folder()).Installed,
             QStringList({UpdateId(1), UpdateId(5)}));
  }

  // An agent call that fails while a job's end is handled is logged, and the window is idle
  // again rather than busy for ever.
  void AFailureHandlingTheEndLeavesTheWindowIdle_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("searchFirst");
    QTest::newRow("search") << "ISearchResult.ResultCode" << false;
    QTest::newRow("download") << "IDownloadResult.ResultCode" << true;
    QTest::newRow("installation") << "IInstallationResult.RebootRequired" << true;
  }
  void AFailureHandlingTheEndLeavesTheWindowIdle() {
    QFETCH(QString, call);
    QFETCH(bool, searchFirst);
    TWindow lWindow(TMachineFixture::Merge(WithUpdates({{1, Downloaded}}),
                                           TMachineFixture::Fault(call, "0x80240001")));
    if (searchFirst) {
      QVERIFY(lWindow.Search());
      lWindow.Tick({1, 3});
      UserClick(lWindow.Form().IconInstall);
    } else {
      UserClick(lWindow.Form().IconSearch);
    }
    QVERIFY(QTest::qWaitFor(
        [&] { return lWindow.LogMessages().contains("Failed with error code: 0x80240001"); },
        WaitLimit));
    QVERIFY(lWindow.Form().LayoutStatus->isHidden());
  }

  // A licence not yet accepted is accepted for the user, so the update installs.
  void ALicenceIsAcceptedForTheUser() {
    TWindow lWindow(WithUpdates({{1, {{"downloaded", true}, {"eulaAccepted", false}}}}));
    QVERIFY(lWindow.Search());
    QVERIFY(InstallAndWait(lWindow, {1}));
    QVERIFY(lWindow.Update(1)->EulaAccepted());
    QVERIFY(Installed(lWindow, 1));
  }

  // Of the ticked updates an exclusive one is installed only alone; of several exclusive ones
  // chosen alone the first in the list stays. Positions count the ticked rows in list order.
  void ExclusiveUpdatesAreHeldBack_data() {
    QTest::addColumn<QList<int>>("exclusive");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QList<int>>("skipped");   // positions, in the order of their lines
    QTest::addColumn<QList<int>>("installed"); // positions
    QTest::newRow("one of two") << QList<int>{3} << QList<int>{1, 3} << QList<int>{1}
                                << QList<int>{0};
    QTest::newRow("alone") << QList<int>{3} << QList<int>{3} << QList<int>{} << QList<int>{0};
    QTest::newRow("three") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3} << QList<int>{2, 1}
                           << QList<int>{0};
  }
  void ExclusiveUpdatesAreHeldBack() {
    QFETCH(QList<int>, exclusive);
    QFETCH(QList<int>, ticked);
    QFETCH(QList<int>, skipped);
    QFETCH(QList<int>, installed);
    QMap<int, QJsonObject> lChanges;
    for (const int lUpdate : ticked)
      lChanges[lUpdate] = exclusive.contains(lUpdate) ? Exclusive() : Downloaded;
    TWindow lWindow(WithUpdates(lChanges));
    QVERIFY(lWindow.Search());
    const QList<int> lOrder = InListOrder(lWindow, ticked);
    const int lStart = lWindow.LogMessages().size();
    QVERIFY(InstallAndWait(lWindow, ticked));
    QStringList lExpected;
    for (const int lPosition : skipped)
      lExpected << QStringLiteral("\"%1\" must be installed exclusive. Skipping")
                       .arg(Titles[lOrder[lPosition]]);
    lExpected << InstallLine;
    QCOMPARE(lWindow.LogMessages().mid(lStart, lExpected.size()), lExpected);
    for (int lPosition = 0; lPosition < lOrder.size(); ++lPosition)
      QCOMPARE(Installed(lWindow, lOrder[lPosition]), installed.contains(lPosition));
  }

  // A restart already pending refuses the command: one line and the prompt, nothing installed.
  void APendingRestartRefusesTheCommand() {
    TWindow lWindow(TMachineFixture::Merge(WithUpdates({{1, Downloaded}}),
                                           {{"agent", QJsonObject{{"rebootRequired", true}}}}));
    TFormMain& lForm = lWindow.Form();
    QVERIFY(QTest::qWaitFor(
        [&] { return HasPanel(lForm) && lForm.findChild<TFrameSidePanel*>()->IsShowed(); },
        WaitLimit));
    UserClick(lForm.findChild<TFrameSidePanel*>()->findChild<QWidget*>("ButtonCancel"));
    QVERIFY(QTest::qWaitFor([&] { return !HasPanel(lForm); }, WaitLimit));
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    lWindow.Tick({1});
    UserClick(lForm.IconInstall);
    QCOMPARE(lWindow.LogMessages().mid(lStart), QStringList{RestartLine});
    QVERIFY(HasPanel(lForm));
    QVERIFY(!Installed(lWindow, 1));
  }

  // What follows the job: a restart it needs is offered, a failure leaves the window idle.
  void TheJobsEndDecidesWhatFollows_data() {
    QTest::addColumn<QJsonObject>("outcome");
    QTest::addColumn<QStringList>("after"); // the lines after the job's line
    QTest::addColumn<bool>("prompt");
    QTest::newRow("needs a restart")
        << QJsonObject{{"installRebootRequired", true}} << QStringList{RestartLine} << true;
    QTest::newRow("fails") << QJsonObject{{"installHResult", "0x80070643"}} << QStringList()
                           << false;
  }
  void TheJobsEndDecidesWhatFollows() {
    QFETCH(QJsonObject, outcome);
    QFETCH(QStringList, after);
    QFETCH(bool, prompt);
    TWindow lWindow(WithUpdates({{1, Outcome(outcome)}}));
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    QVERIFY(InstallAndWait(lWindow, {1}));
    const QStringList lLines = lWindow.LogMessages().mid(lStart);
    int lJobLine = lLines.size() - 1;
    while (lJobLine > 0 && !lLines[lJobLine].startsWith(InstallLine + " "))
      --lJobLine;
    QVERIFY2(lJobLine > 0, qPrintable(lLines.join('\n')));
    QCOMPARE(lLines.mid(lJobLine + 1), after);
    QCOMPARE(HasPanel(lWindow.Form()), prompt);
    // The prompt keeps the window busy until it is answered.
    QCOMPARE(lWindow.Form().LayoutStatus->isHidden(), !prompt);
  }

  // The agent asks for another download: the update is downloaded and installed again by itself;
  // one that always asks is given up after two more downloads.
  void AnotherDownloadIsFetchedAndInstalled_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("downloads");
    QTest::addColumn<bool>("installed");
    QTest::newRow("once") << "needsAnotherDownloadOnce" << 1 << true;
    QTest::newRow("always") << "needsAnotherDownloadAlways" << 2 << false;
  }
  void AnotherDownloadIsFetchedAndInstalled() {
    QFETCH(QString, flag);
    QFETCH(int, downloads);
    QFETCH(bool, installed);
    TWindow lWindow(WithUpdates({{1, Outcome({{flag, true}})}}));
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    QVERIFY(InstallAndWait(lWindow, {1}));
    QVERIFY(QTest::qWaitFor([&] { return lWindow.Form().LayoutStatus->isHidden(); }, WaitLimit));
    const QStringList lLines = lWindow.LogMessages().mid(lStart);
    QCOMPARE(lLines.count(DownloadLine + " Succeeded"), downloads);
    QCOMPARE(lLines.filter(Installing(1) + " Failed (0x8024200D). ").size(),
             downloads + (installed ? 0 : 1));
    QCOMPARE(Installed(lWindow, 1), installed);
  }
};

QTEST_MAIN(TestFormMainInstall)
#include "test_form_main_install.moc"
