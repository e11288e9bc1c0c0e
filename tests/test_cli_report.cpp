// corvalle-cli report over a fleet's result documents, as a script runs it without a machine:
// the hosts by state from each host's latest installation run, the updates and their failures
// across the fleet, files it can't use told and counted, the JSON summary against its schema,
// and the HTML page opened in headless Chromium: no request, no script error (its tables sorted
// too), the summary's numbers, the documents' markup shown as text, and a screenshot to look at.

#include "json_schema_check.h"

#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The id Update(3, ...) produces, belonging to update C.
const QString FailingId = QStringLiteral("00000003-0000-4000-8000-000000000000");
// The id Update(9, ...) produces, belonging to the update whose title holds markup.
const QString MarkupId = QStringLiteral("00000009-0000-4000-8000-000000000000");
// The checks compare this title exactly in the JSON and text output, and look for its escaped form
// in the page.
const QString MarkupTitle = QStringLiteral("<script>alert(1)</script> Update <b>M</b> %1");

// Builds a search-result entry whose id and KB come from aNumber as one digit, e.g. 3 gives id
// "00000003-…" and KB "5000003"; only 1 to 9 keep the id's form.
QJsonObject Update(int aNumber, const QString& aTitle, bool aInstalled) {
  const QString lId = QStringLiteral("0000000%1-0000-4000-8000-000000000000").arg(aNumber);
  return {{"id", lId},
          {"title", aTitle},
          {"kb", QJsonArray{QStringLiteral("500000%1").arg(aNumber)}},
          {"categories", QJsonArray{"Updates"}},
          {"severity", QJsonValue()},
          {"released", QJsonValue()},
          {"size", 1048576},
          {"browse_only", false},
          {"downloaded", true},
          {"installed", aInstalled},
          {"hidden", false},
          {"reboot_required", false}};
}

// aUpdate is taken by value, so the caller's entry is left untouched while this copy is marked not
// installed and given failure fields.
QJsonObject Failed(QJsonObject aUpdate, const QJsonValue& aCode, const QJsonValue& aSymbol,
                   const QString& aMessage) {
  aUpdate["installed"] = false;
  aUpdate["failure_hresult_code"] = aCode;
  // The number is read as a double and widened to qint64 so that the unsigned 32-bit value
  // survives; arg pads it to 8 lower-case hex digits, e.g. 0x8024200D becomes "0x8024200d", and a
  // null code gives null text.
  aUpdate["failure_hresult"] =
      aCode.isNull() ? QJsonValue()
                     : QJsonValue(QStringLiteral("0x%1").arg(qint64(aCode.toDouble()), 8, 16,
                                                             QLatin1Char('0')));
  aUpdate["failure_symbol"] = aSymbol;
  aUpdate["failure_msg"] = aMessage;
  return aUpdate;
}

// Keys each update by its "id"; two updates sharing an id leave only the last one.
QJsonObject ById(const QList<QJsonObject>& aUpdates) {
  QJsonObject lById;
  for (const QJsonObject& lUpdate : aUpdates)
    lById.insert(lUpdate["id"].toString(), lUpdate);
  return lById;
}

// An install run's document as corvalle-cli writes it, with aChanges.
QJsonObject Run(const QString& aHost, const QString& aFinished, const QJsonObject& aChanges) {
  // A complete default document; every key in aChanges replaces the default or adds a new key.
  QJsonObject lDocument{{"schema_version", 1},
                        {"tool_version", "0.1.0"},
                        {"host", aHost},
                        {"verb", "install"},
                        {"check_mode", false},
                        {"started", "2026-12-13T08:00:00Z"},
                        {"finished", aFinished},
                        {"exit_code", 0},
                        {"failed", false},
                        {"source", QJsonObject{{"kind", "default"},
                                               {"service_id", QJsonValue()},
                                               {"catalogue_path", QJsonValue()},
                                               {"catalogue_date", QJsonValue()}}},
                        {"changed", false},
                        {"reboot_required", false},
                        {"rebooted", false},
                        {"found_update_count", 0},
                        {"installed_update_count", 0},
                        {"downloaded_update_count", 0},
                        {"uninstalled_update_count", 0},
                        {"failed_update_count", 0},
                        {"remaining_update_count", 0},
                        {"updates", QJsonObject()},
                        {"filtered_updates", QJsonObject()},
                        {"errors", QJsonArray()},
                        {"note", QJsonValue()}};
  for (auto i = aChanges.begin(); i != aChanges.end(); ++i)
    lDocument.insert(i.key(), i.value());
  return lDocument;
}

