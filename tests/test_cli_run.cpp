// corvalle-cli as a script runs it, against simulated machines: each verb, the selections and
// exclusions, --check, the exit codes with the JSON result, the second run that changes nothing,
// an interrupted installation, and input refused before anything runs.

#include "cli_machine.h"
#include "json_schema_check.h"
#include "update_numbers.h"

#include <QJsonArray>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Runs the command-line tool as a child process against simulated machine folders and checks what
// it reports. Each test builds a TCliMachine from a JSON change set, where helpers such as
// WithUpdates, Outcome and TMachineFixture::Fault reshape the default profile. Each test then
// calls Run, which yields a TCliCall holding the exit code, stdout, stderr and the JSON document.
// Most data-driven tests pair a _data table with one body that fetches its columns. Several tests
// run the tool more than once on the same TCliMachine, so what one run installed, hid, restarted
// or wrote as a rule is what the next run finds. The order of those calls is part of what is
// tested.
QJsonObject Outcome(const QJsonObject& aOutcome) {
  return {{"outcome", aOutcome}};
}

// A profile change that sets the agent's rebootRequired flag, so a restart is already pending
// before the tool starts; rows that use it expect installs to be refused or a restart to be
// reported.
const QJsonObject RestartPending{{"agent", QJsonObject{{"rebootRequired", true}}}};

// The KB numbers of the result's updates, sorted.
QStringList Kbs(const TCliCall& aCall, const QString& aKey = QStringLiteral("updates")) {
  // The JSON keys under aKey are update ids, so iteration order follows the ids and not the KBs;
  // the list is sorted afterwards so rows can compare against a plain KB list. A missing key gives
  // an empty object and so an empty list.
  QStringList lKbs;
  for (const QJsonValue lUpdate : aCall.Json.value(aKey).toObject())
    lKbs << lUpdate["kb"][0].toString();
  // Sorting is by string, which orders these seven-digit KBs numerically as well.
  lKbs.sort();
  return lKbs;
}

// Each stream is cut to its first 3000 characters, so a failure message stays readable even when
// the tool floods its output.
QString Describe(const TCliCall& aCall) {
  return QStringLiteral("exit %1\nstdout: %2\nstderr: %3")
      .arg(aCall.ExitCode)
      .arg(aCall.Out.left(3000), aCall.Err.left(3000));
}

} // namespace

// Test slots only; each slot runs the tool itself, and no state is shared between slots except the
// environment variable StepsOnceAndSymbolsInEveryLanguage sets and removes.
class TestCliRun : public QObject {
  Q_OBJECT

private slots:
  // The exit code (as the process has it: modulo 256), and what the JSON tells.
  void ExitCodesAndResults_data() {
    // The machine change set, the command line, then what is expected: the process exit code and
    // the JSON fields changed, installed_update_count, failed_update_count and reboot_required.
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("installed");
    QTest::addColumn<int>("failed");
    QTest::addColumn<bool>("rebootRequired");
    // Makes update 3 fail its installation; with --all the four available updates are tried, so
    // the row expects 3 installed, 1 failed and exit 3.
    const QJsonObject lFails = WithUpdates({{3, Outcome({{"installHResult", "0x80070643"}})}});
    const QJsonObject lNeedsRestart =
        WithUpdates({{1, Outcome({{"installRebootRequired", true}})}});
    // Makes BeginInstall fail with the given code, so no update is installed and the exit code
    // depends only on that code.
    const auto lFault = [](const char* aCode) {
      return TMachineFixture::Fault("IUpdateInstaller.BeginInstall", aCode);
    };
    // A search reads and changes nothing, so it exits 0 with every count zero.
    QTest::newRow("search") << QJsonObject() << QStringList{"search"} << 0 << false << 0 << 0
                            << false;
    QTest::newRow("install by KB") << QJsonObject() << QStringList{"install", "--kb", "5000001"}
                                   << 0 << true << 1 << 0 << false;
    // --check with work to do exits 1 and changes nothing, which lets a script tell "would
    // install" from "nothing to do".
    QTest::newRow("check with work") << QJsonObject() << QStringList{"install", "--all", "--check"}
                                     << 1 << false << 0 << 0 << false;
    // KB5000005 is already installed on the default machine, so there is nothing to check for and
    // the exit is 0.
    QTest::newRow("check without work")
        << QJsonObject() << QStringList{"install", "--kb", "5000005", "--check"} << 0 << false << 0
        << 0 << false;
    QTest::newRow("an update fails")
        << lFails << QStringList{"install", "--all"} << 3 << true << 3 << 1 << false;
    // The process sees 3010 % 256, which is 194, because a process exit status keeps only its low
    // eight bits; the JSON keeps the whole code, as FailuresAreNamed checks.
    QTest::newRow("restart needed") << lNeedsRestart << QStringList{"install", "--kb", "5000001"}
                                    << 3010 % 256 << true << 1 << 0 << true;
    // Merge adds the restart outcome for update 1 to the failure for update 3. With both KBs
    // named, 1 installs, 1 fails and a restart is required, and the exit is 3: the failure's code
    // wins over the restart's.
    QTest::newRow("failure and restart")
        << TMachineFixture::Merge(lFails,
                                  WithUpdates({{1, Outcome({{"installRebootRequired", true}})},
                                               {3, Outcome({{"installHResult", "0x80070643"}})}}))
        << QStringList{"install", "--kb", "5000001,5000003"} << 3 << true << 1 << 1 << true;
    // With --reboot if-required the tool restarts the machine itself, so the restart no longer
    // counts as required and the exit is 0.
    QTest::newRow("restarted when required")
        << lNeedsRestart << QStringList{"install", "--kb", "5000001", "--reboot", "if-required"}
        << 0 << true << 1 << 0 << false;
    // A restart left pending before the run blocks installation: nothing changes and the run exits
    // with the restart code, 194.
    QTest::newRow("restart pending refuses") << RestartPending << QStringList{"install", "--all"}
                                             << 3010 % 256 << false << 0 << 0 << true;
    // --check still reports the work with exit 1 while a restart is pending; the pending restart
    // is reported through reboot_required.
    QTest::newRow("restart pending, check")
        << RestartPending << QStringList{"install", "--all", "--check"} << 1 << false << 0 << 0
        << true;
    // Two BeginInstall faults that differ only in their code map to different exits, 4 and 5.
    QTest::newRow("installation refused")
        << lFault("0x80004005") << QStringList{"install", "--all"} << 4 << false << 0 << 0 << false;
    QTest::newRow("access denied")
        << lFault("0x80070005") << QStringList{"install", "--all"} << 5 << false << 0 << 0 << false;
    // This code maps to the "another installation" exit 1618, which the process sees as 1618 % 256
    // = 82.
    QTest::newRow("another installation") << lFault("0x80070652") << QStringList{"install", "--all"}
                                          << 1618 % 256 << false << 0 << 0 << false;
    // A failing search ends the run with 4 before anything is selected.
    QTest::newRow("search fails") << TMachineFixture::Fault("IUpdateSearcher.BeginSearch",
                                                            "0x8024402C")
                                  << QStringList{"install", "--all"} << 4 << false << 0 << 0
                                  << false;
    // A removal whose wusa exit code is a failure counts as one failed update and exit 3, with
    // nothing changed.
    QTest::newRow("removal fails")
        << WithUpdates({{5, Outcome({{"wusaExitCode", "0x80242004"}})}})
        << QStringList{"uninstall", "--kb", "5000005"} << 3 << false << 0 << 1 << false;
    // This wusa result counts as a removal that succeeded but wants a restart: changed, nothing
    // failed, exit 194.
    QTest::newRow("removal asks a restart")
        << WithUpdates({{5, Outcome({{"wusaExitCode", "0x00000BC2"}})}})
        << QStringList{"uninstall", "--kb", "5000005"} << 3010 % 256 << true << 0 << 0 << true;
    // reboot-status only reports, so changed is false while its exit and reboot_required show the
    // pending restart.
    QTest::newRow("reboot status")
        << RestartPending << QStringList{"reboot-status"} << 3010 % 256 << false << 0 << 0 << true;
    // The restart a pending one made leaves the work to a run after it, which the code says.
    QTest::newRow("restarted before anything installed")
        << RestartPending << QStringList{"install", "--all", "--reboot", "if-required"}
        << 1641 % 256 << true << 0 << 0 << false;
    // A mistyped category would exclude nothing.
    QTest::newRow("unknown category")
        << QJsonObject() << QStringList{"install", "--all", "--exclude-category", "Driver"} << 2
        << false << 0 << 0 << false;
    // Without an administrator's rights a run that would change the machine does nothing; one
    // that reads it, or only checks, runs.
    const QJsonObject lNotElevated{{"os", QJsonObject{{"elevated", false}}}};
    // Each of these would change the machine; search counts too once it may restart it. Without
    // elevation every one exits 5 and changes nothing.
    for (const QStringList& lChange :
         {QStringList{"install", "--kb", "5000001"}, QStringList{"hide", "--kb", "5000001"},
          QStringList{"download", "--all"}, QStringList{"settings", "--drivers", "off"},
          QStringList{"reboot"}, QStringList{"search", "--reboot", "if-required"}})
      QTest::newRow(qPrintable("not elevated: " + lChange.join(' ')))
          << lNotElevated << lChange << 5 << false << 0 << 0 << false;
    // Reading needs no elevation, so the plain search still exits 0.
    QTest::newRow("not elevated: search")
        << lNotElevated << QStringList{"search"} << 0 << false << 0 << 0 << false;
    // --check only reads, so it still reports work with 1 rather than refusing with 5.
    QTest::newRow("not elevated: check")
        << lNotElevated << QStringList{"install", "--all", "--check"} << 1 << false << 0 << 0
        << false;
  }
  // Runs every row with --json added to its arguments; the << appends to the fetched local copy,
  // not to the table.
  void ExitCodesAndResults() {
    QFETCH(QJsonObject, changes);
    QFETCH(QStringList, arguments);
    const TCliMachine lMachine(changes);
    const TCliCall lCall = lMachine.Run(arguments << "--json");
    QFETCH(int, exitCode);
    // Describe puts the whole exchange in the failure message, since a wrong exit code is
    // otherwise hard to read.
    QVERIFY2(lCall.ExitCode == exitCode, qPrintable(Describe(lCall)));
    // The JSON keeps the full code, so it is reduced modulo 256 to compare with the process's
    // code; for the restart rows, 3010 becomes 194.
    QCOMPARE(lCall.Json["exit_code"].toInt() % 256, exitCode);
    QTEST(lCall.Json["changed"].toBool(), "changed");
    QTEST(lCall.Json["installed_update_count"].toInt(), "installed");
    QTEST(lCall.Json["failed_update_count"].toInt(), "failed");
    QTEST(lCall.Json["reboot_required"].toBool(), "rebootRequired");
    // A failed operation names its code and reports nothing as installed.
    if (exitCode == 4 || exitCode == 5 || exitCode == 1618 % 256) {
      // These exit codes are the failed-operation rows: 4, 5 and 82.
      QVERIFY(!lCall.Json["errors"].toArray().isEmpty());
      // Read as a double because codes such as 0x80070005 are above INT_MAX, and toInt would
      // return 0 for them.
      QVERIFY(lCall.Json["errors"][0]["hresult_code"].toDouble() != 0);
    }
  }

