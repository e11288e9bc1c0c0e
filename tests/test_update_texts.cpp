/*
 * Checks the routines that turn the update agent's objects, sizes, result codes, exit codes and
 * progress into the strings the program shows. Most tests are table driven: a _data function adds
 * typed columns and rows, and its test reads them with QFETCH. Tests that read update or history
 * objects share one TSearchedMachine, which SearchShared builds and searches on first use. That
 * machine loads descriptions.json into a fixture, and the facade's completion signals set fields
 * that the tests wait on. The last test runs a machine of its own, because downloading and
 * installing change the states of the updates.
 */
#include "engine/agent_facade.h"
#include "lang/built_in_texts.h"
#include "lang/language_table.h"
#include "machine_fixture.h"
#include "texts/update_texts.h"
#include "update_numbers.h"

#include <QTest>

#include <ctime>

using TUpdateText = QString (*)(const std::shared_ptr<IUpdate>&);
// Registers the function pointer type with Qt's metatype system so it can be a QTest column; each
// row then carries the routine it checks.
Q_DECLARE_METATYPE(TUpdateText)

namespace {

// A machine made from tests/data/descriptions.json, searched through the facade, so the texts are
// read from the agent's own update and history objects.
class TSearchedMachine {
public:
  // Members are built in declaration order, so FMachine exists before Facade is constructed and is
  // destroyed after it.
  TSearchedMachine() : FMachine({}, QStringLiteral("descriptions.json")) {
    // The handlers capture this, so the connections depend on the object keeping its address;
    // tests hold it in a unique_ptr or as a local that is never moved.
    QObject::connect(&Facade, &TWindowsUpdate::SearchCompleted,
                     [this](const auto&, int) { Searched = true; });
    // The completed jobs are kept so a test can read their progress after the run; the tests wait
    // until these pointers become non-null.
    QObject::connect(&Facade, &TWindowsUpdate::DownloadCompleted,
                     [this](const auto& aJob, int) { DownloadJob = aJob; });
    QObject::connect(
        &Facade, &TWindowsUpdate::InstallationCompleted,
        [this](const auto& aJob, int, TInstallationOperation) { InstallationJob = aJob; });
  }

  // The && chain stops at the first failure: if InitializeAPI returns nonzero, no search starts. A
  // search only counts once SearchCompleted has fired within qWaitFor's default timeout.
  bool Search() {
    return Facade.InitializeAPI(QStringLiteral("Corvalle")) == 0 && Facade.SearchUpdates() == 0 &&
           QTest::qWaitFor([&] { return Searched; });
  }

  // Turns a test number into the agent's id through UpdateId and returns whatever the facade
  // finds; UpdateTexts checks the result for null.
  std::shared_ptr<IUpdate> Update(int aNumber) { return Facade.GetUpdate(UpdateId(aNumber)); }

  // Creates an empty collection through the platform's object factory and adds the updates in the
  // order given, ready to pass to a download or installation run.
  std::shared_ptr<IUpdateCollection> Collection(const QList<int>& aNumbers) {
    auto lCollection =
        QueryInterface<IUpdateCollection>(FMachine.Platform().CreateObject(AgentClass::UpdateColl));
    for (const int lNumber : aNumbers)
      lCollection->Add(Update(lNumber));
    return lCollection;
  }

  // These are set only from the signal handlers; until their signal arrives they stay false or
  // null.
  bool Searched = false;
  std::shared_ptr<IDownloadJob> DownloadJob;
  std::shared_ptr<IInstallationJob> InstallationJob;

private:
  TMachineFixture FMachine;

public:
  TWindowsUpdate Facade;
};

// Stream order must match the column order in UpdateTexts_data: number, then routine, then text.
void UpdateRow(const char* aName, int aNumber, TUpdateText aRoutine, const QString& aText) {
  QTest::newRow(aName) << aNumber << aRoutine << aText;
}

} // namespace