// What a fleet leaves: a host of each state, one in two rounds, a restart's document, a damaged
// file, a document of another schema version and an update whose title holds markup.
std::map<QString, QByteArray> FleetFiles() {
  const QJsonObject lA = Update(1, "Security Update A (KB5000001)", true);
  const QJsonObject lB = Update(2, "Update B (KB5000002)", true);
  const QJsonObject lC = Update(3, "Update C (KB5000003)", false);
  // The code is passed as a double so it stays positive instead of wrapping as an int would.
  const QJsonObject lFailedC =
      Failed(lC, double(0x80070643), "ERROR_INSTALL_FAILURE", "The installation failed.");
  // Copies marked reboot_required serve the pending and first-round documents, while lA and lC
  // themselves stay unchanged.
  QJsonObject lPendingA = lA;
  lPendingA["reboot_required"] = true;
  QJsonObject lWaitingC = lC;
  lWaitingC["reboot_required"] = true;
  // Appears only in done.json's filtered_updates; its reason names a rule after the "rule:"
  // prefix.
  const QJsonObject lRuledOut{{"id", "00000004-0000-4000-8000-000000000000"},
                              {"title", "Preview D"},
                              {"kb", QJsonArray{"5000004"}},
                              {"filtered_reasons", QJsonArray{"rule:Previews"}}};
  // The symbol is null, so the report has to supply one itself; the test expects
  // WU_E_UH_NEEDANOTHERDOWNLOAD.
  const QJsonObject lFailedMarkup = Failed(Update(9, MarkupTitle, false), double(0x8024200D),
                                           QJsonValue(), "Needs another download.");
  const auto lFailedRun = [](const QList<QJsonObject>& aUpdates, int aFailed) {
    return QJsonObject{{"exit_code", 3},
                       {"failed", true},
                       {"failed_update_count", aFailed},
                       {"updates", ById(aUpdates)}};
  };
  // Hosts: done-host and rounds-host end done, pending-host restart_pending, failed-1 and failed-2
  // failed, agent-host agent_failure, quiet-host nothing_to_do; newer.json and damaged.json are
  // unreadable, and done.json's older tool version gives a second entry in tool_versions.
  const std::map<QString, QJsonObject> lDocuments{
      {"done.json", Run("done-host", "2026-12-13T08:10:00Z",
                        {{"installed_update_count", 2},
                         {"updates", ById({lA, lB})},
                         {"filtered_updates", QJsonObject{{lRuledOut["id"].toString(), lRuledOut}}},
                         {"tool_version", "0.0.9"}})},
      {"pending.json", Run("pending-host", "2026-12-13T08:20:00Z",
                           {{"exit_code", 3010},
                            {"installed_update_count", 1},
                            {"reboot_required", true},
                            {"remaining_update_count", 1},
                            {"note", "run again after the restart\x1b[2J"},
                            {"updates", ById({lPendingA, lWaitingC})}})},
      {"pending.reboot.json",
       Run("pending-host", "2026-12-13T08:25:00Z", {{"verb", "reboot"}, {"rebooted", true}})},
      {"failed-1.json", Run("failed-1", "2026-12-13T08:30:00Z", lFailedRun({lA, lFailedC}, 1))},
      {"failed-2.json",
       Run("failed-2", "2026-12-13T08:31:00Z", lFailedRun({lFailedC, lFailedMarkup}, 2))},
      {"agent.json",
       Run("agent-host", "2026-12-13T08:40:00Z",
           {{"exit_code", 4},
            {"failed", true},
            {"errors", QJsonArray{QJsonObject{{"phase", "search"},
                                              {"hresult_code", double(0x8024402C)},
                                              {"hresult", "0x8024402C"},
                                              {"symbol", "WU_E_PT_WINHTTP_NAME_NOT_RESOLVED"},
                                              {"message", "The name was not resolved."}}}}})},
      {"quiet.json", Run("quiet-host", "2026-12-13T08:50:00Z", {})},
      {"rounds.install-1.json", Run("rounds-host", "2026-12-13T09:00:00Z",
                                    {{"exit_code", 3010},
                                     {"installed_update_count", 1},
                                     {"reboot_required", true},
                                     {"remaining_update_count", 1},
                                     {"updates", ById({lPendingA, lWaitingC})}})},
      {"rounds.install-2.json",
       Run("rounds-host", "2026-12-13T09:30:00Z",
           {{"installed_update_count", 1},
            {"updates", ById({Update(3, lC["title"].toString(), true)})}})},
      {"newer.json", Run("newer-host", "2026-12-13T09:40:00Z", {{"schema_version", 2}})}};
  // JSON cut off mid-object, so it cannot be parsed.
  std::map<QString, QByteArray> lFiles{{"damaged.json", "{\"schema_version\": 1, \"host\": "}};
  for (const auto& [lName, lDocument] : lDocuments)
    lFiles[lName] = QJsonDocument(lDocument).toJson();
  return lFiles;
}

