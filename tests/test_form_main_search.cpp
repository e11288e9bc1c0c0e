// The search command from the click to the filled lists, online and offline: the offline
// catalogue compared with a local download server's copy, offered as a row, downloaded, searched.

#include "catalogue_server.h"
#include "form_main_window.h"
#include "log_lines.h"

#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_parts.h"
#include "ui/lists/item_templates.h"

#include <QJsonArray>

namespace {

// Upper bound in milliseconds for every QTest::qWaitFor wait in this file; a wait that runs out
// returns false, so the QVERIFY around it fails.
constexpr int WaitLimit = 10000;
// A catalogue still to be fetched is no search that succeeded.
const QString ToDownload = QStringLiteral(" The offline update database must be downloaded first");
// The time the server gives its catalogue. A copy on disk with this time matches the server's
// copy; tests that want an outdated copy use the time 30 days earlier.
const QDateTime ServedTime = TCatalogueServer::ServedTime;

// A window on tests/data/window.json whose downloads come from a local server that holds the
// machine's offline catalogue (updates A and E).
class TSearchWindow : public TWindow {
public:
  // aChanges goes to TWindow. aBytesPerSecond goes to the server; the unfinished-download test
  // passes 2000 so the catalogue download is still running when it cancels. Server is built after
  // the TWindow base, so *this is ready to be passed.
  explicit TSearchWindow(const QJsonObject& aChanges = {}, qint64 aBytesPerSecond = 0)
      : TWindow(aChanges), Server(*this, aBytesPerSecond) {}

  // Where the agent looks for the offline catalogue; CopyCatalogue writes here and the download
  // tests check this path for the file.
  QString LocalCatalogue() { return Form().Engine().Agent().OfflineCataloguePath; }
  // Puts the server's catalogue on disk with the server's time, or with aTime.
  bool CopyCatalogue(const QDateTime& aTime = ServedTime) {
    // QFile::copy creates no folders, so the catalogue's parent folder is made first.
    QDir().mkpath(QFileInfo(LocalCatalogue()).path());
    // The && skips setting the time when the copy fails, and false reaches the caller's QVERIFY.
    return QFile::copy(Server.Catalogue(), LocalCatalogue()) &&
           TCatalogueServer::SetFileTime(LocalCatalogue(), aTime);
  }

  // Clicks the checkbox, which toggles it, so each test calls this once on a fresh window.
  void SetOffline() { UserClick(Form().CheckBoxOfflineMode); }
  void ClickSearch() { UserClick(Form().IconSearch); }
  // Waits until the log holds aCount lines and the window is idle.
  bool WaitForIdle(int aCount) {
    // The status layout is already hidden before a command starts, so the line count stops the
    // wait from passing early. The hidden layout then shows the work has ended and is not just
    // logging.
    return QTest::qWaitFor(
        [&] { return LogMessages().size() >= aCount && Form().LayoutStatus->isHidden(); },
        WaitLimit);
  }
  // The log lines written after start-up.
  QStringList NewLines(int aFrom) const { return LogMessages().mid(aFrom); }

  // Returns the tags of update-styled rows in list order and skips rows of any other style, so
  // tests compare ordered update ids only.
  QStringList Keys(TListBox* aListBox) const {
    QStringList lKeys;
    for (int i = 0; i < aListBox->Count(); ++i) {
      if (aListBox->ItemByIndex(i)->StyleLookup() == item_update_style)
        lKeys << aListBox->ItemByIndex(i)->TagString();
    }
    return lKeys;
  }
  // Returns the first row whose tag the engine maps to an offered file, or nullptr when none is
  // offered; tests use the null result to show the row has gone.
  TListBoxItem* CatalogueRow() {
    TListBox* lList = Form().ListBoxWindowsUpdate;
    for (int i = 0; i < lList->Count(); ++i) {
      if (Form().Engine().OfferedFile(lList->ItemByIndex(i)->TagString()))
        return lList->ItemByIndex(i);
    }
    return nullptr;
  }

  TCatalogueServer Server;
};

} // namespace