  // The whole exit code stays in the JSON; the failure of an update is named.
  void FailuresAreNamed() {
    // Update 1 wants a restart and update 3 fails with 0x8024200B; together the JSON exit_code is
    // the failure's 3, not 3010.
    const TCliMachine lMachine(WithUpdates({{1, Outcome({{"installRebootRequired", true}})},
                                            {3, Outcome({{"installHResult", "0x8024200B"}})}}));
    // Both KBs go in one comma-separated --kb.
    const TCliCall lCall = lMachine.Run({"install", "--kb", "5000001,5000003", "--json"});
    QCOMPARE(lCall.Json["exit_code"].toInt(), 3);
    // Updates in the result are keyed by their update id; this is update 3's.
    const QJsonObject lFailed =
        lCall.Json["updates"]["00000003-0000-4000-8000-000000000000"].toObject();
    // The expected value goes through double so that the unsigned code, 2149842955, compares
    // exactly with the JSON number.
    QCOMPARE(lFailed["failure_hresult_code"].toDouble(), double(0x8024200B));
    // The code is reported together with its symbolic name and a non-empty message, and the update
    // is marked as not installed.
    QCOMPARE(lFailed["failure_symbol"].toString(), QStringLiteral("WU_E_UH_INSTALLERFAILURE"));
    QVERIFY(!lFailed["failure_msg"].toString().isEmpty());
    QCOMPARE(lFailed["installed"].toBool(), false);
    // With only the restart, the JSON holds 3010 in full, where the process exit would be 194.
    const TCliMachine lRestart(WithUpdates({{1, Outcome({{"installRebootRequired", true}})}}));
    QCOMPARE(lRestart.Run({"install", "--kb", "5000001", "--json"}).Json["exit_code"].toInt(),
             3010);
  }

  // A second run finds nothing left: exclusive updates went in rounds, an update the agent
  // asked to download again was; one that keeps failing fails again without a change.
  void SecondRunChangesNothing() {
    // Updates 1 and 2 must each be installed on their own, and update 4 asks for a second download
    // once; the first run must still install all four.
    const TCliMachine lMachine(WithUpdates(
        {{1, {{"installationBehavior", QJsonObject{{"impact", "requiresExclusiveHandling"}}}}},
         {2, {{"installationBehavior", QJsonObject{{"impact", "requiresExclusiveHandling"}}}}},
         {4, Outcome({{"needsAnotherDownloadOnce", true}})}}));
    const TCliCall lFirst = lMachine.Run({"install", "--all", "--json"});
    QVERIFY2(lFirst.ExitCode == 0, qPrintable(Describe(lFirst)));
    QCOMPARE(lFirst.Json["installed_update_count"].toInt(), 4);
    // The same machine is run again; everything went in, so nothing is found and nothing changes.
    const TCliCall lSecond = lMachine.Run({"install", "--all", "--json"});
    QCOMPARE(lSecond.ExitCode, 0);
    QCOMPARE(lSecond.Json["changed"].toBool(), false);
    QCOMPARE(lSecond.Json["found_update_count"].toInt(), 0);

    // An update that fails every time: the first run exits 3.
    const TCliMachine lFailing(WithUpdates({{3, Outcome({{"installHResult", "0x80070643"}})}}));
    QCOMPARE(lFailing.Run({"install", "--all"}).ExitCode, 3);
    // The repeat fails it again with exit 3 but reports changed false, and the result lists only
    // KB5000003.
    const TCliCall lAgain = lFailing.Run({"install", "--all", "--json"});
    QCOMPARE(lAgain.ExitCode, 3);
    QCOMPARE(lAgain.Json["changed"].toBool(), false);
    QCOMPARE(Kbs(lAgain), QStringList{"5000003"});
  }