// ExitCode stays -1 unless the process exits normally.
struct TReportCall {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

// corvalle-cli with no machine anywhere: no CORVALLE_MACHINE, and a home without one.
TReportCall RunReport(const QStringList& aArguments, const QString& aHome) {
  // Runs the report verb with CORVALLE_MACHINE removed and HOME and XDG_DATA_HOME pointing into
  // aHome, so no machine can be found.
  QProcess lProcess;
  QProcessEnvironment lEnvironment = QProcessEnvironment::systemEnvironment();
  lEnvironment.remove("CORVALLE_MACHINE");
  lEnvironment.insert("HOME", aHome);
  lEnvironment.insert("XDG_DATA_HOME", aHome + "/data");
  lProcess.setProcessEnvironment(lEnvironment);
  lProcess.start(QStringLiteral(CORVALLE_CLI_TOOL), QStringList{"report"} + aArguments);
  lProcess.waitForFinished(60000);
  // A crash yields -1, which no row expects.
  return {lProcess.exitStatus() == QProcess::NormalExit ? lProcess.exitCode() : -1,
          QString::fromUtf8(lProcess.readAllStandardOutput()),
          QString::fromUtf8(lProcess.readAllStandardError())};
}

// A screenshots folder beside the test binary's folder, created if missing.
QString ScreenshotFolder() {
  const QString lFolder =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
  QDir().mkpath(lFolder);
  return lFolder;
}

} // namespace

class TestCliReport : public QObject {
  Q_OBJECT

  QTemporaryDir FFolder;

  // The fleet lives inside the temporary folder and is removed with it.
  QString Fleet() const { return FFolder.filePath("fleet"); }

private slots:
  // Writes every fleet file once, and every slot then reads the same folder.
  void initTestCase() {
    QDir().mkpath(Fleet());
    for (const auto& [lName, lBytes] : FleetFiles()) {
      QFile lFile(Fleet() + "/" + lName);
      QVERIFY(lFile.open(QIODevice::WriteOnly));
      lFile.write(lBytes);
    }
  }

