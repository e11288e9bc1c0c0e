// The update history list: month headers, the rows of the entries, the filter on them and the
// support link.

#include "lang/built_in_texts.h"
#include "lang/language_table.h"
#include "list_test_support.h"
#include "searched_machine.h"
#include "ui/controls/icon_loader.h"
#include "ui/controls/icon_names.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_parts.h"
#include "ui/lists/item_templates.h"

#include <QTest>

namespace {

// Reads the item's data under aName as text; a name with no data gives an empty string.
QString Text(const TListBoxItem* aItem, const QString& aName) {
  return aItem->Data(aName).toString();
}

// The rows as their titles, headers in brackets, the visible ones only when asked.
QStringList Titles(TListBox* aList, bool aVisibleOnly = false) {
  QStringList lTitles;
  for (int i = 0; i < aList->Count(); ++i) {
    const TListBoxItem* lItem = aList->ItemByIndex(i);
    if (aVisibleOnly && !lItem->Visible())
      continue;
    const QString lTitle = Text(lItem, ItemPart::TitleText);
    // Header rows are told apart by their style lookup and shown in brackets, so an expected list
    // such as "[May 2026]", "Removed update" shows which rows fall under which header.
    lTitles << (lItem->StyleLookup() == item_history_group_style ? "[" + lTitle + "]" : lTitle);
  }
  return lTitles;
}

} // namespace

// The entries of tests/data/lists.json, newest first: 3 May 2026 (an uninstallation without a
// support address), an entry of no update, 1 May 2026, 28 April 2026 (failed), 20 May 2025.
class TestHistoryList : public QObject {
  Q_OBJECT

  std::unique_ptr<TSearchedMachine> FMachine;
  // init makes a new list for each test and cleanup releases it, so every test builds into an
  // empty list.
  std::unique_ptr<TListBox> FList;

  // Fills the current list from the history of the machine searched once in initTestCase; each
  // test calls it before reading rows.
  TListBox* Built() {
    BuildHistoryList(FList.get(), FMachine->Facade().GetHistory());
    return FList.get();
  }

private slots:
  void initTestCase() {
    AddDefaultTexts();
    // US English fixes the texts the tests compare: month headers as "May 2026" and short dates as
    // "5/3/26".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    FMachine = std::make_unique<TSearchedMachine>(QStringLiteral("lists.json"));
    // Every test reads the history this search produced, so a failed search stops the whole case
    // here.
    QVERIFY(FMachine->Search());
  }

  void init() { FList = ShownList(); }
  void cleanup() { FList.reset(); }
  void cleanupTestCase() {
    FMachine.reset();
    TLanguage::Finalize();
  }

  // May and April of one year, and May of the year before, each under a header of its own; the
  // entry of no update is left out.
  void EntriesUnderMonthHeaders() {
    TListBox* lList = Built();
    QCOMPARE(Titles(lList),
             QStringList({"[May 2026]", "Removed update", "Early May update", "[April 2026]",
                          "April update", "[May 2025]", "Old May update"}));
    const TListBoxItem* lMay = lList->ItemByIndex(0);
    // Headers are 30 high, count the entries under them (two in May 2026), carry no tag string and
    // start expanded.
    QCOMPARE(lMay->Height(), 30);
    QCOMPARE(Text(lMay, ItemPart::CountText), QStringLiteral("2"));
    QCOMPARE(lMay->TagString(), QString());
    QVERIFY(lMay->Data(item_group_expanded).toBool());
    // The header at index 3 follows rows of the group above and gets a top margin of 14.
    QCOMPARE(lList->ItemByIndex(3)->TopMargin(), 14);
    // From the header at 0 the group ends at row 2; from index 5 it ends at the list's last item,
    // 6; index 7 is past the seven items and gives -1.
    QCOMPARE(GetHistoryGroupLastIndex(lList, 0, item_history_style), 2);
    QCOMPARE(GetHistoryGroupLastIndex(lList, 5, item_history_style), 6);
    QCOMPARE(GetHistoryGroupLastIndex(lList, 7, item_history_style), -1);
    // Four entries: the seven items less the three headers.
    QCOMPARE(GetUpdateCount(lList), 4);
  }