// Texts in English with the dates and numbers of the United States, unless a test says otherwise.
class TestUpdateTexts : public QObject {
  Q_OBJECT

  std::unique_ptr<TSearchedMachine> FShared;

  // One searched machine for the tests that only read.
  bool SearchShared() {
    // Built and searched on first use; later calls reuse the same machine without searching again.
    if (!FShared) {
      FShared = std::make_unique<TSearchedMachine>();
      if (!FShared->Search())
        return false;
    }
    return true;
  }

private slots:
  void initTestCase() {
    // West of Greenwich, so that a date moved to local time would show the day before.
    qputenv("TZ", "America/New_York");
    // tzset makes the C runtime read TZ again, so later local time conversions use the zone set
    // just above.
    tzset();
    // Texts are registered once for the whole run; the Russian set is needed by the tests that
    // switch the language to "ru".
    AddDefaultTexts();
    AddRussianTexts();
  }

  // QTest calls init before each row of a data-driven test. ResultTexts and
  // FormatSizeInPowersOf1024 rely on this, because they switch the language or locale halfway
  // through a row.
  void init() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TLanguage::SetLangCode(QStringLiteral("en"));
  }

  // The shared machine is destroyed before the language table is finalized.
  void cleanupTestCase() {
    FShared.reset();
    TLanguage::Finalize();
  }

  // The number picks an update from descriptions.json, the routine is applied to it, and its
  // output must equal the text.
  void UpdateTexts_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<TUpdateText>("routine");
    QTest::addColumn<QString>("text");
    UpdateRow("title", 1, GetUpdateTitle, "Described update");
    UpdateRow("description", 1, GetUpdateDescription, "What it fixes");
    UpdateRow("release notes", 1, GetUpdateReleaseNotes, "Notes");
    UpdateRow("id", 1, GetUpdateId, "00000001-0000-4000-8000-000000000000");
    UpdateRow("revision", 1, GetUpdateRevision, "205");
    UpdateRow("severity", 1, GetUpdateSeverity, "Critical");
    // The routine drops an empty first URL and keeps an empty later one, so two CRLFs with nothing
    // between them surround the empty slot.
    UpdateRow("info urls: leading empty gone, later empty kept", 1, GetUpdateInfoUrls,
              "https://example.com/a\r\n\r\nhttps://example.com/b");
    UpdateRow("support url", 1, GetUpdateSupportUrl, "https://support.example.com/help");
    UpdateRow("handler", 1, GetUpdateHandlerId, "handler-commands");
    UpdateRow("bulletins", 1, GetSecurityBulletins, "MS17-010\r\nMS17-011");
    UpdateRow("CVEs", 1, GetCveIds, "CVE-2026-0001");
    // With the zone west of Greenwich, a date converted to local time would come out a day
    // earlier; the expected day is the agent's own.
    UpdateRow("published date stays the agent's day", 1, GetPublishedDate, "11/11/26");
    UpdateRow("group id", 1, GetGroupId, "0fa1201d-4330-4fa8-8ae9-b877473b6441");
    UpdateRow("group title", 1, GetGroupTitle, "Security Updates");
    // Update 4 has no categories, so no group can be taken from it.
    UpdateRow("no group without categories", 4, GetGroupId, "");
    UpdateRow("no group title without categories", 4, GetGroupTitle, "");

    // Lambdas without captures convert to the plain function pointer the column holds. With true,
    // every category appears, one per line; with false, the first category is left out and the
    // rest are joined with " | ". For update 1 that leaves "Windows 10 | Windows", and for update
    // 2, which has a single category, it leaves nothing.
    const TUpdateText lAllCategories = [](const std::shared_ptr<IUpdate>& aUpdate) {
      return GetUpdateCategories(aUpdate, true);
    };
    const TUpdateText lOtherCategories = [](const std::shared_ptr<IUpdate>& aUpdate) {
      return GetUpdateCategories(aUpdate, false);
    };
    UpdateRow("categories, full", 1, lAllCategories, "Security Updates\r\nWindows 10\r\nWindows");
    UpdateRow("categories, one line", 1, lOtherCategories, "Windows 10 | Windows");
    UpdateRow("single category, full", 2, lAllCategories, "Drivers");
    UpdateRow("single category, one line", 2, lOtherCategories, "");
    UpdateRow("no categories", 4, lAllCategories, "");

    // With false, the full article names are joined with " | "; with true, only the first one is
    // returned, without its "KB" prefix, as in "123" from KB123.
    const TUpdateText lKBList = [](const std::shared_ptr<IUpdate>& aUpdate) {
      return GetUpdateKBArticles(aUpdate, false);
    };
    const TUpdateText lFirstKB = [](const std::shared_ptr<IUpdate>& aUpdate) {
      return GetUpdateKBArticles(aUpdate, true);
    };
    UpdateRow("KB list", 1, lKBList, "KB123 | KB456");
    UpdateRow("first KB", 1, lFirstKB, "123");
    UpdateRow("no KB", 4, lFirstKB, "");
    UpdateRow("no KB list", 4, lKBList, "");

    UpdateRow("software", 1, GetUpdateType, "Software");
    UpdateRow("driver", 2, GetUpdateType, "Driver");
    UpdateRow("installation", 1, GetDeploymentAction, "Installation");
    UpdateRow("optional installation", 2, GetDeploymentAction, "Optional Installation");
    UpdateRow("detection", 3, GetDeploymentAction, "Detection");
    UpdateRow("no action", 4, GetDeploymentAction, "");

    // Set flags are listed in a fixed order and joined on one line.
    UpdateRow("attributes", 1, GetUpdateAttributes,
              "Present | Beta | Downloaded | Installed | Mandatory | Uninstallable");
    UpdateRow("no attributes", 4, GetUpdateAttributes, "");
    // Each driver entry gives six lines, with its date in the United States short format.
    UpdateRow("two driver entries, twelve lines", 2, GetDriverInformation,
              "Class: Display\r\nHardware ID: PCI\\VEN_1234\r\nManufacturer: Maker\r\n"
              "Model: Card 1\r\nProvider: Vendor\r\nDate: 5/4/26\r\n"
              "Class: Net\r\nHardware ID: PCI\\VEN_5678\r\nManufacturer: Maker\r\n"
              "Model: Card 2\r\nProvider: Vendor\r\nDate: 6/7/26");
    UpdateRow("no driver information for software", 1, GetDriverInformation, "");

    // Sizes are reported in powers of 1024. For bundle update 3 the figure counts the bundled
    // members that have contents, and update 2 has nothing to download.
    UpdateRow("own size", 1, GetDownloadSize, "2.00 Mb");
    UpdateRow("bundle members with contents", 3, GetDownloadSize, "3.00 Mb");
    UpdateRow("nothing to download", 2, GetDownloadSize, "0 b");
    UpdateRow("bundled titles", 3, GetBundledTitles, "Part A\r\nPart B\r\nPart C");
    UpdateRow("no bundle", 1, GetBundledTitles, "");
  }

  // Every row also checks that a null update yields empty text rather than a crash or a stale
  // value.
  void UpdateTexts() {
    QFETCH(int, number);
    QFETCH(TUpdateText, routine);
    QFETCH(QString, text);
    QVERIFY(SearchShared());
    const std::shared_ptr<IUpdate> lUpdate = FShared->Update(number);
    QVERIFY(lUpdate);
    QCOMPARE(routine(lUpdate), text);
    QCOMPARE(routine(nullptr), QString());
  }

  // The list starts with an entry that must disappear, which shows the routine clears its output
  // before filling it. The bundle members' URLs come before the update's own.
  void DownloadUrlsBundleFirst() {
    QVERIFY(SearchShared());
    QStringList lList{"stale"};
    QVERIFY(GetDownloadUrls(FShared->Update(3), lList));
    QCOMPARE(lList,
             QStringList(
                 {"https://download.example.com/a.cab", "https://download.example.com/b1.cab",
                  "https://download.example.com/b2.cab", "https://download.example.com/own.cab"}));
    // A failed lookup on an update with no downloads returns false and still leaves the list
    // empty.
    QVERIFY(!GetDownloadUrls(FShared->Update(4), lList));
    QVERIFY(lList.isEmpty());
    lList = QStringList{"kept"};
    // A null update returns false and leaves the list untouched, unlike the case above.
    QVERIFY(!GetDownloadUrls(nullptr, lList));
    QCOMPARE(lList, QStringList{"kept"});
  }

  // The history holds two entries: the first has every field set, and the second has no
  // categories. Dates use the United States short format.
  void HistoryTexts() {
    QVERIFY(SearchShared());
    const std::shared_ptr<IUpdateHistoryEntryCollection> lHistory = FShared->Facade.GetHistory();
    QCOMPARE(lHistory->Count(), 2);
    const std::shared_ptr<IUpdateHistoryEntry> lEntry = lHistory->Item(0);
    QCOMPARE(GetHistoryTitle(lEntry), "Cumulative update");
    QCOMPARE(GetHistoryCategories(lEntry), "Security Updates | Windows 10");
    QCOMPARE(GetHistoryDate(lEntry), "10/3/26");
    QCOMPARE(GetHistorySupportUrl(lEntry), "https://support.example.com/kb");
    QCOMPARE(GetHistoryClientId(lEntry), "Corvalle");
    const std::shared_ptr<IUpdateHistoryEntry> lBare = lHistory->Item(1);
    QCOMPARE(GetHistoryCategories(lBare), "");
    QCOMPARE(GetHistoryDate(lBare), "10/1/26");
    QCOMPARE(GetHistoryTitle(nullptr), "");
    QCOMPARE(GetHistoryCategories(nullptr), "");
    QCOMPARE(GetHistoryDate(nullptr), "");
  }

  void FormatSizeInPowersOf1024_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    // One gibibyte, 2^30 bytes; the rows below multiply it so they exceed 32-bit range without
    // overflowing.
    const qint64 lGiB = qint64(1) << 30;
    // Below 1024 the count is shown as whole bytes. From 1024 up it is divided by the largest
    // power of 1024 that fits, up to Gb, and shown with two decimals using the locale's decimal
    // sign. For example, 1536 / 1024 = 1.5 gives "1.50 Kb" in English and "1,50 Kb" in German.
    QTest::newRow("nothing") << qint64(0) << "0 b"
                             << "0 b";
    QTest::newRow("largest in bytes") << qint64(1023) << "1023 b"
                                      << "1023 b";
    QTest::newRow("one kilobyte") << qint64(1024) << "1.00 Kb"
                                  << "1,00 Kb";
    QTest::newRow("one and a half") << qint64(1536) << "1.50 Kb"
                                    << "1,50 Kb";
    QTest::newRow("one megabyte") << qint64(1048576) << "1.00 Mb"
                                  << "1,00 Mb";
    QTest::newRow("one gigabyte") << lGiB << "1.00 Gb"
                                  << "1,00 Gb";
    QTest::newRow("five gigabytes") << 5 * lGiB << "5.00 Gb"
                                    << "5,00 Gb";
    // 123456 Gb shows no thousands separator, even though both locales would normally insert one.
    QTest::newRow("no group separators") << 123456 * lGiB << "123456.00 Gb"
                                         << "123456,00 Gb";
    // A negative size is not scaled; it is printed as bytes, just as it arrived.
    QTest::newRow("not reported") << qint64(-1) << "-1 b"
                                  << "-1 b";
  }

  void FormatSizeInPowersOf1024() {
    QFETCH(qint64, bytes);
    QFETCH(QString, english);
    QFETCH(QString, german);
    QCOMPARE(FormatSize(bytes), english);
    // The switch to German lasts only until the next row, because init restores the United States
    // locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(FormatSize(bytes), german);
  }

  void FormatSizeUnitsFollowTheLanguage() {
    // The decimal comma comes from the Russian locale, while the unit names come from the language
    // table, so both have to be switched.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TLanguage::SetLangCode(QStringLiteral("ru"));
    QCOMPARE(FormatSize(1536), "1,50 Кб");
    QCOMPARE(FormatSize(12), "12 б");
  }

  // The separator " | " is added only when the text so far is not empty, so an empty first element
  // leaves nothing, while an empty later element still adds its separator.
  void AppendListTextJoinsOneLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("joined");
    QTest::newRow("first element alone") << ""
                                         << "a"
                                         << "a";
    QTest::newRow("then joined") << "a"
                                 << "b"
                                 << "a | b";
    QTest::newRow("empty first element vanishes") << ""
                                                  << ""
                                                  << "";
    QTest::newRow("empty later element leaves its slot") << "a"
                                                         << ""
                                                         << "a | ";
  }

  void AppendListTextJoinsOneLine() {
    QFETCH(QString, text);
    QFETCH(QString, element);
    QFETCH(QString, joined);
    QCOMPARE(AppendListText(text, element), joined);
  }

  void ResultTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    // Zero reads as plain success, and 1 as plain failure. Other codes carry their hex value:
    // negative ones as failures and positive ones as successes.
    QTest::newRow("success") << 0 << "Succeeded"
                             << "Завершено";
    QTest::newRow("failure without a code") << 1 << "Failed"
                                            << "Неудачно";
    // The cast to int keeps the bit pattern, so this code arrives as a negative number.
    QTest::newRow("failure HRESULT") << int(0x80070002) << "Failed with error code: 0x80070002"
                                     << "Неудачно. Код ошибки: 0x80070002";
    QTest::newRow("success code") << 0x00240007 << "Succeeded with error code: 0x00240007"
                                  << "Завершено с ошибкой: 0x00240007";
  }

  void ResultTexts() {
    QFETCH(int, code);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    QCOMPARE(GetResultText(code), english);
    // init switches back to English before the next row.
    TLanguage::SetLangCode(QStringLiteral("ru"));
    QCOMPARE(GetResultText(code), russian);
  }

  void OperationResultTexts_data() {
    QTest::addColumn<int>("resultCode");
    QTest::addColumn<int>("hresult");
    QTest::addColumn<QString>("text");
    // Each result code maps to a fixed phrase. A nonzero HRESULT is added in parentheses, as the
    // failed row shows.
    QTest::newRow("not started") << int(orcNotStarted) << 0 << "Not started";
    QTest::newRow("in progress") << int(orcInProgress) << 0 << "In progress";
    QTest::newRow("succeeded") << int(orcSucceeded) << 0 << "Succeeded";
    QTest::newRow("with errors") << int(orcSucceededWithErrors) << 0
                                 << "Succeeded with errors. The results might be incomplete";
    QTest::newRow("failed") << int(orcFailed) << int(0x8024200D) << "Failed (0x8024200D)";
    QTest::newRow("aborted") << int(orcAborted) << 0 << "Aborted";
    // A code outside the known set gives no phrase. With an HRESULT, only the parenthesised code
    // is left, and its leading space is kept.
    QTest::newRow("unknown code") << 6 << 0 << "";
    QTest::newRow("unknown code with HRESULT") << -1 << int(0x80240022) << " (0x80240022)";
  }

  void OperationResultTexts() {
    QFETCH(int, resultCode);
    QFETCH(int, hresult);
    QFETCH(QString, text);
    QCOMPARE(GetOperationResultText(resultCode, hresult), text);
  }

  // An update's log line adds the system's message for its HRESULT when there is one.
  void UpdateResultTexts_data() {
    QTest::addColumn<int>("resultCode");
    QTest::addColumn<int>("hresult");
    QTest::addColumn<QString>("text");
    QTest::newRow("Win32 failure") << int(orcFailed) << int(0x80070643)
                                   << "Failed (0x80070643). The installation ended with a fatal "
                                      "error";
    // The system has no message for this code, so the line ends after the parenthesised code.
    QTest::newRow("no message") << int(orcFailed) << int(0x80249999) << "Failed (0x80249999)";
    QTest::newRow("no HRESULT") << int(orcSucceeded) << 0 << "Succeeded";
  }

  void UpdateResultTexts() {
    QFETCH(int, resultCode);
    QFETCH(int, hresult);
    QFETCH(QString, text);
    QVERIFY(SearchShared()); // the machine answers the system's messages
    QCOMPARE(GetUpdateResultText(resultCode, hresult), text);
  }

  // The status line of a removal run, as each update starts and ends: halves round to even.
  void RemovalProgressSequences_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("sequence");
    QTest::newRow("one") << 1 << QStringList{"0%", "100%"};
    QTest::newRow("two") << 2
                         << QStringList{"0% (1 / 2)", "50% (1 / 2)", "50% (2 / 2)", "100% (2 / 2)"};
    QTest::newRow("three") << 3 << QStringList{"0% (1 / 3)",  "33% (1 / 3)", "33% (2 / 3)",
                                               "67% (2 / 3)", "67% (3 / 3)", "100% (3 / 3)"};
    QTest::newRow("eight") << 8 << QStringList{"0% (1 / 8)",  "12% (1 / 8)", "12% (2 / 8)",
                                               "25% (2 / 8)", "25% (3 / 8)", "38% (3 / 8)",
                                               "38% (4 / 8)", "50% (4 / 8)", "50% (5 / 8)",
                                               "62% (5 / 8)", "62% (6 / 8)", "75% (6 / 8)",
                                               "75% (7 / 8)", "88% (7 / 8)", "88% (8 / 8)",
                                               "100% (8 / 8)"};
  }

  // Each update i is reported twice, at its start with lDone = i and at its end with lDone = i +
  // 1, both times with index i. The percentage is lDone * 100 / count rounded half to even: for
  // eight updates, 1/8 = 12.5 gives 12 and 3/8 = 37.5 gives 38. With a single update the "(n /
  // count)" counter is left out.
  void RemovalProgressSequences() {
    QFETCH(int, count);
    QFETCH(QStringList, sequence);
    QStringList lShown;
    for (int i = 0; i < count; ++i) {
      for (const int lDone : {i, i + 1}) {
        const TRunProgress lProgress = GetRemovalProgress(lDone, i, count);
        // The text must begin with the same percentage the caller receives as a number.
        QVERIFY(lProgress.Text.startsWith(QString::number(lProgress.Percent) + '%'));
        lShown << lProgress.Text;
      }
    }
    QCOMPARE(lShown, sequence);
  }

  // A file transfer's progress: halves round to even; without a size the bytes read alone.
  void TransferProgressTexts_data() {
    QTest::addColumn<qint64>("read");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("percent");
    // 1/8 of the bytes is 12.5%, which rounds down to 12; 3/8 is 37.5%, which rounds up to 38.
    // Both bytes and total are formatted like FormatSize.
    QTest::newRow("half down") << qint64(1) << qint64(8) << "12% (1 b / 8 b)" << 12;
    QTest::newRow("half up") << qint64(3) << qint64(8) << "38% (3 b / 8 b)" << 38;
    QTest::newRow("done") << qint64(2048) << qint64(2048) << "100% (2.00 Kb / 2.00 Kb)" << 100;
    // A total of -1 means the size is unknown: the text is only the bytes read, and the percentage
    // is -1.
    QTest::newRow("no size") << qint64(1536) << qint64(-1) << "1.50 Kb" << -1;
  }
  void TransferProgressTexts() {
    QFETCH(qint64, read);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QFETCH(int, percent);
    const TRunProgress lProgress = GetTransferProgress(read, total);
    QCOMPARE(lProgress.Text, text);
    QCOMPARE(lProgress.Percent, percent);
  }

  void ExitCodeTexts_data() {
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    // A code with a system message is shown as eight hex digits, then the message. Zero shows its
    // message alone, and a code without a message shows only the hex.
    QTest::newRow("restart needed") << 3010u
                                    << "0x00000BC2 The operation succeeded. Restart the system "
                                       "for the changes to take effect";
    QTest::newRow("success has its message alone") << 0u << "The operation completed successfully";
    QTest::newRow("HRESULT of a Win32 error") << 0x80070005u << "0x80070005 Access was refused";
    QTest::newRow("no message") << 12345u << "0x00003039";
  }

  void ExitCodeTexts() {
    QFETCH(quint32, code);
    QFETCH(QString, text);
    // Resolving the messages needs the machine, so these rows search before they compare.
    QVERIFY(SearchShared()); // the machine answers the system's messages
    QCOMPARE(GetExitCodeText(code), text);
  }

  void PendingAndProgressTextsFollowTheJobs() {
    // The shared machine is dropped so that only this one exists while its download and
    // installation jobs run. Those jobs change update states that the shared tests read.
    FShared.reset();
    TSearchedMachine lMachine;
    QVERIFY(lMachine.Search());
    // An installed update has no pending text; the others show the stage they are waiting for.
    QCOMPARE(GetPendingStatusText(lMachine.Update(1)), ""); // installed
    QCOMPARE(GetPendingStatusText(lMachine.Update(5)), "Pending for download");
    QCOMPARE(GetPendingStatusText(lMachine.Update(6)), "Pending for install");
    QCOMPARE(GetPendingStatusText(nullptr), "");

    // Downloads updates 5 and 7, then waits for DownloadCompleted to store the job.
    QCOMPARE(lMachine.Facade.DownloadUpdates(lMachine.Collection({5, 7})), 0);
    QVERIFY(QTest::qWaitFor([&] { return lMachine.DownloadJob != nullptr; }));
    const std::shared_ptr<IDownloadProgress> lDownload = lMachine.DownloadJob->GetProgress();
    // The flag picks between two figures of the same finished job: 1.50 Mb with true and 512.00 Kb
    // with false.
    QCOMPARE(GetDownloadProgressText(lDownload, true), "100% (1.50 Mb / 1.50 Mb)");
    QCOMPARE(GetDownloadProgressText(lDownload, false), "100% (512.00 Kb / 512.00 Kb)");
    QCOMPARE(GetDownloadProgressText(nullptr, true), "");
    // After the download, update 5 moves on to waiting for installation.
    QCOMPARE(GetPendingStatusText(lMachine.Update(5)), "Pending for install");

    // Installs update 6. Afterwards it waits for a reboot, and both flag values show a finished
    // 100%.
    QCOMPARE(lMachine.Facade.InstallationUpdates(lMachine.Collection({6}), ioInstallation), 0);
    QVERIFY(QTest::qWaitFor([&] { return lMachine.InstallationJob != nullptr; }));
    const std::shared_ptr<IInstallationProgress> lInstall = lMachine.InstallationJob->GetProgress();
    QCOMPARE(GetInstallProgressText(lInstall, true), "100%");
    QCOMPARE(GetInstallProgressText(lInstall, false), "100%");
    QCOMPARE(GetInstallProgressText(nullptr, false), "");
    QCOMPARE(GetPendingStatusText(lMachine.Update(6)), "Pending for reboot");
  }
};

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestUpdateTexts)
#include "test_update_texts.moc"