class TestFormMainSearch : public QObject {
  Q_OBJECT

private slots:
  // The status layout must show at once, before any wait, so the search runs in the background.
  // The expected list order is 2, 1, 4, 3, not id order.
  void ClickedSearchLogsTwoLinesAndFillsTheLists() {
    TSearchWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    QVERIFY(!lForm.LayoutStatus->isHidden());
    // Two lines: the search's start line and its result line.
    QVERIFY(lWindow.WaitForIdle(lStart + 2));
    QCOMPARE(lWindow.NewLines(lStart), QStringList({SearchLine, SearchLine + " Succeeded"}));
    QCOMPARE(lWindow.Keys(lForm.ListBoxWindowsUpdate),
             QStringList({UpdateId(2), UpdateId(1), UpdateId(4), UpdateId(3)}));
    QCOMPARE(lWindow.Keys(lForm.ListBoxInstalled), QStringList{UpdateId(5)});
    QCOMPARE(lWindow.Keys(lForm.ListBoxHidden), QStringList{UpdateId(6)});
    QCOMPARE(Button(lForm, "ButtonWindowsUpdate")->TextCount(), "4");
    QCOMPARE(Button(lForm, "ButtonInstalled")->TextCount(), "1");
    QCOMPARE(Button(lForm, "ButtonHidden")->TextCount(), "1");
    QVERIFY(lForm.IconSearch->isEnabled());
  }

  void WarningsAreLoggedOneLineEachAndTheListsStillFill() {
    // The second warning has no message, so its log line ends with the code and a trailing space.
    const QJsonArray lWarnings{QJsonObject{{"hresult", "0x8024402F"}, {"message", "slow"}},
                               QJsonObject{{"hresult", "0x80244022"}}};
    TSearchWindow lWindow({{"searchWarnings", lWarnings}});
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    // Four lines: start, result, and one per warning.
    QVERIFY(lWindow.WaitForIdle(lStart + 4));
    QCOMPARE(lWindow.NewLines(lStart),
             QStringList({SearchLine,
                          SearchLine + " Succeeded with errors. The results might be incomplete",
                          "Warning: 0x8024402F slow", "Warning: 0x80244022 "}));
    QCOMPARE(lWindow.Keys(lWindow.Form().ListBoxWindowsUpdate).size(), 4);
  }

  // A warning whose message runs over several lines takes them in the log; the results of the
  // steps after it still end their own lines.
  void AWarningOfSeveralLinesKeepsTheLaterResultsInPlace() {
    const QJsonArray lWarnings{
        QJsonObject{{"hresult", "0x8024402F"}, {"message", "first line\nsecond line"}}};
    TSearchWindow lWindow({{"searchWarnings", lWarnings}});
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    QVERIFY(lWindow.WaitForIdle(lStart + 4));
    // Ticks a row so the download that follows has an update to fetch.
    lWindow.Tick({1});
    UserClick(lWindow.Form().IconDownload);
    // Seven lines: the four search lines, then the download's start line, its per-update line and
    // its result line.
    QVERIFY(lWindow.WaitForIdle(lStart + 7));
    QCOMPARE(lWindow.NewLines(lStart),
             QStringList({SearchLine,
                          SearchLine + " Succeeded with errors. The results might be incomplete",
                          "Warning: 0x8024402F first line", "second line", DownloadLine,
                          "Downloading \"Security Update A (KB5000001)\"... Succeeded",
                          DownloadLine + " Succeeded"}));
  }

