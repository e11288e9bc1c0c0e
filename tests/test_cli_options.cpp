// The command line's parts without a machine: the words it accepts, what a selection leaves out
// and the exit code a run's facts give.

#include "cli/cli_options.h"
#include "cli/cli_result.h"
#include "cli/failure_symbols.h"

#include <QTest>

// Exercises the command line's parsing, its refusal messages, the selection's filter reasons, the
// mapping from run facts to exit codes and the failure symbol table, all in-process with no
// machine.
class TestCliOptions : public QObject {
  Q_OBJECT

private slots:
  void Parses() {
    // Options appear both joined with "=" and as a separate following word, and the call has to
    // accept both forms.
    const TCliOptions lOptions = ParseCliOptions(
        {"install", "--kb=KB5000001,5000002", "--exclude-title", "preview", "--category",
         "Security Updates, Updates", "--source", "wu", "--reboot", "if-required", "--json"});
    QCOMPARE(lOptions.Verb, TCliVerb::Install);
    // "KB5000001" and "5000002" both end as bare numbers, so the KB prefix is optional and is
    // stripped.
    QCOMPARE(lOptions.Selection.Kbs, QStringList({"5000001", "5000002"}));
    // The category list is split on commas and the space after each comma is trimmed, so "Security
    // Updates, Updates" gives two clean names.
    QCOMPARE(lOptions.Selection.Categories, QStringList({"Security Updates", "Updates"}));
    // ExcludeTitle is set, and the lower-case pattern "preview" matches "Feature Preview", so the
    // title pattern matches without regard to case.
    QVERIFY(lOptions.Selection.ExcludeTitle->match("Feature Preview").hasMatch());
    QCOMPARE(lOptions.Source, TSourceKind::WindowsUpdate);
    // "--reboot if-required" sets RebootIfRequired; Check stays false because --check was not
    // given.
    QVERIFY(lOptions.RebootIfRequired && lOptions.Json && !lOptions.Check);
    // The word "notify" maps to the value 2; the Refuses row "automatic updates" shows that 4 is
    // rejected.
    QCOMPARE(ParseCliOptions({"settings", "--automatic-updates", "notify"}).AutomaticUpdates, 2);
    // A rule's criteria and what it does.
    const TCliOptions lRule =
        ParseCliOptions({"rules", "add", "Old drivers", "--match-drivers", "--title", "^Intel",
                         "--released-within", "30", "--keep-out", "--disabled"});
    // The word after "rules" becomes RulesAction, and the next word becomes the rule's name.
    QCOMPARE(lRule.RulesAction, QString("add"));
    // The expected rule is built field by field and compared whole, so every field left unset here
    // must also keep its default after parsing.
    TUpdateRule lExpected;
    lExpected.Name = "Old drivers";
    lExpected.Drivers = true;
    lExpected.TitlePattern = "^Intel";
    lExpected.ReleasedWithinDays = 30;
    // --keep-out maps to KeepOutOfSelection and --disabled clears Enabled; --match-drivers sets
    // Drivers.
    lExpected.Action = TRuleAction::KeepOutOfSelection;
    lExpected.Enabled = false;
    QCOMPARE(lRule.Rule, lExpected);
    // --ignore-rules is accepted with install; the Refuses data shows that settings rejects it.
    QVERIFY(ParseCliOptions({"install", "--all", "--ignore-rules"}).IgnoreRules);
    // The report's files and folders, in their order, and its page.
    const TCliOptions lReport =
        ParseCliOptions({"report", "results", "--html=page.html", "extra.json", "--json"});
    // The inputs keep their command-line order, and "--html=page.html" is not counted among them
    // even though it sits between them.
    QCOMPARE(lReport.ReportInputs, QStringList({"results", "extra.json"}));
    QCOMPARE(lReport.HtmlFile, QString("page.html"));
    QVERIFY(lReport.Json);
    // Help and version answer whatever else is missing.
    QVERIFY(ParseCliOptions({"install", "--help"}).Help);
    QVERIFY(ParseCliOptions({"--version"}).Version);
  }