  // While a restart stays pending the second run says so.
  void SecondRunWhileARestartIsPending() {
    // Leaves a restart pending through the update's own outcome rather than through the profile.
    const TCliMachine lMachine(WithUpdates({{1, Outcome({{"installRebootRequired", true}})}}));
    QCOMPARE(lMachine.Run({"install", "--kb", "5000001"}).ExitCode, 3010 % 256);
    // The second run installs nothing and repeats the restart exit, 194, with a note that mentions
    // the restart.
    const TCliCall lSecond = lMachine.Run({"install", "--all", "--json"});
    QCOMPARE(lSecond.ExitCode, 3010 % 256);
    QCOMPARE(lSecond.Json["changed"].toBool(), false);
    QVERIFY(lSecond.Json["note"].toString().contains("restart"));
  }

  // An update that must be installed alone goes first and alone. An update a restart stands in
  // the way of (the agent wants it downloaded again once another one has left a restart pending)
  // waits for the restart rather than failing; the run after the restart installs it.
  void ExclusiveFirstAndRestartWaits() {
    // Update 1 leaves a restart pending, update 2 must go alone, and update 4 wants another
    // download; in the first run that download can only come after the restart.
    const TCliMachine lMachine(WithUpdates(
        {{1, Outcome({{"installRebootRequired", true}})},
         {2, {{"installationBehavior", QJsonObject{{"impact", "requiresExclusiveHandling"}}}}},
         {4, Outcome({{"needsAnotherDownloadOnce", true}})}}));
    const TCliCall lFirst = lMachine.Run({"install", "--all", "--json"});
    // Updates 1, 2 and 3 install and update 4 waits, so the run exits with the restart code, not a
    // failure: 3 installed, 0 failed, 1 remaining.
    QVERIFY2(lFirst.ExitCode == 3010 % 256, qPrintable(Describe(lFirst)));
    QCOMPARE(lFirst.Json["installed_update_count"].toInt(), 3);
    QCOMPARE(lFirst.Json["failed_update_count"].toInt(), 0);
    QCOMPARE(lFirst.Json["remaining_update_count"].toInt(), 1);
    const QJsonObject lWaiting =
        lFirst.Json["updates"]["00000004-0000-4000-8000-000000000000"].toObject();
    // The waiting update is neither installed nor failed: it carries reboot_required and no
    // failure code.
    QVERIFY(!lWaiting["installed"].toBool() && lWaiting["reboot_required"].toBool());
    QVERIFY(!lWaiting.contains("failure_hresult"));
    // "Security Update B" is update 2, the exclusive one; its progress line must come before that
    // of update 1, "Security Update A".
    const qsizetype lAlone = lFirst.Err.indexOf("Installing \"Security Update B");
    QVERIFY(lAlone >= 0 && lAlone < lFirst.Err.indexOf("Installing \"Security Update A"));
    // The exclusivity is handled without printing the agent's complaint about it.
    QVERIFY(!lFirst.Err.contains("must be installed exclusive"));

    // The reboot verb clears the pending restart, so the next run can take update 4.
    QCOMPARE(lMachine.Run({"reboot"}).ExitCode, 0);
    const TCliCall lAfter = lMachine.Run({"install", "--all", "--json"});
    QVERIFY2(lAfter.ExitCode == 0, qPrintable(Describe(lAfter)));
    // Only KB5000004 is left for the run after the restart.
    QCOMPARE(Kbs(lAfter), QStringList{"5000004"});
    QCOMPARE(lAfter.Json["installed_update_count"].toInt(), 1);
    // A third run finds nothing left and reports changed false.
    QCOMPARE(lMachine.Run({"install", "--all", "--json"}).Json["changed"].toBool(), false);
  }

  // What a person reads on stdout tells what each verb found or did; progress lines name each
  // update once for each step. JSON values a script compares are the same in every language.
  void PersonReadableAndScriptsStable_data() {
    // "told" is text the human-readable stdout must contain for that verb and machine.
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("told");
    // The default profile's history holds two entries.
    QTest::newRow("history") << QJsonObject() << QStringList{"history"} << "2 entries";
    // The settings listing pads the name into a column before its value.
    QTest::newRow("settings") << QJsonObject() << QStringList{"settings"}
                              << "drivers            on";
    QTest::newRow("restart pending")
        << RestartPending << QStringList{"reboot-status"} << "a restart is pending";
    QTest::newRow("no restart pending")
        << QJsonObject() << QStringList{"reboot-status"} << "no restart is pending";
    // A failing search is told on stdout with the phase that failed.
    QTest::newRow("failed run") << TMachineFixture::Fault("IUpdateSearcher.BeginSearch",
                                                          "0x8024402C")
                                << QStringList{"search"} << "failed: search: ";
  }
  void PersonReadableAndScriptsStable() {
    QFETCH(QJsonObject, changes);
    QFETCH(QStringList, arguments);
    QFETCH(QString, told);
    const TCliMachine lMachine(changes);
    const TCliCall lCall = lMachine.Run(arguments);
    QVERIFY2(lCall.Out.contains(told), qPrintable(Describe(lCall)));
    // No verb's readable output may carry a zero-count line.
    QVERIFY(!lCall.Out.contains("found 0"));
  }
  // The default machine installs 5000001 to 5000004; each title must appear in exactly one
  // "installing:" line.
  void StepsOnceAndSymbolsInEveryLanguage() {
    const TCliMachine lMachine;
    const TCliCall lInstall = lMachine.Run({"install", "--all"});
    for (const QString lTitle : {"Security Update A", "Update D"})
      QCOMPARE(lInstall.Err.count("installing: " + lTitle), 1);
    // A Russian locale for the history run checks that the result value stays the English symbol a
    // script compares against.
    qputenv("LANG", "ru_RU.UTF-8");
    const TCliCall lHistory = lMachine.Run({"history", "--json"});
    // Removed right after the one run, so the other runs in this process don't see it.
    qunsetenv("LANG");
    QCOMPARE(lHistory.Json["history"][0]["result"].toString(), QStringLiteral("succeeded"));
    // The localised run's document must still match the history schema.
    QCOMPARE(SchemaMismatch(lHistory.Json, DocumentedSchema(), "history"), QString());
  }

