// What an empty list of the main window says in its empty area, in English and in Russian.

#include "form_main_window.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

namespace {

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Russian(QLocale::Russian, QLocale::Russia);

// tests/data/window.json for an English or a Russian user.
class TLanguageWindow : public TFormMainFixture {
public:
  // Passes the given changes, the window.json profile, the one-name list, an empty list and the
  // locale to TFormMainFixture, so each row of the data table can pick both the machine and the
  // language of the window.
  TLanguageWindow(const QLocale& aLocale, const QJsonObject& aChanges)
      : TFormMainFixture(aChanges, QStringLiteral("window.json"), {QStringLiteral("corvalle")}, {},
                         aLocale) {}

  // Clicks Search and waits up to 10 seconds for the status layout to hide; true means only that
  // the window went idle, since a search that fails also hides the status.
  bool Search() {
    UserClick(Form().IconSearch);
    return QTest::qWaitFor([this] { return Form().LayoutStatus->isHidden(); }, 10000);
  }
};

} // namespace

class TestFormMainEmptyLists : public QObject {
  Q_OBJECT

private slots:
  // The text shows only while the list shows no row; a list with rows says nothing.
  void EmptyListsSayWhy_data() {
    // An empty expected text means the list must show no empty-area text at all; the filter is
    // typed only when it is not empty.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<bool>("search");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    // One search fills the Windows Update, Installed and Hidden lists, so an empty "updates" array
    // empties all three, and each row below picks which list to show.
    const QJsonObject lNoUpdates{{"updates", QJsonArray()}};
    const QJsonObject lNoHistory{{"history", QJsonArray()}};
    // With search false no search runs, so these rows read the text a list shows right after
    // start-up.
    QTest::newRow("before the first search")
        << English << QJsonObject() << false << QString() << "ButtonWindowsUpdate"
        << "No search yet: click Search to look for updates.";
    QTest::newRow("before the first search, Russian")
        << Russian << QJsonObject() << false << QString() << "ButtonInstalled"
        << "Поиск еще не выполнялся: нажмите кнопку поиска, чтобы найти обновления.";
    QTest::newRow("nothing to install")
        << English << lNoUpdates << true << QString() << "ButtonWindowsUpdate"
        << "The search found no updates to install.";
    QTest::newRow("nothing to install, Russian")
        << Russian << lNoUpdates << true << QString() << "ButtonWindowsUpdate"
        << "Поиск не нашел обновлений для установки.";
    QTest::newRow("nothing installed")
        << English << lNoUpdates << true << QString() << "ButtonInstalled"
        << "The search found no installed updates.";
    QTest::newRow("nothing installed, Russian")
        << Russian << lNoUpdates << true << QString() << "ButtonInstalled"
        << "Поиск не нашел установленных обновлений.";
    QTest::newRow("nothing hidden") << English << lNoUpdates << true << QString() << "ButtonHidden"
                                    << "The search found no hidden updates.";
    QTest::newRow("nothing hidden, Russian")
        << Russian << lNoUpdates << true << QString() << "ButtonHidden"
        << "Поиск не нашел скрытых обновлений.";
    // A fault on BeginSearch makes the search end at once; even the Installed list then sends the
    // user to the log.
    QTest::newRow("a search that fails at once")
        << English << TMachineFixture::Fault("IUpdateSearcher.BeginSearch", "0x80240001") << true
        << QString() << "ButtonInstalled"
        << "The search did not finish: see the log, then click Search to try again.";
    // The unchanged machine has rows in every update list, so no text is expected.
    QTest::newRow("rows found") << English << QJsonObject() << true << QString() << "ButtonHidden"
                                << QString();
    QTest::newRow("no row matches the filter") << English << QJsonObject() << true << "KB999"
                                               << "ButtonWindowsUpdate"
                                               << "No update matches \"KB999\".";
    QTest::newRow("no row matches the filter, Russian")
        << Russian << QJsonObject() << true << "KB999"
        << "ButtonInstalled"
        << "Нет обновлений, подходящих под \"KB999\".";
    QTest::newRow("a row matches the filter") << English << QJsonObject() << true << "KB5000005"
                                              << "ButtonInstalled" << QString();
    // Search is false here: the test expects the history to show rows without a search, so an
    // unmatched filter alone empties it.
    QTest::newRow("no row of the history matches the filter")
        << English << QJsonObject() << false << "KB999"
        << "ButtonHistory"
        << "No update matches \"KB999\".";
    QTest::newRow("empty history") << English << lNoHistory << false << QString() << "ButtonHistory"
                                   << "The update history is empty.";
    QTest::newRow("empty history, Russian")
        << Russian << lNoHistory << false << QString() << "ButtonHistory"
        << "История обновлений пуста.";
  }

  void EmptyListsSayWhy() {
    QFETCH(QLocale, locale);
    QFETCH(QJsonObject, changes);
    QFETCH(bool, search);
    QFETCH(QString, filter);
    QFETCH(QString, button);
    QFETCH(QString, text);
    TLanguageWindow lWindow(locale, changes);
    TFormMain& lForm = lWindow.Form();
    // QVERIFY returns from the test when it fails, so a search that never goes idle ends the row
    // before any text is checked.
    if (search)
      QVERIFY(lWindow.Search());
    // The list's button is clicked after the search, so the list shown is the one the row names
    // and not the list the search left in front.
    UserClick(Button(lForm, button));
    if (!filter.isEmpty())
      UserType(lForm.EditFilter, filter);
    QCOMPARE(lForm.ShownListBox()->EmptyTextShown(), text);
  }

  // A search that runs says so in every update list; one that does not finish (here cancelled)
  // sends the user to the log and to another search.
  void RunningAndUnfinishedSearchesSaySo() {
    // A 1000-second search keeps the job running long enough to read the lists' text before
    // Cancel.
    TLanguageWindow lWindow(English, {{"timing", QJsonObject{{"searchSeconds", 1000}}}});
    TFormMain& lForm = lWindow.Form();
    UserClick(lForm.IconSearch);
    // Only the three update lists are checked; the history list is left out.
    for (TListBox* lListBox :
         {lForm.ListBoxWindowsUpdate, lForm.ListBoxInstalled, lForm.ListBoxHidden})
      QCOMPARE(lListBox->EmptyTextShown(), "Searching for updates...");
    UserClick(lForm.IconCancel);
    // Cancel ends the search only once the status layout hides, so the unfinished text is read
    // after that.
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    QCOMPARE(lForm.ListBoxWindowsUpdate->EmptyTextShown(),
             "The search did not finish: see the log, then click Search to try again.");
  }
};

QTEST_MAIN(TestFormMainEmptyLists)
#include "test_form_main_empty_lists.moc"