  void RowsShowTheEntry() {
    TListBox* lList = Built();
    const TListBoxItem* lRemoved = lList->ItemByIndex(1);
    // Entry rows are 60 high, twice a header.
    QCOMPARE(lRemoved->Height(), 60);
    QCOMPARE(Text(lRemoved, ItemPart::OperationIconData), LoadIconPath(icon_uninstalling_updates));
    // The removed entry has no support address, so its link is hidden; it has no category either.
    QVERIFY(!lRemoved->Data(ItemPart::UrlVisible).toBool());
    QVERIFY(!lRemoved->Data(ItemPart::CategoryVisible).toBool());
    // 3 May 2026 in the US short date form.
    QCOMPARE(Text(lRemoved, ItemPart::DateText), QStringLiteral("5/3/26"));
    QCOMPARE(Text(lRemoved, ItemPart::StatusText), QStringLiteral("Succeeded"));
    QCOMPARE(Text(lRemoved, ItemPart::ClientApplicationIdText), QStringLiteral("Corvalle"));

    const TListBoxItem* lFailed = lList->ItemByIndex(4);
    QCOMPARE(Text(lFailed, ItemPart::OperationIconData), LoadIconPath(icon_installing_updates));
    // A failed result shows its error code in hex after the word.
    QCOMPARE(Text(lFailed, ItemPart::StatusText), QStringLiteral("Failed (0x8024200D)"));
    QCOMPARE(Text(lFailed, ItemPart::CategoryText), QStringLiteral("Security Updates"));
    // The link shows a fixed label; the address itself is kept apart under item_support_url.
    QCOMPARE(Text(lFailed, ItemPart::UrlText), QStringLiteral("Support URL"));
    QCOMPARE(Text(lFailed, item_support_url), QStringLiteral("https://support.example.com/april"));
    QVERIFY(lFailed->Data(ItemPart::UrlVisible).toBool());
  }

  void AbsentOrEmptyHistoryGivesAnEmptyList() {
    TListBox* lList = Built();
    // Building again with no history replaces the rows just built, so nothing of them is kept.
    BuildHistoryList(lList, nullptr);
    QCOMPARE(lList->Count(), 0);
  }

  // Title, categories, result, date and client are looked in; the support address is not.
  void FilterLooksInTheShownTexts_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    // Each row lists the visible items: the matching entry under its own header; headers of groups
    // with no match are hidden too.
    QTest::newRow("title") << "early" << QStringList{"[May 2026]", "Early May update"};
    QTest::newRow("categories") << "security" << QStringList{"[April 2026]", "April update"};
    QTest::newRow("result") << "8024200d" << QStringList{"[April 2026]", "April update"};
    // The date is matched as it is shown, in the US short form.
    QTest::newRow("date") << "5/20/25" << QStringList{"[May 2025]", "Old May update"};
    QTest::newRow("client") << "orchestrator" << QStringList{"[May 2025]", "Old May update"};
    // Only the support address holds this text, so no item, header included, stays visible.
    QTest::newRow("not the support address") << "support.example" << QStringList{};
  }

  void FilterLooksInTheShownTexts() {
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    TListBox* lList = Built();
    ApplyFilter(lList, filter);
    QCOMPARE(Titles(lList, true), shown);
    // An empty filter shows all seven items again.
    ApplyFilter(lList, QString());
    QCOMPARE(Titles(lList, true).size(), 7);
  }

  void CollapseAndSupportLink() {
    TListBox* lList = Built();
    // lBrowser collects in Opened the addresses the clicks hand to the browser while it lives.
    TAddressCatcher lBrowser;
    ClickPart(lList, lList->ItemByIndex(4), QStringLiteral("text_url"));
    QCOMPARE(lBrowser.Opened, QStringList{"https://support.example.com/april"});
    // Clicking the expand icon of the first header hides its two rows; the header stays and keeps
    // its count.
    ClickPart(lList, lList->ItemByIndex(0), QStringLiteral("icon_expand"));
    QCOMPARE(Titles(lList, true), QStringList({"[May 2026]", "[April 2026]", "April update",
                                               "[May 2025]", "Old May update"}));
    QCOMPARE(Text(lList->ItemByIndex(0), ItemPart::CountText), QStringLiteral("2"));
  }

  // Support addresses come from the agent: only web addresses go to the browser.
  void OnlyWebAddressesOpen_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    // Only http and https addresses with a host are opened, the scheme in any case; file, bare
    // paths, mail and an empty host are refused.
    QTest::newRow("https") << "https://support.example.com/a" << true;
    QTest::newRow("http, any case") << "HTTP://support.example.com/a" << true;
    QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << false;
    QTest::newRow("no scheme") << "C:\\Windows\\System32\\calc.exe" << false;
    QTest::newRow("mail") << "mailto:someone@example.com" << false;
    QTest::newRow("no host") << "https:///path" << false;
  }

  void OnlyWebAddressesOpen() {
    QFETCH(QString, address);
    QFETCH(bool, opened);
    TListBox* lList = Built();
    TAddressCatcher lBrowser;
    TListBoxItem* lRow = lList->ItemByIndex(4);
    // The row's address is set directly, so the click tests only the check made on the address.
    lRow->SetData(item_support_url, address);
    ClickPart(lList, lRow, QStringLiteral("text_url"));
    QCOMPARE(lBrowser.Opened.size(), opened ? 1 : 0);
  }
};

// QTEST_MAIN creates an application object before running the slots.
QTEST_MAIN(TestHistoryList)
#include "test_history_list.moc"