  // Which updates a selection takes, and why the others were left out.
  void Selections_data() {
    // For each row: the arguments added to install --check --json, the KBs selected, the reason
    // the others must carry and the installed or hidden updates the row names.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("reason");
    // Installed or hidden updates the inclusions name, as "KB: reason".
    QTest::addColumn<QStringList>("elsewhere");
    // The default machine has four updates to install: KB5000001 to KB5000004.
    QTest::newRow("all") << QStringList{"--all"}
                         << QStringList{"5000001", "5000002", "5000003", "5000004"} << QString()
                         << QStringList();
    // A "KB" prefix is accepted and stripped in a --kb list.
    QTest::newRow("kb, with KB prefix")
        << QStringList{"--kb", "KB5000002,5000004"} << QStringList{"5000002", "5000004"} << "kb"
        << QStringList();
    QTest::newRow("exclude kb") << QStringList{"--all", "--exclude-kb", "5000001"}
                                << QStringList{"5000002", "5000003", "5000004"} << "exclude_kb"
                                << QStringList();
    // Title patterns are regular expressions matched without regard to case: "^security" takes the
    // two "Security Update" titles.
    QTest::newRow("title") << QStringList{"--title", "^security"}
                           << QStringList{"5000001", "5000002"} << "title" << QStringList();
    // Leaves out Update C and Update D.
    QTest::newRow("exclude title")
        << QStringList{"--all", "--exclude-title", "update [cd]"}
        << QStringList{"5000001", "5000002"} << "exclude_title" << QStringList();
    // The category row matches hidden KB5000006 as well, which is reported as hidden and stays
    // unselected.
    QTest::newRow("category") << QStringList{"--category", "updates"}
                              << QStringList{"5000003", "5000004"} << "category"
                              << QStringList{"5000006: hidden"};
    // An installed update named by --kb is reported as installed instead of being silently
    // dropped.
    QTest::newRow("installed, named")
        << QStringList{"--kb", "5000005,5000001"} << QStringList{"5000001"} << "kb"
        << QStringList{"5000005: installed"};
    // Repeated --title options add to the selection: either pattern selects.
    QTest::newRow("a title given again is one more")
        << QStringList{"--title", "update a", "--title", "update d"}
        << QStringList{"5000001", "5000004"} << "title" << QStringList();
    // Several categories go in one comma-separated value; "Drivers" is a known category even
    // though it excludes nothing here.
    QTest::newRow("exclude category")
        << QStringList{"--all", "--exclude-category", "Security Updates,Drivers"}
        << QStringList{"5000003", "5000004"} << "exclude_category" << QStringList();
    // Only KB5000002 is optional on the default machine.
    QTest::newRow("skip optional")
        << QStringList{"--all", "--skip-optional"} << QStringList{"5000001", "5000003", "5000004"}
        << "skip_optional" << QStringList();
    // Different kinds of inclusion must all match: category Updates gives 3 and 4, and the title
    // then keeps only 4. KB5000003 is left out for the title.
    QTest::newRow("kinds combine") << QStringList{"--category", "Updates", "--title", "^update d"}
                                   << QStringList{"5000004"} << "title" << QStringList();
    // Selections changes this row's machine so that update 3's licence is not accepted.
    QTest::newRow("licence not accepted")
        << QStringList{"--all"} << QStringList{"5000001", "5000002", "5000004"} << "accept_licences"
        << QStringList();
  }
  void Selections() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    // Only the licence row needs a changed profile; every other row uses the default machine.
    const TCliMachine lMachine(reason == "accept_licences"
                                   ? WithUpdates({{3, {{"eulaAccepted", false}}}})
                                   : QJsonObject());
    // --check keeps every row read-only, so each row starts from the same machine.
    const TCliCall lCall = lMachine.Run(QStringList{"install", "--check", "--json"} << arguments);
    QTEST(Kbs(lCall), "selected");
    // All four are found in every row; the selection only divides them.
    QCOMPARE(lCall.Json["found_update_count"].toInt(), 4);
    QStringList lElsewhere;
    int lLeftOut = 0;
    for (const QJsonValue lUpdate : lCall.Json["filtered_updates"].toObject()) {
      const QJsonArray lReasons = lUpdate["filtered_reasons"].toArray();
      // An update filtered only because it is hidden or installed is counted apart and not
      // required to carry the row's reason.
      if (lReasons == QJsonArray{"hidden"} || lReasons == QJsonArray{"installed"}) {
        lElsewhere << lUpdate["kb"][0].toString() + ": " + lReasons[0].toString();
        continue;
      }
      ++lLeftOut;
      QVERIFY2(lReasons.contains(reason), qPrintable(QJsonDocument(lUpdate.toObject()).toJson()));
    }
    QTEST(lElsewhere, "elsewhere");
    // Every found update is either selected or left out for the row's reason. In the category row,
    // KB5000001 and KB5000002 are left out and KB5000003 and KB5000004 are selected: 2 + 2 = 4.
    // Hidden KB5000006 is not counted.
    QCOMPARE(lLeftOut + Kbs(lCall).size(), 4);
  }

  // A licence not accepted is accepted only when asked.
  void LicencesAcceptedOnlyWhenAsked() {
    const TCliMachine lMachine(WithUpdates({{3, {{"eulaAccepted", false}}}}));
    // Without --accept-licences the named update is left out with that reason.
    const TCliCall lLeftOut = lMachine.Run({"install", "--kb", "5000003", "--json"});
    QCOMPARE(
        lLeftOut
            .Json["filtered_updates"]["00000003-0000-4000-8000-000000000000"]["filtered_reasons"]
            .toArray(),
        QJsonArray{"accept_licences"});
    // Leaving an update out for its licence is not a failure: the exit is 0.
    QCOMPARE(lLeftOut.ExitCode, 0);
    const TCliCall lAccepted =
        lMachine.Run({"install", "--kb", "5000003", "--accept-licences", "--json"});
    // With --accept-licences the same update installs.
    QCOMPARE(lAccepted.Json["installed_update_count"].toInt(), 1);
  }

  // Hide, unhide, uninstall and download act on their own lists; search shows each list.
  void OtherVerbs() {
    // The checks below run in order on one machine, each building on what the verbs before it
    // changed.
    const TCliMachine lMachine;
    QCOMPARE(Kbs(lMachine.Run({"search", "--installed", "--json"})), QStringList{"5000005"});
    QCOMPARE(lMachine.Run({"hide", "--kb", "5000003"}).ExitCode, 0);
    // After hiding KB5000003, the hidden list holds it and KB5000006, which the profile hid.
    QCOMPARE(Kbs(lMachine.Run({"search", "--hidden", "--json"})),
             QStringList({"5000003", "5000006"}));
    QCOMPARE(lMachine.Run({"unhide", "--kb", "5000006"}).ExitCode, 0);
    // KB5000006 is visible again, and KB5000004 is now downloaded.
    QCOMPARE(lMachine.Run({"download", "--kb", "5000004"}).ExitCode, 0);
    // Downloaded once is downloaded: nothing to do, nothing changed.
    const TCliCall lDownloadedAgain = lMachine.Run({"download", "--kb", "5000004", "--json"});
    QVERIFY2(lDownloadedAgain.ExitCode == 0 && !lDownloadedAgain.Json["changed"].toBool(),
             qPrintable(Describe(lDownloadedAgain)));
    // The second download leaves the update out as "downloaded" rather than fetching it again.
    QCOMPARE(
        lDownloadedAgain
            .Json["filtered_updates"]["00000004-0000-4000-8000-000000000000"]["filtered_reasons"]
            .toArray(),
        QJsonArray{"downloaded"});
    // --check with nothing to do exits 0.
    QCOMPARE(lMachine.Run({"download", "--kb", "5000004", "--check"}).ExitCode, 0);
    const TCliCall lSearch = lMachine.Run({"search", "--json"});
    // KB5000003 is hidden, KB5000006 is unhidden, and KB5000004 now shows as downloaded.
    QCOMPARE(Kbs(lSearch), QStringList({"5000001", "5000002", "5000004", "5000006"}));
    QVERIFY(lSearch.Json["updates"]["00000004-0000-4000-8000-000000000000"]["downloaded"].toBool());
    // Removing the one installed update changes the machine and exits 0, which empties the
    // installed list.
    const TCliCall lRemoved = lMachine.Run({"uninstall", "--kb", "5000005", "--json"});
    QVERIFY2(lRemoved.ExitCode == 0, qPrintable(Describe(lRemoved)));
    QCOMPARE(lRemoved.Json["changed"].toBool(), true);
    QCOMPARE(Kbs(lMachine.Run({"search", "--installed", "--json"})), QStringList());
  }

  // Settings change only when they differ; the history lists the machine's entries.
  void SettingsAndHistory() {
    const TCliMachine lMachine;
    // Drivers start on, so turning them off changes the setting and the result shows the new
    // value.
    const TCliCall lFirst = lMachine.Run({"settings", "--drivers", "off", "--json"});
    QVERIFY2(lFirst.ExitCode == 0, qPrintable(Describe(lFirst)));
    QCOMPARE(lFirst.Json["settings"]["drivers"].toBool(), false);
    const TCliCall lSecond = lMachine.Run({"settings", "--drivers", "off", "--json"});
    // The same setting again is no change.
    QCOMPARE(lSecond.Json["changed"].toBool(), false);
    // --check towards a value that differs reports the work with 1.
    QCOMPARE(lMachine.Run({"settings", "--drivers", "on", "--check"}).ExitCode, 1);
    const TCliCall lHistory = lMachine.Run({"history", "--json"});
    // None of the settings runs added a history entry; the profile's two are still all there is.
    QCOMPARE(lHistory.Json["history"].toArray().size(), 2);
  }

  // An offline catalogue given by path is searched as it is.
  void OfflineCatalogue() {
    const TCliMachine lMachine;
    // The simulator tool writes a catalogue from this machine's folder into the path given; the
    // test waits for it and requires exit 0.
    QProcess lSim;
    lSim.start(QStringLiteral(CORVALLE_SIM_TOOL),
               {"catalog", lMachine.Folder(), lMachine.Path("wsusscn2.cab")});
    QVERIFY(lSim.waitForFinished() && lSim.exitCode() == 0);
    const TCliCall lCall =
        lMachine.Run({"search", "--source", "cab=" + lMachine.Path("wsusscn2.cab"), "--json"});
    QVERIFY2(lCall.ExitCode == 0, qPrintable(Describe(lCall)));
    // Only KB5000001 is found in the catalogue, not the machine's four, and the result names the
    // source kind and the path.
    QCOMPARE(Kbs(lCall), QStringList{"5000001"});
    QCOMPARE(lCall.Json["source"]["kind"].toString(), QStringLiteral("cab"));
    QCOMPARE(lCall.Json["source"]["catalogue_path"].toString(), lMachine.Path("wsusscn2.cab"));
  }

  // Refused with one line before anything runs: the machine is not even opened.
  void BadInput_data() {
    // Each row must be refused as usage with exit 2.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown verb") << QStringList{"frobnicate"};
    QTest::newRow("unknown option") << QStringList{"search", "--frob"};
    QTest::newRow("malformed KB") << QStringList{"install", "--kb", "50x1"};
    QTest::newRow("bad regex") << QStringList{"install", "--title", "(unclosed"};
    QTest::newRow("missing catalogue")
        << QStringList{"search", "--source", "cab=/nonexistent/wsusscn2.cab"};
    // install without any inclusion selects nothing, and is refused rather than doing nothing.
    QTest::newRow("nothing selected") << QStringList{"install"};
    // Exclusions alone do not make a selection.
    QTest::newRow("exclusions alone") << QStringList{"install", "--exclude-kb", "5000001"};
    QTest::newRow("bad reboot") << QStringList{"install", "--all", "--reboot", "always"};
    QTest::newRow("missing value") << QStringList{"install", "--kb"};
    // --drivers belongs to settings, so it is refused after search.
    QTest::newRow("settings option elsewhere") << QStringList{"search", "--drivers", "on"};
    // An unset variable in a script must not select or exclude everything.
    QTest::newRow("empty title") << QStringList{"install", "--title", ""};
    // An exclusion that is only a space counts as empty too.
    QTest::newRow("empty exclusion") << QStringList{"install", "--all", "--exclude-title", " "};
    // history searches nothing, so a selection there is refused.
    QTest::newRow("selection where nothing is searched")
        << QStringList{"history", "--kb", "5000001"};
    // A log file that can't be written is refused before the run, not found out later.
    QTest::newRow("unwritable log") << QStringList{"search", "--log", "/nonexistent/run.jsonl"};
  }
  // Every row expects exit 2, one stderr line and empty stdout, and with --json a usage document.
  void BadInput() {
    QFETCH(QStringList, arguments);
    const TCliMachine lMachine;
    // On a machine folder that isn't there: opening it would end the run with exit 4.
    const TCliCall lCall = lMachine.Run(arguments, lMachine.Path("nowhere"));
    QCOMPARE(lCall.ExitCode, 2);
    // Exactly one newline: the refusal is a single line.
    QCOMPARE(lCall.Err.count('\n'), 1);
    QVERIFY(lCall.Out.isEmpty());
    // A script that asked for JSON gets its document all the same.
    const TCliCall lJson = lMachine.Run(arguments << "--json", lMachine.Path("nowhere"));
    QCOMPARE(lJson.ExitCode, 2);
    // The document names the usage phase, marks the run as failed and matches the usage schema.
    QCOMPARE(lJson.Json["errors"][0]["phase"].toString(), QStringLiteral("usage"));
    QCOMPARE(lJson.Json["failed"].toBool(), true);
    QCOMPARE(SchemaMismatch(lJson.Json, DocumentedSchema(), "usage"), QString());
  }

  // The command line never makes a machine: a folder that is missing, can't be read or holds
  // only a profile is refused with one line that names it and says why.
  void MissingMachineIsAnError_data() {
    QTest::addColumn<QString>("content"); // of the folder: "nothing" is no folder at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "nothing"
                             << "no such machine folder";
    // The expected reason is the system's own text for EACCES, in the local encoding the tool
    // would print.
    QTest::newRow("unreadable") << "unreadable profile"
                                << QString::fromLocal8Bit(std::strerror(EACCES));
    // A folder with a profile but no machine gets a message that points to corvalle-sim create.
    QTest::newRow("profile only") << "profile"
                                  << "corvalle-sim create";
  }
  void MissingMachineIsAnError() {
    QFETCH(QString, content);
    QFETCH(QString, reason);
    // Root ignores the permission bits, so the unreadable case can't be made.
    if (content.startsWith("unreadable") && ::geteuid() == 0)
      QSKIP("root reads every folder");
    const TCliMachine lMachine;
    const QString lMissing = lMachine.Path("nowhere");
    // Both profile cases create the folder and copy the fixture's profile.json into it, and
    // nothing else.
    if (content.contains("profile")) {
      QDir().mkpath(lMissing);
      QFile::copy(lMachine.Folder() + "/profile.json", lMissing + "/profile.json");
    }
    if (content.startsWith("unreadable"))
      QFile::setPermissions(lMissing, {});
    const TCliCall lCall = lMachine.Run({"search", "--json"}, lMissing);
    // Permissions come back before any check, since a failing check returns from the test at once.
    QFile::setPermissions(lMissing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(lCall.ExitCode, 4);
    QCOMPARE(lCall.Err.count('\n'), 1);
    QVERIFY(lCall.Err.contains(lMissing));
    QVERIFY2(lCall.Err.contains(reason), qPrintable(lCall.Err));
    // The tool must not create the folder: it exists afterwards only if the test made it.
    QCOMPARE(QFileInfo::exists(lMissing), content != "nothing");
    // No machine.db is made either, not even in a folder that holds a profile.
    QVERIFY(!QFileInfo::exists(lMissing + "/machine.db"));
    // A script still gets its document.
    QCOMPARE(lCall.Json["exit_code"].toInt(), 4);
    // The document's error message names the folder too.
    QVERIFY(lCall.Json["errors"][0]["message"].toString().contains(lMissing));
    QCOMPARE(SchemaMismatch(lCall.Json, DocumentedSchema(), "missing"), QString());
  }

  // Ctrl+C during the installation cancels the job, reports what finished and exits 4; the
  // machine is left consistent, so the next run installs the rest.
  void InterruptCancelsTheInstallation() {
    // Real time with two seconds per update leaves time to interrupt between updates.
    const TCliMachine lMachine(
        {{"timing", QJsonObject{{"timeScale", 1}, {"installSecondsPerUpdate", 2}}}});
    QProcess lProcess;
    // Start launches the tool without waiting, so the test can act while it runs.
    lMachine.Start(lProcess, {"install", "--all", "--json"});
    // Interrupts only once the installation has begun, so the cancellation happens
    // mid-installation.
    QVERIFY(TCliMachine::WaitForStderr(lProcess, "installing:"));
    QVERIFY(TCliMachine::Interrupt(lProcess));
    // Ended collects the run's exit code, output and document.
    const TCliCall lCall = TCliMachine::Ended(lProcess);
    QVERIFY2(lCall.ExitCode == 4, qPrintable(Describe(lCall)));
    QCOMPARE(lCall.Json["errors"][0]["phase"].toString(), QStringLiteral("interrupted"));
    // Fewer than the four updates went in.
    QVERIFY(lCall.Json["installed_update_count"].toInt() < 4);
    // An update the cancellation stopped tells the cancellation's code, not a made-up one.
    for (const QJsonValue lUpdate : lCall.Json["updates"].toObject())
      QVERIFY2(lUpdate["failure_hresult"].isUndefined() ||
                   lUpdate["failure_hresult"] == QStringLiteral("0x800704C7"),
               qPrintable(Describe(lCall)));
    // The next run installs the rest, so the two counts add up to four: for example 1 + 3.
    const TCliCall lNext = lMachine.Run({"install", "--all", "--json"});
    QVERIFY2(lNext.ExitCode == 0, qPrintable(Describe(lNext)));
    QCOMPARE(lNext.Json["installed_update_count"].toInt() +
                 lCall.Json["installed_update_count"].toInt(),
             4);
  }

  // Every verb's document follows docs/cli.schema.json; stdout holds it alone.
  void JsonFollowsTheDocumentedSchema() {
    // Read once and used for every run below.
    const QJsonObject lSchema = DocumentedSchema();
    // Update 3 fails, so install --all yields a document with a failed update in it.
    const TCliMachine lMachine(WithUpdates({{3, Outcome({{"installHResult", "0x80070643"}})}}));
    const QList<QStringList> lRuns{{"search"},
                                   {"install", "--all"},
                                   {"history"},
                                   {"settings"},
                                   {"reboot-status"},
                                   {"install", "--kb", "5000002", "--check"},
                                   {"hide", "--kb", "5000003"}};
    for (const QStringList& lArguments : lRuns) {
      // Copied before appending, because lArguments is a const reference into the list.
      const TCliCall lCall = lMachine.Run(QStringList(lArguments) << "--json");
      // An empty object means stdout held no parsable document, possibly because something else
      // was printed with it.
      QVERIFY2(!lCall.Json.isEmpty(), qPrintable(Describe(lCall)));
      const QString lMismatch = SchemaMismatch(lCall.Json, lSchema, lArguments.join(' '));
      QVERIFY2(lMismatch.isEmpty(), qPrintable(lMismatch));
    }
    // A run that failed as a whole, with BeginInstall refused, must follow the schema as well.
    const TCliCall lFailed =
        TCliMachine(TMachineFixture::Fault("IUpdateInstaller.BeginInstall", "0x80070005"))
            .Run({"install", "--all", "--json"});
    QCOMPARE(SchemaMismatch(lFailed.Json, lSchema, "failed"), QString());
  }

  // Too old an agent: search refuses to run, agent-update fetches the installer from the
  // download server, checks its signature and runs it; the new agent works, with the restart
  // it asked for pending until it is done. An unsigned installer never runs.
  void AgentUpdate_data() {
    // installerOptions build the installer with the simulator tool; arguments go to agent-update;
    // the last two columns are agent-update's exit and that of a search after it.
    QTest::addColumn<QStringList>("installerOptions");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("searchExitCode");
    // The installer exits 3010: agent-update and the next search both exit 194 while the restart
    // is pending.
    QTest::newRow("restart left") << QStringList{"--exit-code", "3010"} << QStringList()
                                  << 3010 % 256 << 3010 % 256;
    // --reboot if-required restarts at once, so both runs exit 0.
    QTest::newRow("restarted") << QStringList{"--exit-code", "3010"}
                               << QStringList{"--reboot", "if-required"} << 0 << 0;
    // The unsigned installer never runs: agent-update exits 3 and the search still refuses the old
    // agent with 4.
    QTest::newRow("unsigned") << QStringList{"--unsigned"} << QStringList() << 3 << 4;
  }
  void AgentUpdate() {
    QFETCH(QStringList, installerOptions);
    QFETCH(QStringList, arguments);
    // A machine with too old an agent.
    TCliMachine lMachine({}, QStringLiteral("../../resources/machines/old-agent.json"));
    const QString lServed = lMachine.Path("served");
    // The installer is placed under the served folder at the path the tool downloads from.
    const QString lInstaller =
        lServed + "/windowsupdate/redist/standalone/7.6.7600.320/windowsupdateagent-7.6-x64.exe";
    QProcess lSim;
    lSim.start(QStringLiteral(CORVALLE_SIM_TOOL),
               QStringList{"installer", lInstaller} << installerOptions);
    QVERIFY(lSim.waitForFinished() && lSim.exitCode() == 0);
    QProcess lMirror;
    // The mirror tool serves that folder; its first line on stdout is taken as the port it listens
    // on.
    lMirror.start(QStringLiteral(CORVALLE_MIRROR_TOOL), {lServed});
    // Waits up to ten seconds for that first line.
    QVERIFY(lMirror.waitForReadyRead(10000));
    lMachine.SetDownloadHost("127.0.0.1:" + QString::fromUtf8(lMirror.readLine()).trimmed());
    // Before the update the old agent makes the search exit 4.
    QCOMPARE(lMachine.Run({"search"}).ExitCode, 4);
    const TCliCall lCall = lMachine.Run(QStringList{"agent-update", "--json"} << arguments);
    // The mirror is stopped as soon as agent-update ends; the search below needs no download.
    lMirror.terminate();
    lMirror.waitForFinished();
    QFETCH(int, exitCode);
    QVERIFY2(lCall.ExitCode == exitCode, qPrintable(Describe(lCall)));
    // Exit 3 means the unsigned case, where nothing was installed; every other row installed the
    // one agent.
    QCOMPARE(lCall.Json["installed_update_count"].toInt(), exitCode == 3 ? 0 : 1);
    QTEST(lMachine.Run({"search"}).ExitCode, "searchExitCode");
    // The installer is kept with the machine's program data, not in the caller's folder (a
    // scheduled task's is the system folder).
    QVERIFY(!QFileInfo::exists(lMachine.Path("redist")));
    // The installer file is there only when it was accepted, meaning the exit was not 3.
    QCOMPARE(QFileInfo::exists(lMachine.Folder() +
                               "/ProgramData/Corvalle/redist/windowsupdateagent-7.6-x64.exe"),
             exitCode != 3);
  }

  // An installer that can't be fetched fails with the transfer's own reason.
  void AgentInstallerUnreachable() {
    // No mirror is started in this test, so the download fails at the connection.
    TCliMachine lMachine({}, QStringLiteral("../../resources/machines/old-agent.json"));
    const TCliCall lCall = lMachine.Run({"agent-update", "--json"});
    QVERIFY2(lCall.ExitCode == 3, qPrintable(Describe(lCall)));
    // The installer is the only entry under updates.
    const QJsonObject lInstaller = lCall.Json["updates"].toObject().begin()->toObject();
    QVERIFY2(lInstaller["failure_msg"].toString().contains("Connection refused"),
             qPrintable(Describe(lCall)));
    // The failure came from the transfer, not from an update, so there is no HRESULT to report.
    QVERIFY(lInstaller["failure_hresult_code"].isNull());
  }

  // A hiding rule hides what it matches at the search and leaves it out with its reason; a
  // keep-out rule leaves its updates out of --all only; --check hides nothing; --ignore-rules
  // runs as if there were no rules.
  void HonoursAndIgnoresRules() {
    const TCliMachine lMachine;
    // A hiding rule for KB5000003, named "Update C".
    QCOMPARE(lMachine.Run({"rules", "add", "Update C", "--kb", "5000003"}).ExitCode, 0);
    // A keep-out rule for the security category, named "Security".
    QCOMPARE(
        lMachine.Run({"rules", "add", "Security", "--category", "security updates", "--keep-out"})
            .ExitCode,
        0);
    // Lists each left-out update as "KB: reasons", sorted so the order of the update ids does not
    // matter.
    const auto lReasons = [](const TCliCall& aCall) {
      QStringList lReasons;
      for (const QJsonValue lUpdate : aCall.Json["filtered_updates"].toObject())
        lReasons << lUpdate["kb"][0].toString() + ": " +
                        lUpdate["filtered_reasons"].toVariant().toStringList().join(',');
      lReasons.sort();
      return lReasons;
    };
    // With --check: KB5000004 is still to do, so the exit is 1. The two security updates are kept
    // out by "Security", and KB5000003 is left out by "Update C".
    const TCliCall lChecked = lMachine.Run({"install", "--all", "--check", "--json"});
    QVERIFY2(lChecked.ExitCode == 1, qPrintable(Describe(lChecked)));
    QCOMPARE(lReasons(lChecked), QStringList({"5000001: rule:Security", "5000002: rule:Security",
                                              "5000003: rule:Update C"}));
    QCOMPARE(Kbs(lChecked), QStringList({"5000004"}));
    QCOMPARE(SchemaMismatch(lChecked.Json, DocumentedSchema(), "rules"), QString());
    // --ignore-rules keeps the rules from adding to this list, and --check above hid nothing: only
    // the profile's KB5000006 is hidden.
    const TCliCall lHidden = lMachine.Run({"search", "--hidden", "--ignore-rules", "--json"});
    QCOMPARE(Kbs(lHidden), QStringList({"5000006"}));

    // With the rules ignored, neither rule's updates are left out, and no "rule:" reason is
    // printed.
    const TCliCall lIgnored =
        lMachine.Run({"install", "--all", "--check", "--ignore-rules", "--json"});
    QVERIFY(!lIgnored.Out.contains("rule:"));
    QVERIFY(Kbs(lIgnored).contains("5000001") && Kbs(lIgnored).contains("5000003"));

    // Named, an update a keep-out rule matches installs; the hiding rule hides C on the way.
    const TCliCall lInstalled = lMachine.Run({"install", "--kb", "5000001", "--json"});
    QVERIFY2(lInstalled.ExitCode == 0, qPrintable(Describe(lInstalled)));
    QCOMPARE(Kbs(lInstalled), QStringList({"5000001"}));
    QVERIFY(lReasons(lInstalled).contains("5000003: rule:Update C"));
    // The hiding is reported on stderr with the update's title and the rule's name.
    QVERIFY(lInstalled.Err.contains(
        "Hiding \"Update C (KB5000003)\" by the rule \"Update C\"... Succeeded"));
    // KB5000003 is now really hidden.
    QCOMPARE(Kbs(lMachine.Run({"search", "--hidden", "--ignore-rules", "--json"})),
             QStringList({"5000003", "5000006"}));
    // Nothing is left for the rule to hide.
    const TCliCall lAgain = lMachine.Run({"search", "--json"});
    QCOMPARE(lAgain.Json["changed"].toBool(), false);
    QVERIFY(!lAgain.Err.contains("Hiding"));
  }

  // The rules verb lists, adds, turns off and on and removes rules, with the other verbs' document
  // and exit codes: a rule or name it can't use is refused (2), a damaged rules file is reported
  // and left as it is (4), and then no verb that searches runs without --ignore-rules.
  void RulesVerb() {
    const TCliMachine lMachine;
    // Every rules call here asks for JSON unless it calls Run directly.
    const auto lRun = [&](const QStringList& aArguments) {
      return lMachine.Run(QStringList(aArguments) << "--json");
    };
    const TCliCall lAdded = lRun({"rules", "add", "No previews", "--title", "preview"});
    QVERIFY2(lAdded.ExitCode == 0, qPrintable(Describe(lAdded)));
    QCOMPARE(lAdded.Json["changed"].toBool(), true);
    // The result lists the rules as they are now, with the hiding action and its only criterion.
    QCOMPARE(lAdded.Json["rules"].toArray(), QJsonArray({QJsonObject{{"name", "No previews"},
                                                                     {"enabled", true},
                                                                     {"action", "hide"},
                                                                     {"title", "preview"}}}));
    QCOMPARE(SchemaMismatch(lAdded.Json, DocumentedSchema(), "rules add"), QString());
    // A disabled keep-out rule with an age in days is stored second.
    QCOMPARE(lRun({"rules", "add", "Wait", "--released-within", "7", "--keep-out", "--disabled"})
                 .Json["rules"][1]
                 .toObject(),
             QJsonObject({{"name", "Wait"},
                          {"enabled", false},
                          {"action", "keep_out_of_selection"},
                          {"released_within_days", 7}}));
    // Rule names are matched without regard to case: "wait" enables "Wait".
    QCOMPARE(lRun({"rules", "enable", "wait"}).Json["rules"][1]["enabled"].toBool(), true);
    // Enabling a rule that is already enabled succeeds but reports changed false.
    const TCliCall lSame = lRun({"rules", "enable", "Wait"});
    QVERIFY(lSame.ExitCode == 0 && !lSame.Json["changed"].toBool());
    // Removing "No previews" leaves only "Wait".
    QCOMPARE(lRun({"rules", "remove", "No previews"}).Json["rules"].toArray().size(), 1);
    const TCliCall lListed = lMachine.Run({"rules", "list"});
    QCOMPARE(lListed.ExitCode, 0);
    // The exact listing: state, action, name in a padded column, criteria, then a count line.
    QCOMPARE(lListed.Out, QString("on   keep-out  Wait                      released within 7 "
                                  "days\n1 rules\n"));

    // Input it can't use.
    const QByteArray lKept = [&] {
      QFile lFile(lMachine.RulesFile());
      lFile.open(QIODevice::ReadOnly);
      return lFile.readAll();
    }();
    // Each is refused with 2 and a message on stderr: no criteria, "wait" with KB 1, a bad regex,
    // an unknown rule, list with a name, and an unknown subverb.
    for (const QStringList& lArguments : QList<QStringList>{{"rules", "add", "Nothing"},
                                                            {"rules", "add", "wait", "--kb", "1"},
                                                            {"rules", "add", "Bad", "--title", "("},
                                                            {"rules", "disable", "Missing"},
                                                            {"rules", "list", "Wait"},
                                                            {"rules", "drop", "Wait"}}) {
      const TCliCall lCall = lRun(lArguments);
      QVERIFY2(lCall.ExitCode == 2 && !lCall.Err.isEmpty(), qPrintable(Describe(lCall)));
    }
    // The refusal's message names the unknown rule, quoted.
    const TCliCall lUnknown = lRun({"rules", "disable", "Missing"});
    QCOMPARE(lUnknown.Json["errors"][0]["message"].toString(),
             QString("There is no rule named \"Missing\""));
    // A rule without criteria is refused with a message that lists what a rule can match.
    QCOMPARE(lRun({"rules", "add", "Nothing"}).Json["errors"][0]["message"].toString(),
             QString("The rule \"Nothing\" matches nothing: give it KB numbers, a title pattern, "
                     "categories, drivers, optional updates or an age in days"));

    // A damaged file.
    QFile lFile(lMachine.RulesFile());
    QVERIFY(lFile.open(QIODevice::WriteOnly));
    lFile.write(lKept.left(20));
    lFile.close();
    // Both reading and adding report the damaged file with exit 4, and the message names its path.
    for (const QStringList& lArguments :
         QList<QStringList>{{"rules", "list"}, {"rules", "add", "Drivers", "--match-drivers"}}) {
      const TCliCall lCall = lRun(lArguments);
      QVERIFY2(lCall.ExitCode == 4, qPrintable(Describe(lCall)));
      QVERIFY(lCall.Json["errors"][0]["message"].toString().startsWith(
          "The rules file " + lMachine.RulesFile() + " can't be used"));
      QCOMPARE(SchemaMismatch(lCall.Json, DocumentedSchema(), "damaged"), QString());
    }
    // install searches, so it refuses in the "rules" phase and installs nothing.
    const TCliCall lInstall = lRun({"install", "--all"});
    QVERIFY2(lInstall.ExitCode == 4, qPrintable(Describe(lInstall)));
    QCOMPARE(lInstall.Json["errors"][0]["phase"].toString(), QString("rules"));
    QCOMPARE(lInstall.Json["installed_update_count"].toInt(), 0);
    // With --ignore-rules the file is not read, so the search runs.
    QCOMPARE(lRun({"search", "--ignore-rules"}).ExitCode, 0);
    // None of the runs rewrote the damaged file: it still holds the same 20 bytes.
    QVERIFY(lFile.open(QIODevice::ReadOnly));
    QCOMPARE(lFile.readAll(), lKept.left(20));
  }

  // --log appends the run's lines as JSON lines; --quiet keeps stderr empty on success.
  void LogFileAndQuiet() {
    const TCliMachine lMachine;
    const QString lLog = lMachine.Path("run.jsonl");
    // --quiet keeps stderr empty on a run that succeeds.
    const TCliCall lCall = lMachine.Run({"install", "--kb", "5000001", "--quiet", "--log", lLog});
    QCOMPARE(lCall.ExitCode, 0);
    QVERIFY(lCall.Err.isEmpty());
    // The second run appends to the same log rather than replacing it.
    lMachine.Run({"search", "--quiet", "--log", lLog});
    QFile lFile(lLog);
    QVERIFY(lFile.open(QIODevice::ReadOnly));
    // Each line is its own JSON object.
    const QList<QByteArray> lLines = lFile.readAll().trimmed().split('\n');
    // Two runs together write more than six lines.
    QVERIFY(lLines.size() > 6);
    bool lUpdateLine = false;
    for (const QByteArray& lLine : lLines) {
      const QJsonObject lJson = QJsonDocument::fromJson(lLine).object();
      QVERIFY(lJson.contains("time") && lJson.contains("text") && lJson.contains("code"));
      // At least one line names update 1 by its update id in "update".
      lUpdateLine = lUpdateLine || lJson["update"].toString() ==
                                       QStringLiteral("00000001-0000-4000-8000-000000000000");
    }
    QVERIFY(lUpdateLine);
  }

  // One installation at a time on a machine, also across programs: a run that would install
  // while another run installs is refused with 1618 and installs nothing.
  void InstallationWhileAnotherRunsIsRefused() {
    // No search time, but two seconds per update, so the second run arrives while the first is
    // still installing.
    const TCliMachine lMachine(
        {{"timing",
          QJsonObject{{"timeScale", 1}, {"searchSeconds", 0}, {"installSecondsPerUpdate", 2}}}});
    QProcess lFirst;
    lMachine.Start(lFirst, {"install", "--all", "--json"});
    QByteArray lErr;
    // Polls for up to 20 seconds, collecting stderr until the first run has started installing.
    QVERIFY(QTest::qWaitFor(
        [&] {
          lErr += lFirst.readAllStandardError();
          return lErr.contains("installing:");
        },
        20000));
    // Run waits for the second call to end while the first keeps installing.
    const TCliCall lSecond = lMachine.Run({"install", "--kb", "5000004", "--json"});
    // Up to 60 seconds for the first run to finish its four updates.
    QVERIFY(lFirst.waitForFinished(60000));
    QVERIFY2(lSecond.ExitCode == 1618 % 256, qPrintable(Describe(lSecond)));
    // The JSON keeps 1618 whole, while the process saw 82, with the agent's code in the error.
    QCOMPARE(lSecond.Json["exit_code"].toInt(), 1618);
    QCOMPARE(lSecond.Json["errors"][0]["hresult"].toString(), QStringLiteral("0x80240016"));
    // The first run must not be disturbed by the refused second one: it exits 0.
    const TCliCall lFirstCall = TCliMachine::Ended(lFirst);
    QVERIFY2(lFirstCall.ExitCode == 0, qPrintable(Describe(lFirstCall)));
    // The profile's two entries and one entry for each update the first run installed.
    QStringList lHistory;
    // Collects every history entry's update id; the second run must have added none.
    for (const QJsonValue lEntry : lMachine.Run({"history", "--json"}).Json["history"].toArray())
      lHistory << lEntry["update_id"].toString();
    lHistory.sort();
    // UpdateId(5) and the fixed id are the profile's two entries; ids 1 to 4 are the first run's
    // four installations.
    QCOMPARE(lHistory, QStringList({UpdateId(1), UpdateId(2), UpdateId(3), UpdateId(4), UpdateId(5),
                                    "11111111-2222-3333-4444-555555555555"}));
  }
};

// A main that needs no GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCliRun)
#include "test_cli_run.moc"