  // Each row pairs arguments with a fragment that ECliUsage's message must contain, so the wording
  // around that fragment may change freely.
  void Refuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no verb") << QStringList() << "no verb";
    QTest::newRow("stray word") << QStringList{"search", "now"} << "unexpected argument";
    // --html belongs to the report verb alone; a search run refuses it.
    QTest::newRow("page of a run") << QStringList{"search", "--html", "x.html"} << "report verb";
    QTest::newRow("report of nothing") << QStringList{"report", "--json"} << "give the result";
    QTest::newRow("report with a run's option")
        << QStringList{"report", "x.json", "--check"} << "doesn't belong";
    QTest::newRow("kb word") << QStringList{"install", "--kb", "KBx"} << "not a KB number";
    // A trailing comma yields an empty entry, which is refused rather than dropped.
    QTest::newRow("empty kb") << QStringList{"install", "--kb", "5000001,"} << "not a KB number";
    // A lone comma yields only empty names.
    QTest::newRow("empty category") << QStringList{"install", "--category", ","} << "no name";
    QTest::newRow("on or off") << QStringList{"settings", "--drivers", "yes"} << "neither on";
    QTest::newRow("automatic updates")
        << QStringList{"settings", "--automatic-updates", "4"} << "none of";
    // The source has to be one of the known words, so a URL is refused.
    QTest::newRow("source") << QStringList{"search", "--source", "http://x"} << "none of wu";
    QTest::newRow("installed and hidden")
        << QStringList{"search", "--installed", "--hidden"} << "exclude each other";
    QTest::newRow("installed elsewhere")
        << QStringList{"install", "--all", "--installed"} << "belong to the search verb";
    QTest::newRow("ignore rules elsewhere")
        << QStringList{"settings", "--ignore-rules"} << "belongs to the verbs that search";
    QTest::newRow("a rule's criterion elsewhere")
        << QStringList{"install", "--all", "--match-drivers"} << "belong to rules add";
    QTest::newRow("rules without action") << QStringList{"rules"} << "give one of list, add";
    QTest::newRow("rules, unknown action") << QStringList{"rules", "drop", "x"} << "give one of";
    QTest::newRow("rule without name") << QStringList{"rules", "remove"} << "give the rule's name";
    QTest::newRow("list with a name") << QStringList{"rules", "list", "x"} << "unexpected argument";
    QTest::newRow("a third word") << QStringList{"rules", "remove", "x", "y"}
                                  << "unexpected argument";
    QTest::newRow("criteria to remove")
        << QStringList{"rules", "remove", "x", "--kb", "1"} << "belong to rules add";
    QTest::newRow("rules and a run's option")
        << QStringList{"rules", "add", "x", "--kb", "1", "--all"} << "only the criteria";
    // Zero is refused, so --released-within must be given a positive day count.
    QTest::newRow("no days") << QStringList{"rules", "add", "x", "--released-within", "0"}
                             << "not a number of days";
    QTest::newRow("rules through a task")
        << QStringList{"rules", "list", "--via-task"} << "only the criteria";
    // --task-timeout is only meaningful together with --via-task.
    QTest::newRow("time-out without a task")
        << QStringList{"search", "--task-timeout", "60"} << "belongs to --via-task";
    QTest::newRow("no seconds") << QStringList{"search", "--via-task", "--task-timeout", "1m"}
                                << "not a number of seconds";
    // --task-folder combined with --via-task is refused.
    QTest::newRow("a task from a task")
        << QStringList{"search", "--via-task", "--task-folder", "/tmp/x"} << "can't start a task";
  }
  // Any normal return from ParseCliOptions fails the row, and only ECliUsage is caught.
  void Refuses() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    try {
      ParseCliOptions(arguments);
      QFAIL("accepted");
    } catch (const ECliUsage& lError) {
      // The fragment is matched as a substring of what(), decoded from UTF-8, and the full message
      // is printed when it fails to match.
      QVERIFY2(QString::fromUtf8(lError.what()).contains(message), lError.what());
    }
  }

  // A driver, an optional update and one whose licence is open, each against the options that
  // leave it out.
  void FilteredReasons() {
    // All is true, so the selection picks everything and only the exclusion options produce
    // reasons.
    TSelection lSelection;
    lSelection.All = true;
    lSelection.NoDrivers = true;
    lSelection.SkipOptional = true;
    // Designated initializers set only the named fields; all the others keep TUpdateFacts's
    // defaults.
    const TUpdateFacts lDriver{.Title = "Printer driver", .Kbs = {"1"}, .Driver = true};
    const TUpdateFacts lOptional{.Title = "Preview", .Kbs = {"2"}, .AutoSelected = false};
    const TUpdateFacts lLicence{.Title = "Tool", .Kbs = {"3"}, .EulaAccepted = false};
    // A browse-only update is filtered by SkipOptional under the same reason as one that is not
    // auto-selected.
    const TUpdateFacts lBrowseOnly{.Title = "Feature", .Kbs = {"4"}, .BrowseOnly = true};
    QCOMPARE(lSelection.FilteredReasons(lDriver, false), QStringList{"no_drivers"});
    QCOMPARE(lSelection.FilteredReasons(lOptional, false), QStringList{"skip_optional"});
    QCOMPARE(lSelection.FilteredReasons(lBrowseOnly, false), QStringList{"skip_optional"});
    // Only the boolean passed second decides whether an unaccepted licence filters the update:
    // false gives no reason and true gives "accept_licences".
    QCOMPARE(lSelection.FilteredReasons(lLicence, false), QStringList());
    QCOMPARE(lSelection.FilteredReasons(lLicence, true), QStringList{"accept_licences"});
    // KB 3 is now both wanted and excluded; the licence update reports only "exclude_kb", while
    // the driver with KB 1 is missing from Kbs and so collects "kb" before "no_drivers".
    lSelection.Kbs = {"3"};
    lSelection.ExcludeKbs = {"3"};
    QCOMPARE(lSelection.FilteredReasons(lLicence, false), QStringList{"exclude_kb"});
    QCOMPARE(lSelection.FilteredReasons(lDriver, false), QStringList({"kb", "no_drivers"}));
  }

  // Each column feeds one field of TExitFacts; a failure of 0 means no operation failure is set.
  void ExitCodes_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("work");
    QTest::addColumn<int>("failed");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("nothing pending") << 0 << false << false << 0 << false << 0;
    // With Check set, found work gives 1 even when a restart is pending; with no work found, the
    // restart gives 3010.
    QTest::newRow("check found work") << 0 << true << true << 0 << true << 1;
    QTest::newRow("check, nothing, restart") << 0 << true << false << 0 << true << 3010;
    // Failed updates outrank a pending restart: 3 rather than 3010.
    QTest::newRow("failed and restart") << 0 << false << true << 2 << true << 3;
    QTest::newRow("restart") << 0 << false << true << 0 << true << 3010;
    // An operation failure gives 4, the access-denied row gives 5 even with a failed update, and
    // the two installation rows give 1618.
    QTest::newRow("operation") << int(0x80240022) << false << true << 0 << true << 4;
    QTest::newRow("access denied") << int(0x80070005) << false << true << 1 << false << 5;
    QTest::newRow("installation running") << int(0x80070652) << false << true << 0 << false << 1618;
    QTest::newRow("installation not allowed")
        << int(0x80240016) << false << true << 0 << false << 1618;
  }
  void ExitCodes() {
    QFETCH(int, failure);
    QFETCH(bool, check);
    QFETCH(bool, work);
    QFETCH(int, failed);
    QFETCH(bool, restart);
    TExitFacts lFacts{
        .Check = check, .WorkFound = work, .FailedUpdates = failed, .RebootRequired = restart};
    // The failure is set only when the row has a code; the int column carries the 32-bit value,
    // and casting it back to quint32 restores the same bits.
    if (failure != 0)
      lFacts.OperationFailure = quint32(failure);
    QTEST(ExitCodeOf(lFacts), "exitCode");
  }

  // Each Windows Update name the command line gives is the one Microsoft's list gives its code.
  void SymbolsAreMicrosofts() {
    // Reads a tab-separated list with one header line; each later row holds a name and then a
    // hexadecimal code.
    QFile lFile(QStringLiteral(CORVALLE_TEST_DATA "/wu-codes.tsv"));
    QVERIFY(lFile.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<quint32, QString> lMicrosofts;
    lFile.readLine();
    while (!lFile.atEnd()) {
      const QStringList lFields = QString::fromLatin1(lFile.readLine()).trimmed().split('\t');
      // Keys on the parsed code, so a repeated code keeps the last name read.
      lMicrosofts[lFields[1].toUInt(nullptr, 16)] = lFields[0];
    }
    // The size counts distinct codes, so a truncated or duplicated file changes it.
    QCOMPARE(lMicrosofts.size(), size_t(477));
    for (const auto& [lCode, lName] : FailureSymbols()) {
      const QString lOurs = QString::fromLatin1(lName);
      // A WU_ name must equal the list's name for its code, and an unlisted code looks up an empty
      // string and fails; any other name must belong to a code absent from the list.
      if (lOurs.startsWith("WU_"))
        QCOMPARE(lOurs, lMicrosofts[lCode]);
      else
        QVERIFY2(!lMicrosofts.count(lCode), qPrintable(lOurs));
    }
  }
};

// Builds main around a QCoreApplication and runs every private slot in turn.
QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_cli_options.moc"