  // Each host's state from its latest installation run; a restart's document counts in the time
  // span but decides no state; the two files it can't use are told and counted, and the exit
  // code says so.
  void HostsByStateAndUpdatesAcrossTheFleet() {
    // Exit code 3 because two of the files cannot be used.
    const TReportCall lCall = RunReport({Fleet(), "--json"}, FFolder.path());
    QVERIFY2(lCall.ExitCode == 3, qPrintable(lCall.Err));
    const QJsonObject lReport = QJsonDocument::fromJson(lCall.Out.toUtf8()).object();
    // An empty string from SchemaMismatch means the report matches its documented schema.
    QCOMPARE(SchemaMismatch(lReport, DocumentedSchema("cli-report.schema.json"), "report"),
             QString());
    QCOMPARE(lReport["state_counts"].toObject(), (QJsonObject{{"done", 2},
                                                              {"restart_pending", 1},
                                                              {"failed", 2},
                                                              {"agent_failure", 1},
                                                              {"nothing_to_do", 1},
                                                              {"unreadable", 2}}));
    // Seven hosts: newer-host does not count because its document is unreadable.
    QCOMPARE(lReport["host_count"].toInt(), 7);
    // Nine documents, including pending.reboot.json but excluding damaged.json and newer.json; the
    // reboot document is the one other run.
    QCOMPARE(lReport["document_count"].toInt(), 9);
    QCOMPARE(lReport["other_run_count"].toInt(), 1);
    // Every document starts at the default time; newer.json finishes later but is unreadable, so
    // rounds-host's second round sets last_finished.
    QCOMPARE(lReport["first_started"].toString(), "2026-12-13T08:00:00Z");
    QCOMPARE(lReport["last_finished"].toString(), "2026-12-13T09:30:00Z");
    QCOMPARE(lReport["tool_versions"].toArray().size(), 2);
    for (const char* lFile : {"damaged.json", "newer.json"})
      QVERIFY2(lCall.Err.contains(Fleet() + "/" + lFile), qPrintable(lCall.Err));
    // stderr names the unsupported schema version.
    QVERIFY(lCall.Err.contains("schema_version 2"));

    const QJsonArray lHosts = lReport["hosts"].toArray();
    // The list begins with the agent failure, whose reason combines the error's phase and message,
    // and ends with the host that had nothing to do.
    QCOMPARE(lHosts[0]["host"].toString(), "agent-host");
    QVERIFY(lHosts[0]["reasons"][0].toString().contains("search: The name was not resolved."));
    QCOMPARE(lHosts[lHosts.size() - 1]["state"].toString(), "nothing_to_do");

    // The update that fails most comes first, with its code counted on both hosts; the one
    // installed in the first of two rounds counts as installed there.
    const QJsonObject lFailing = lReport["updates"][0].toObject();
    // Update C failed on failed-1 and failed-2, is still needed on pending-host, and was installed
    // on rounds-host in its second round.
    QCOMPARE(lFailing["id"].toString(), FailingId);
    QCOMPARE(lFailing["failed_count"].toInt(), 2);
    QCOMPARE(lFailing["needed_count"].toInt(), 1);
    QCOMPARE(lFailing["installed_count"].toInt(), 1);
    QCOMPARE(lFailing["failures"][0]["symbol"].toString(), "ERROR_INSTALL_FAILURE");
    const QJsonObject lCommonest = lReport["failures"][0].toObject();
    // 0x80070643 appears on both failed hosts, while the markup update's code appears only once.
    QCOMPARE(lCommonest["hresult"].toString(), "0x80070643");
    QCOMPARE(lCommonest["count"].toInt(), 2);
    // A code the document gives no symbol for gets the one the program knows; a title with
    // markup stays as it is.
    const QJsonArray lUpdates = lReport["updates"].toArray();
    const auto lMarkup = std::find_if(lUpdates.begin(), lUpdates.end(), [](const QJsonValue& aU) {
      return aU["id"].toString() == MarkupId;
    });
    QVERIFY(lMarkup != lUpdates.end());
    QCOMPARE(lMarkup->toObject()["title"].toString(), MarkupTitle);
    QCOMPARE(lMarkup->toObject()["failures"][0]["symbol"].toString(),
             "WU_E_UH_NEEDANOTHERDOWNLOAD");
    // Preview D exists only in done.json's filtered updates, so it is ruled out once.
    const auto lRuled = std::find_if(lUpdates.begin(), lUpdates.end(), [](const QJsonValue& aU) {
      return aU["title"].toString() == "Preview D";
    });
    QCOMPARE(lRuled->toObject()["ruled_out_count"].toInt(), 1);
  }

  // The summary for a person: the counts by state, the hosts that need attention with why.
  void TextForAPerson() {
    // Text output reports the same exit code as JSON output.
    const TReportCall lCall = RunReport({Fleet()}, FFolder.path());
    QCOMPARE(lCall.ExitCode, 3);
    // MultilineOption lets ^ and $ anchor at each line of the output.
    for (const char* lLine :
         {"^7 hosts from 9 result documents", "^  failed: +2$", "^  unreadable: +2$",
          "^Hosts that need attention:$", "^  agent-host +agent failure \\(exit 4\\)$",
          "^      Update C \\(KB5000003\\): The installation failed. \\(0x80070643 "
          "ERROR_INSTALL_FAILURE\\)$"})
      QVERIFY2(lCall.Out.contains(QRegularExpression(lLine, QRegularExpression::MultilineOption)),
               qPrintable(lLine + ("\n" + lCall.Out)));
    // Plain text keeps the markup title exactly as it is, unescaped.
    QVERIFY(lCall.Out.contains(MarkupTitle));
    // A terminal's escape sequence of a document reaches no terminal.
    QVERIFY(!lCall.Out.contains(QChar(0x1b)));
    // The escape character becomes U+FFFD while the rest of the sequence stays as ordinary text.
    QVERIFY(lCall.Out.contains(QStringLiteral("run again after the restart\uFFFD[2J")));
  }