  // A search the agent refuses to start, or ends with an error, leaves the lists empty. The
  // error at the end is the agent's answer to criteria it refuses only as the search runs
  // (WU_E_INVALID_CRITERIA): the search's own line tells the failure.
  void FailedSearchesLeaveTheListsEmpty_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("hresult");
    QTest::addColumn<QStringList>("lines");
    // A refused BeginSearch writes one line: the search line with the failure appended. An
    // EndSearch error comes after the start line was written, so it gives two lines.
    QTest::newRow("refused") << "IUpdateSearcher.BeginSearch"
                             << "0x80240001"
                             << QStringList{SearchLine + " Failed with error code: 0x80240001"};
    QTest::newRow("ended with an error")
        << "IUpdateSearcher.EndSearch"
        << "0x80240032"
        << QStringList{SearchLine, SearchLine + " Failed with error code: 0x80240032"};
  }
  void FailedSearchesLeaveTheListsEmpty() {
    QFETCH(QString, call);
    QFETCH(QString, hresult);
    QFETCH(QStringList, lines);
    TSearchWindow lWindow(TMachineFixture::Fault(call, hresult));
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    QVERIFY(lWindow.WaitForIdle(lStart + lines.size()));
    // A short extra wait lets any late line or list fill arrive, so the comparisons below catch
    // extra output.
    QTest::qWait(50);
    QCOMPARE(lWindow.NewLines(lStart), lines);
    QCOMPARE(lWindow.Form().ListBoxWindowsUpdate->Count(), 0);
    QCOMPARE(Button(lWindow.Form(), "ButtonWindowsUpdate")->TextCount(), "0");
  }

  void CancelledSearchLeavesTheListsEmpty() {
    // A search that lasts 1000 seconds is still running when cancel is clicked.
    TSearchWindow lWindow({{"timing", QJsonObject{{"searchSeconds", 1000}}}});
    TFormMain& lForm = lWindow.Form();
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    // Cancel is clicked at once, without waiting for the search to report progress.
    UserClick(lForm.IconCancel);
    QVERIFY(lWindow.WaitForIdle(lStart + 2));
    QCOMPARE(lWindow.NewLines(lStart), QStringList({SearchLine, SearchLine + " Aborted"}));
    QCOMPARE(lForm.ListBoxWindowsUpdate->Count(), 0);
  }

  // The history view is chosen first. The search must fill the update list and its count without
  // switching the shown list.
  void SearchKeepsTheHistoryShown() {
    TSearchWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    UserClick(Button(lForm, "ButtonHistory"));
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    QVERIFY(lWindow.WaitForIdle(lStart + 2));
    QCOMPARE(lForm.ShownListBox(), lForm.ListBoxHistory);
    QVERIFY(lForm.ListBoxWindowsUpdate->isHidden());
    QCOMPARE(Button(lForm, "ButtonWindowsUpdate")->TextCount(), "4");
  }

  // Without a catalogue on disk it is offered as a row; once downloaded, a search against it
  // starts by itself and the row goes with the rebuilt lists.
  void OfflineCatalogueIsOfferedDownloadedAndSearched() {
    TSearchWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    lWindow.SetOffline();
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    QVERIFY(lWindow.WaitForIdle(lStart + 2));
    QCOMPARE(lWindow.NewLines(lStart), QStringList({SearchLine, SearchLine + ToDownload}));
    QVERIFY(lForm.Engine().NeedsCatalogue());
    TListBoxItem* lRow = lWindow.CatalogueRow();
    QVERIFY(lRow);
    QCOMPARE(lRow->Data(ItemPart::TitleText).toString(),
             "Security-related updates offline database");
    QCOMPARE(lRow->Data(ItemPart::CategoryText).toString(), "wsusscn2.cab");
    // The row shows the server's catalogue time in the locale's short date format.
    QCOMPARE(lRow->Data(ItemPart::DateText).toString(),
             QLocale().toString(ServedTime.date(), QLocale::ShortFormat));
    // The size shown is the server file's byte size through FormatSize.
    QCOMPARE(lRow->Data(ItemPart::SizeText).toString(),
             FormatSize(QFileInfo(lWindow.Server.Catalogue()).size()));
    // The offered file's target is the local catalogue path, so the download puts it where the
    // agent looks.
    QCOMPARE(lForm.Engine().OfferedFile(lRow->TagString())->FilePath, lWindow.LocalCatalogue());
    // The count is 1 because the catalogue row is the only row in the list.
    QCOMPARE(Button(lForm, "ButtonWindowsUpdate")->TextCount(), "1");

    // Ticking the row is what enables the download icon checked next.
    UserTick(lForm.ListBoxWindowsUpdate, lRow);
    QVERIFY(lForm.IconDownload->isEnabled());
    UserClick(lForm.IconDownload);
    // Six lines: the first search's two, then the download's start and result, then the second
    // search's start and result. Unlike an update download, no per-update line is written.
    QVERIFY(lWindow.WaitForIdle(lStart + 6));
    QCOMPARE(lWindow.NewLines(lStart + 2), QStringList({DownloadLine, DownloadLine + " Succeeded",
                                                        SearchLine, SearchLine + " Succeeded"}));
    QVERIFY(QFileInfo::exists(lWindow.LocalCatalogue()));
    QVERIFY(!lForm.Engine().NeedsCatalogue());
    QVERIFY(!lWindow.CatalogueRow());
    // The offline catalogue yields only update 1 as available, against four in the online search.
    QCOMPARE(lWindow.Keys(lForm.ListBoxWindowsUpdate), QStringList{UpdateId(1)});
    QCOMPARE(lWindow.Keys(lForm.ListBoxInstalled), QStringList{UpdateId(5)});
  }

  // The server's copy decides while it can be asked; the copy on disk serves when it can't.
  void OfflineSearchUsesTheCatalogueOnDisk_data() {
    QTest::addColumn<bool>("serverReachable");
    QTest::newRow("current copy") << true;
    QTest::newRow("server unreachable") << false;
  }
  void OfflineSearchUsesTheCatalogueOnDisk() {
    QFETCH(bool, serverReachable);
    TSearchWindow lWindow;
    // When reachable, the disk copy gets the server's time so it counts as current. When
    // unreachable, it is 30 days older, which would be offered again if the server could be asked.
    QVERIFY(lWindow.CopyCatalogue(serverReachable ? ServedTime : ServedTime.addDays(-30)));
    if (!serverReachable)
      TCatalogueServer::ServeFrom(QStringLiteral("127.0.0.1:1"));
    lWindow.SetOffline();
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    QVERIFY(lWindow.WaitForIdle(lStart + 2));
    QCOMPARE(lWindow.NewLines(lStart), QStringList({SearchLine, SearchLine + " Succeeded"}));
    QCOMPARE(lWindow.Keys(lWindow.Form().ListBoxWindowsUpdate), QStringList{UpdateId(1)});
    QVERIFY(!lWindow.Form().Engine().NeedsCatalogue());
  }

  void OutdatedCatalogueIsOfferedAgain() {
    TSearchWindow lWindow;
    // A copy older than the server's is treated as outdated: offered as a row, and the search does
    // not run.
    QVERIFY(lWindow.CopyCatalogue(ServedTime.addDays(-30)));
    lWindow.SetOffline();
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    QVERIFY(lWindow.WaitForIdle(lStart + 2));
    QCOMPARE(lWindow.NewLines(lStart), QStringList({SearchLine, SearchLine + ToDownload}));
    QVERIFY(lWindow.CatalogueRow());
    QVERIFY(lWindow.Form().Engine().NeedsCatalogue());
  }

  void UnreachableServerWithoutCatalogueTellsWhy() {
    TSearchWindow lWindow;
    TCatalogueServer::ServeFrom(QStringLiteral("127.0.0.1:1"));
    lWindow.SetOffline();
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    QVERIFY(lWindow.WaitForIdle(lStart + 2));
    const QStringList lLines = lWindow.NewLines(lStart);
    QCOMPARE(lLines.first(), SearchLine);
    // Only the prefix is fixed; the check requires some reason text after "Failed. ". qPrintable
    // shows the actual line on failure.
    QVERIFY2(lLines.last().startsWith(SearchLine + " Failed. ") &&
                 lLines.last().size() > (SearchLine + " Failed. ").size(),
             qPrintable(lLines.last()));
    QCOMPARE(lWindow.Form().ListBoxWindowsUpdate->Count(), 0);
    QVERIFY(lWindow.Form().Engine().NeedsCatalogue());
  }

  // A catalogue that went missing after it was compared is compared again and offered; one that
  // is on disk while the agent says it isn't ends the search with the agent's error.
  void CatalogueTheAgentCantFind() {
    TSearchWindow lWindow;
    QVERIFY(lWindow.CopyCatalogue());
    lWindow.SetOffline();
    // Not const because it is taken again before the second search.
    int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    // The first search succeeds against the current copy, so the catalogue has been compared once.
    QVERIFY(lWindow.WaitForIdle(lStart + 2));
    QVERIFY(QFile::remove(lWindow.LocalCatalogue()));
    lStart = lWindow.LogMessages().size();
    // The second search finds the file gone, compares again and offers the catalogue.
    lWindow.ClickSearch();
    QVERIFY(lWindow.WaitForIdle(lStart + 2));
    QCOMPARE(lWindow.NewLines(lStart), QStringList({SearchLine, SearchLine + ToDownload}));
    QVERIFY(lWindow.CatalogueRow());
  }

  void CatalogueOnDiskTheAgentCantFindIsNotComparedAgain() {
    // BeginSearch fails with 0x80070002 while the catalogue is on disk, so the agent reports the
    // file as missing.
    TSearchWindow lWindow(TMachineFixture::Fault("IUpdateSearcher.BeginSearch", "0x80070002"));
    QVERIFY(lWindow.CopyCatalogue());
    lWindow.SetOffline();
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    // A refused start writes a single line.
    QVERIFY(lWindow.WaitForIdle(lStart + 1));
    // Gives any second comparison or offer time to appear, so the check below shows the search
    // ended with the agent's error and the window is idle.
    QTest::qWait(100);
    QCOMPARE(lWindow.NewLines(lStart),
             QStringList{SearchLine + " Failed with error code: 0x80070002"});
    QVERIFY(lWindow.Form().LayoutStatus->isHidden());
  }

  // A catalogue download that doesn't complete keeps its row, with the outcome, and no file.
  void UnfinishedCatalogueDownloadKeepsTheRow_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("cancelled") << true << "Aborted";
    QTest::newRow("failed") << false << "Failed";
  }
  void UnfinishedCatalogueDownloadKeepsTheRow() {
    QFETCH(bool, cancel);
    QFETCH(QString, outcome);
    // 2000 bytes per second keeps the download running long enough to be cancelled.
    TSearchWindow lWindow({}, 2000);
    TFormMain& lForm = lWindow.Form();
    lWindow.SetOffline();
    const int lStart = lWindow.LogMessages().size();
    lWindow.ClickSearch();
    QVERIFY(lWindow.WaitForIdle(lStart + 2));
    TListBoxItem* lRow = lWindow.CatalogueRow();
    UserTick(lForm.ListBoxWindowsUpdate, lRow);
    if (!cancel)
      QVERIFY(QFile::remove(lWindow.Server.Catalogue()));
    UserClick(lForm.IconDownload);
    if (cancel) {
      // Cancel is clicked only after the row shows a percentage, so it hits a download in
      // progress; the status bar must show progress as well.
      QVERIFY(QTest::qWaitFor(
          [&] { return lRow->Data(ItemPart::StatusText).toString().contains('%'); }, WaitLimit));
      QVERIFY(lForm.TextStatus->text().contains('%'));
      UserClick(lForm.IconCancel);
    }
    // Four lines: the two search lines plus the download's start and end.
    QVERIFY(lWindow.WaitForIdle(lStart + 4));
    const QStringList lLines = lWindow.NewLines(lStart + 2);
    QCOMPARE(lLines.first(), DownloadLine);
    if (cancel)
      QCOMPARE(lLines.last(), DownloadLine + " Aborted");
    else
      QVERIFY2(lLines.last().startsWith(DownloadLine + " Failed. 404"), qPrintable(lLines.last()));
    // The same row object stays in the list; it is not rebuilt.
    QCOMPARE(lWindow.CatalogueRow(), lRow);
    QCOMPARE(lRow->Data(ItemPart::StatusText).toString(), outcome);
    // No file, complete or partial, is left at the catalogue path.
    QVERIFY(!QFileInfo::exists(lWindow.LocalCatalogue()));
    QVERIFY(lForm.Engine().NeedsCatalogue());
  }
};

// QTEST_MAIN supplies main, which creates the application object and runs every private slot as a
// test.
QTEST_MAIN(TestFormMainSearch)
#include "test_form_main_search.moc"
