// The window started with --search and --exit-if-nothing-to-do: when the start-up search runs
// (never twice, after the start-up restart question, not at all when start-up stops), and when
// the window closes by itself (only after a search that succeeded and left nothing to install).

#include "form_main_window.h"
#include "log_lines.h"

#include "rules/rule_book.h"

namespace {

constexpr int WaitLimit = 10000;
const QString SearchSucceeded = SearchLine + QStringLiteral(" Succeeded");
const QJsonObject RestartPending{{"agent", QJsonObject{{"rebootRequired", true}}}};

// A window on tests/data/window.json started with these arguments after the program's path.
class TStartedWindow : public TWindow {
public:
  TStartedWindow(const QStringList& aArguments, const QJsonObject& aChanges = {})
      : TWindow(aChanges, QStringList{QStringLiteral("corvalle")} + aArguments) {}

  // The window has gone idle with a shown search that ended, or (with none wanted) stayed idle
  // for a while without one.
  void WaitForSearchEnd() {
    QTest::qWait(200);
    QVERIFY(QTest::qWaitFor([this] { return Form().LayoutStatus->isHidden(); }, WaitLimit));
    QTest::qWait(200);
  }

  // The lines of the log that end a search.
  int SearchesEnded() const {
    const QStringList lMessages = LogMessages();
    return int(std::count_if(lMessages.begin(), lMessages.end(), [](const QString& aLine) {
      return aLine.startsWith(SearchLine + QLatin1Char(' '));
    }));
  }
};

} // namespace

class TestFormMainStartOptions : public QObject {
  Q_OBJECT

private slots:
  // Each start: how many searches end, whether the window is still open afterwards, and a line
  // of the log that tells why.
  void SearchesOnceAndClosesOnlyWhenNothingIsToInstall_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<int>("searches");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("line");

    const QStringList lSearch{"--search"};
    const QStringList lExit{"--exit-if-nothing-to-do"};
    const QString lFailed = SearchLine + " Failed with error code: 0x80072EE2";
    QTest::newRow("no argument") << QStringList() << QJsonObject() << 0 << true
                                 << "Windows Update Agent API version: 8.0 (10.0.19041.3636)";
    QTest::newRow("search") << lSearch << QJsonObject() << 1 << true << SearchSucceeded;
    QTest::newRow("search, nothing to install")
        << lSearch << NothingToInstall() << 1 << true << SearchSucceeded;
    QTest::newRow("exit, updates to install")
        << lExit << QJsonObject() << 1 << true << SearchSucceeded;
    QTest::newRow("exit, nothing to install")
        << lExit << NothingToInstall() << 1 << false << SearchSucceeded;
    QTest::newRow("both, nothing to install")
        << lSearch + lExit << NothingToInstall() << 1 << false << SearchSucceeded;
    QTest::newRow("exit, search fails")
        << lExit
        << TMachineFixture::Merge(
               NothingToInstall(),
               TMachineFixture::Fault("IUpdateSearcher.BeginSearch", "0x80072EE2"))
        << 1 << true << lFailed;
    QTest::newRow("exit, old agent to update first")
        << lExit
        << TMachineFixture::Merge(NothingToInstall(),
                                  {{"agent", QJsonObject{{"wuapiVersion", "7.5.7600.256"}}}})
        << 0 << true << "Windows Update Agent needs to be updated to version: 7.6";
  }

  void SearchesOnceAndClosesOnlyWhenNothingIsToInstall() {
    QFETCH(QStringList, arguments);
    QFETCH(QJsonObject, changes);
    QFETCH(int, searches);
    QFETCH(bool, open);
    QFETCH(QString, line);

    TStartedWindow lWindow(arguments, changes);
    lWindow.WaitForSearchEnd();
    QCOMPARE(lWindow.SearchesEnded(), searches);
    QCOMPARE(lWindow.Form().isVisible(), open);
    QVERIFY2(lWindow.LogMessages().contains(line), qPrintable(lWindow.LogMessages().join('\n')));
  }

  // A restart pending at start-up is asked about before the search: declining it searches, and
  // with nothing to install the window then closes; Reboot restarts the machine and searches
  // nothing.
  void RestartQuestionComesFirst_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("searches");
    QTest::addColumn<int>("restarts");
    QTest::addColumn<bool>("open");
    QTest::newRow("declined") << "ButtonCancel" << 1 << 0 << false;
    QTest::newRow("reboot") << "ButtonReboot" << 0 << 1 << true;
  }

  void RestartQuestionComesFirst() {
    QFETCH(QString, button);
    QFETCH(int, searches);
    QFETCH(int, restarts);
    QFETCH(bool, open);

    TStartedWindow lWindow({"--exit-if-nothing-to-do"},
                           TMachineFixture::Merge(NothingToInstall(), RestartPending));
    TFormMain& lForm = lWindow.Form();
    QVERIFY(QTest::qWaitFor([&] { return !ShownPanels(lForm).isEmpty(); }, WaitLimit));
    lWindow.WaitForSearchEnd();
    QCOMPARE(lWindow.SearchesEnded(), 0);
    UserClick(ShownPanels(lForm).first()->findChild<QWidget*>(button));
    QVERIFY(QTest::qWaitFor(
        [&] { return lForm.LayoutForm->findChildren<TFrameSidePanel*>().isEmpty(); }, WaitLimit));
    lWindow.WaitForSearchEnd();
    QCOMPARE(lWindow.SearchesEnded(), searches);
    QCOMPARE(lWindow.Machine().RestartCount(), restarts);
    QCOMPARE(lForm.isVisible(), open);
  }

  // Updates that a rule hides after the search are not to install: with every one hidden so,
  // the window closes.
  void UpdatesHiddenByARuleAreNothingToDo() {
    TStartedWindow lWindow({"--exit-if-nothing-to-do"});
    lWindow.WaitForSearchEnd();
    QVERIFY(lWindow.Form().isVisible());
    TUpdateRule lRule;
    lRule.Name = "Everything";
    lRule.TitlePattern = "Update";
    QCOMPARE(lWindow.Form().Engine().Rules().Add(lRule), QString());
    lWindow.Restart();
    lWindow.WaitForSearchEnd();
    QVERIFY(lWindow.LogMessages().contains(
        "Hiding \"Update D (KB5000004)\" by the rule \"Everything\"... Succeeded"));
    QVERIFY(!lWindow.Form().isVisible());
  }

  // Only the run's first search decides: a later one that finds nothing, once the user has hidden
  // every update, leaves the window open.
  void OnlyTheFirstSearchDecides() {
    TStartedWindow lWindow({"--exit-if-nothing-to-do"});
    lWindow.WaitForSearchEnd();
    QVERIFY(lWindow.Form().isVisible());
    lWindow.Tick({1, 2, 3, 4});
    UserClick(lWindow.Form().IconShowHide);
    UserClick(lWindow.Form().IconSearch);
    lWindow.WaitForSearchEnd();
    QCOMPARE(lWindow.SearchesEnded(), 2);
    QVERIFY(lWindow.Form().isVisible());
  }
};

QTEST_MAIN(TestFormMainStartOptions)
#include "test_form_main_start_options.moc"