  // Names ending in .json or .html are turned into fleet paths before running; the rows expect 2
  // for usage errors, 4 when nothing can be read or written, 3 when a file is missing and 0 when
  // every file is read.
  void ExitCodes_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QStringList() << 2 << "give the result files";
    QTest::newRow("an option of a run") << QStringList{"x.json", "--all"} << 2 << "--all";
    QTest::newRow("nothing readable") << QStringList{"damaged.json"} << 4 << "no result document";
    QTest::newRow("missing file") << QStringList{"quiet.json", "missing.json"} << 3
                                  << "missing.json";
    QTest::newRow("every file read") << QStringList{"quiet.json", "done.json"} << 0 << "";
    QTest::newRow("page can't be written")
        << QStringList{"quiet.json", "--html", "no-such-folder/report.html"} << 4
        << "can't be written";
  }
  void ExitCodes() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // "no-such-folder/report.html" becomes a path inside a folder that does not exist.
    for (QString& lArgument : arguments)
      if (lArgument.endsWith(".json") || lArgument.endsWith(".html"))
        lArgument = Fleet() + "/" + lArgument;
    const TReportCall lCall = RunReport(arguments, FFolder.path());
    QCOMPARE(lCall.ExitCode, exitCode);
    QVERIFY2(lCall.Err.contains(message), qPrintable(lCall.Err));
    // An empty message requires an empty stderr, because contains("") is always true.
    QCOMPARE(lCall.Err.isEmpty(), message.isEmpty());
  }

  // The page opened as a person opens it: offline, no script error, the summary's numbers, the
  // markup of a title shown as text; its screenshot goes to build/screenshots/fleet-report.png.
  void PageInABrowser() {
    // The browser is looked up first, but the skip comes only after the HTML checks, so the
    // escaping is tested even without Chromium.
    const QString lChromium = QStandardPaths::findExecutable("chromium");
    const QString lPage = FFolder.filePath("report.html");
    const TReportCall lCall = RunReport({Fleet(), "--html", lPage, "--json"}, FFolder.path());
    QCOMPARE(lCall.ExitCode, 3);
    const QJsonObject lReport = QJsonDocument::fromJson(lCall.Out.toUtf8()).object();
    QFile lFile(lPage);
    QVERIFY(lFile.open(QIODevice::ReadOnly));
    const QString lHtml = QString::fromUtf8(lFile.readAll());
    QVERIFY(!lHtml.contains("<script>alert"));
    // Each < and > in the title is written as an entity, so the markup shows as text.
    QVERIFY(lHtml.contains("&lt;script&gt;alert(1)&lt;/script&gt; Update &lt;b&gt;M&lt;/b&gt;"));
    if (lChromium.isEmpty())
      QSKIP("chromium is not installed (Debian's chromium, see scripts/setup.sh)");

    // Every state key names a page element "count-<state>" to be read back.
    const QStringList lStates = lReport["state_counts"].toObject().keys();
    QStringList lIds{"host-count", "update-" + FailingId + "-failed",
                     "update-" + MarkupId + "-failed"};
    for (const QString& lState : lStates)
      lIds << "count-" + lState;
    QProcess lDriver;
    // The script receives Chromium, the page, the screenshot path and the element ids, and prints
    // JSON with the requests, errors, texts and sort results it saw.
    lDriver.start("python3",
                  QStringList{CORVALLE_SOURCE_DIR "/tests/open_report_page.py", lChromium, lPage,
                              ScreenshotFolder() + "/fleet-report.png"} +
                      lIds);
    QVERIFY(lDriver.waitForFinished(90000));
    const QJsonObject lSeen = QJsonDocument::fromJson(lDriver.readAllStandardOutput()).object();
    // An empty object means the script failed, and its stderr is shown.
    QVERIFY2(!lSeen.isEmpty(), lDriver.readAllStandardError().constData());
    // No requests means the page loaded nothing from outside.
    QCOMPARE(lSeen["requests"].toArray(), QJsonArray());
    QCOMPARE(lSeen["errors"].toArray(), QJsonArray());
    QCOMPARE(lSeen["lang"].toString(), "en");
    QVERIFY(lSeen["title"].toString().startsWith("Fleet report: 7 hosts"));
    QCOMPARE(lSeen["scripts"].toInt(), 1);
    // The hosts sorted by name, the last first, by two clicks on the heading.
    QCOMPARE(lSeen["sorted_firsts"][0].toString(), "rounds-host");
    const QJsonObject lTexts = lSeen["texts"].toObject();
    for (const QString& lState : lStates)
      QCOMPARE(lTexts["count-" + lState].toString().toInt(),
               lReport["state_counts"][lState].toInt());
    QCOMPARE(lTexts["host-count"].toString(), "7");
    // The page agrees with the JSON: update C failed twice, the markup update once.
    QCOMPARE(lTexts["update-" + FailingId + "-failed"].toString(), "2");
    QCOMPARE(lTexts["update-" + MarkupId + "-failed"].toString(), "1");
  }
};

QTEST_GUILESS_MAIN(TestCliReport)
#include "test_cli_report.moc"
