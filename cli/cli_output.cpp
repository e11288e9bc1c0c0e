/*
 * Shows a run to a person: log lines, progress or step lines and the command line's own remarks go
 * to stderr, and the result table or JSON document goes to stdout. FShownLines and FProgressShown
 * carry state between calls. Each stderr writer first clears a drawn progress line so its text
 * starts on a clean line, and ShowLog resumes where its previous call stopped. ShowProgress draws
 * only when the terminal width is above 0 and ShowStep writes only when it is not, so a run gets
 * one of the two. ShowResult comes last; EndBeforeRun writes to stdio directly, without a
 * TCliOutput.
 */
#include "cli/cli_output.h"

#include "texts/update_texts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <map>

namespace {

// A failure for a person: its code and name where it has them, and its message.
QString FailureText(const TFailure& aFailure) {
  // A failure without a code is told by its message alone. Otherwise the code is written as eight
  // zero-padded hex digits, followed by the symbol when there is one; e.g. code 0x1f, message "m"
  // and no symbol give "m (0x0000001f)".
  if (aFailure.HResult == 0)
    return aFailure.Message;
  QString lCode = QStringLiteral("0x%1").arg(aFailure.HResult, 8, 16, QLatin1Char('0'));
  if (!aFailure.Symbol.isEmpty())
    lCode += QStringLiteral(" ") + aFailure.Symbol;
  return QStringLiteral("%1 (%2)").arg(aFailure.Message, lCode);
}

QString LogLineText(const TLogLine& aLine) {
  return aLine.Time.toString(QStringLiteral("HH:mm:ss ")) + aLine.Text;
}

} // namespace

TCliOutput::TCliOutput(const TCliOptions& aOptions, const TEngineLog& aLog, int aTerminalWidth)
    : FOptions(aOptions), FLog(aLog), FTerminalWidth(aTerminalWidth), FOut(stdout), FErr(stderr) {}

// FShownLines counts the lines already written, so each call prints only the lines added since the
// last one and never repeats a line. Clearing the progress line first keeps a log line from being
// joined to it.
void TCliOutput::ShowLog() {
  if (FOptions.Quiet)
    return;
  EndProgressLine();
  const std::vector<TLogLine>& lLines = FLog.Lines();
  for (; FShownLines < int(lLines.size()); ++FShownLines)
    FErr << LogLineText(lLines[size_t(FShownLines)]) << '\n';
  FErr.flush();
}

// The line stays within the terminal's width, so that it rewrites itself rather than wrap; the
// title gives way first.
void TCliOutput::ShowProgress(const QString& aPhase, const TJobProgress& aProgress,
                              const TUpdateFacts* aCurrent) {
  if (FOptions.Quiet || FTerminalWidth <= 0)
    return;
  const QString lHead = QStringLiteral("%1 %2").arg(aPhase, aProgress.Text);
  QString lLine = lHead;
  if (aCurrent) {
    const QString lSize = QStringLiteral(" (%1)").arg(FormatSize(aCurrent->Size));
    // This is the room left for the title after the head, two separating spaces, the size and one
    // spare column. Example: width 80, a 15-character head and " (12 MB)" of 8 give 80 - 1 - 25 =
    // 54, so a 60-character title is cut to 51 plus "...". At 3 or less the title is dropped.
    const int lRoom = FTerminalWidth - 1 - int(lHead.size() + 2 + lSize.size());
    QString lTitle = aCurrent->Title;
    if (lTitle.size() > lRoom)
      lTitle = lRoom > 3 ? lTitle.left(lRoom - 3) + QStringLiteral("...") : QString();
    lLine += QStringLiteral("  ") + lTitle + lSize;
  }
  // A carriage return followed by the ANSI erase-to-end-of-line sequence overwrites the previous
  // progress line. Cutting one column short of the width keeps the cursor from wrapping onto a new
  // line.
  FErr << "\r\033[K" << lLine.left(FTerminalWidth - 1);
  FErr.flush();
  FProgressShown = true;
}

void TCliOutput::ShowStep(const QString& aStep, const TUpdateFacts& aUpdate) {
  // This writes only when stderr is not a terminal, the opposite case to ShowProgress.
  if (FOptions.Quiet || FTerminalWidth > 0)
    return;
  FErr << QStringLiteral("%1: %2 (%3)\n").arg(aStep, aUpdate.Title, FormatSize(aUpdate.Size));
  FErr.flush();
}

void TCliOutput::EndProgressLine() {
  if (!FProgressShown)
    return;
  FErr << "\r\033[K";
  FProgressShown = false;
}

void TCliOutput::Say(const QString& aText) {
  if (FOptions.Quiet)
    return;
  EndProgressLine();
  FErr << "corvalle-cli: " << aText << '\n';
  FErr.flush();
}

void TCliOutput::ShowResult(const TCliResult& aResult) {
  // A quiet run still tells about a failure. ShowLog returns early under Quiet, so for that case
  // the whole log is written here from its first line.
  const bool lTell = !FOptions.Quiet || CliExit::IsFailure(aResult.ExitCode);
  if (FOptions.Quiet && lTell)
    for (const TLogLine& lLine : FLog.Lines())
      FErr << LogLineText(lLine) << '\n';
  ShowLog();
  for (const TRunError& lError : aResult.Errors)
    if (lTell)
      FErr << "corvalle-cli: " << lError.Phase << ": " << lError.Failure.Message << '\n';
  FErr.flush();
  if (FOptions.Json)
    FOut << QJsonDocument(ResultToJson(aResult)).toJson(QJsonDocument::Indented);
  else
    PrintTable(aResult);
  FOut.flush();
}

void TCliOutput::PrintTable(const TCliResult& aResult) {
  // History and settings print their own tables from Extra. The restart verbs print only the
  // summary line, and every other verb lists its updates.
  switch (FOptions.Verb) {
  case TCliVerb::History:
    PrintHistory(aResult.Extra.value("history").toArray());
    break;
  case TCliVerb::Settings:
    PrintSettings(aResult.Extra.value("settings").toObject());
    break;
  case TCliVerb::RebootStatus:
  case TCliVerb::Reboot:
    break;
  default:
    PrintUpdates(aResult);
  }
  FOut << Summary(aResult) << '\n';
}

void TCliOutput::PrintUpdates(const TCliResult& aResult) {
  for (const TUpdateReport& lReport : aResult.Updates) {
    const TUpdateFacts& lFacts = lReport.Facts;
    const QString lKb = lFacts.Kbs.isEmpty() ? QStringLiteral("-") : "KB" + lFacts.Kbs.first();
    // The state shown is the first that holds: hidden, then installed, then downloaded. A failure
    // replaces it with FAILED and its code, and the restart note is added only to an update that
    // did not fail.
    QString lState = lFacts.Hidden       ? QStringLiteral("hidden")
                     : lFacts.Installed  ? QStringLiteral("installed")
                     : lFacts.Downloaded ? QStringLiteral("downloaded")
                                         : QStringLiteral("-");
    if (lReport.Failure)
      lState =
          lReport.Failure->HResult != 0
              ? QStringLiteral("FAILED 0x%1").arg(lReport.Failure->HResult, 8, 16, QLatin1Char('0'))
              : QStringLiteral("FAILED");
    else if (lFacts.RebootRequired)
      lState += QStringLiteral(", restart");
    // A negative field width left-aligns in QString::arg. KB and state are left-aligned in 10 and
    // 20 columns, the size is right-aligned in 10, and the title comes last, unpadded.
    FOut << QStringLiteral("%1  %2  %3  %4\n")
                .arg(lKb, -10)
                .arg(FormatSize(lFacts.Size), 10)
                .arg(lState, -20)
                .arg(lFacts.Title);
  }
  // Updates an inclusion didn't take are counted; those it took but an exclusion, a licence or
  // their state left out are named, since the user may not expect that.
  static const QStringList sInclusions{"kb", "title", "category"};
  int lNotIncluded = 0;
  for (const TFilteredReport& lReport : aResult.Filtered) {
    // A report with none of the inclusion names among its reasons was taken by the selection and
    // then dropped, so it is named. E.g. reasons {"licence"} print "left out: <title> (licence)",
    // while reasons {"kb", "hidden"} only add to the count.
    const bool lIncluded =
        std::none_of(lReport.Reasons.begin(), lReport.Reasons.end(),
                     [](const QString& aReason) { return sInclusions.contains(aReason); });
    if (lIncluded)
      FOut << QStringLiteral("left out: %1 (%2)\n")
                  .arg(lReport.Facts.Title, lReport.Reasons.join(QStringLiteral(", ")));
    else
      ++lNotIncluded;
  }
  if (lNotIncluded > 0)
    FOut << QStringLiteral("%1 more not selected\n").arg(lNotIncluded);
}

// The entries, newest first as the agent gives them.
void TCliOutput::PrintHistory(const QJsonArray& aEntries) {
  for (const QJsonValue lEntry : aEntries) {
    // JSON numbers are doubles, so the code is read as one and narrowed. A code of 0 prints the
    // result alone, with its underscores turned into spaces.
    const quint32 lCode = quint32(lEntry["hresult_code"].toDouble());
    QString lResult = lEntry["result"].toString().replace(QLatin1Char('_'), QLatin1Char(' '));
    if (lCode != 0)
      lResult += QStringLiteral(" 0x%1").arg(lCode, 8, 16, QLatin1Char('0'));
    FOut << QStringLiteral("%1  %2  %3  %4\n")
                .arg(QDateTime::fromString(lEntry["date"].toString(), Qt::ISODate)
                         .toLocalTime()
                         .toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                .arg(lEntry["operation"].toString(), -14)
                .arg(lResult, -32)
                .arg(lEntry["title"].toString());
  }
}

void TCliOutput::PrintSettings(const QJsonObject& aSettings) {
  const auto lOnOff = [&](const char* aKey) {
    return aSettings.value(QLatin1String(aKey)).toBool() ? QStringLiteral("on")
                                                         : QStringLiteral("off");
  };
  FOut << "automatic updates  " << aSettings.value("automatic_updates").toString() << '\n'
       << "drivers            " << lOnOff("drivers") << '\n'
       << "microsoft update   " << lOnOff("microsoft_update") << '\n';
}

// What the run came to in one line: its failure, or what the verb did.
QString TCliOutput::Summary(const TCliResult& aResult) const {
  // Errors take precedence: the summary then names each phase and failure, joined by "; ", and
  // gives no counts.
  if (!aResult.Errors.empty()) {
    QStringList lErrors;
    for (const TRunError& lError : aResult.Errors)
      lErrors << QStringLiteral("%1: %2").arg(lError.Phase, FailureText(lError.Failure));
    return QStringLiteral("failed: ") + lErrors.join(QStringLiteral("; "));
  }
  QString lSummary = VerbSummary(aResult);
  // The restart verbs and settings don't get the restart-required remark; the restart verbs
  // already speak of restarts in their own summary.
  const bool lAboutRestart = FOptions.Verb == TCliVerb::RebootStatus ||
                             FOptions.Verb == TCliVerb::Reboot ||
                             FOptions.Verb == TCliVerb::Settings;
  if (aResult.RebootRequired && !lAboutRestart)
    lSummary += QStringLiteral(", restart required");
  if (!aResult.Note.isEmpty())
    lSummary += QStringLiteral("; ") + aResult.Note;
  return lSummary;
}

// What the verb did, in its own words; a verb that only reads tells what it found.
QString TCliOutput::VerbSummary(const TCliResult& aResult) const {
  // Only the verbs that change updates have a past-tense word. E.g. install with 5 found, 3
  // changed and 1 failed gives "found 5, installed 3, failed 1", while search gives just "found
  // 5".
  static const std::map<TCliVerb, QString> sDone{{TCliVerb::Download, "downloaded"},
                                                 {TCliVerb::Install, "installed"},
                                                 {TCliVerb::Uninstall, "uninstalled"},
                                                 {TCliVerb::Hide, "hidden"},
                                                 {TCliVerb::Unhide, "unhidden"}};
  switch (FOptions.Verb) {
  case TCliVerb::History:
    return QStringLiteral("%1 entries").arg(aResult.FoundCount);
  case TCliVerb::Settings:
    return aResult.Changed ? QStringLiteral("settings changed")
                           : QStringLiteral("settings unchanged");
  case TCliVerb::RebootStatus:
  case TCliVerb::Reboot:
    if (aResult.Rebooted)
      return QStringLiteral("the machine restarted");
    return aResult.RebootRequired ? QStringLiteral("a restart is pending")
                                  : QStringLiteral("no restart is pending");
  default:
    break;
  }
  QString lSummary = QStringLiteral("found %1").arg(aResult.FoundCount);
  if (const auto lDone = sDone.find(FOptions.Verb); lDone != sDone.end())
    lSummary += QStringLiteral(", %1 %2, failed %3")
                    .arg(lDone->second)
                    .arg(aResult.ChangedCount)
                    .arg(aResult.FailedCount);
  return lSummary;
}

// Writes one compact JSON object per line, with times in UTC with milliseconds and the update null
// when the line has none. Each call writes the whole log, not only the lines added since a
// previous call.
bool TCliOutput::AppendLogFile(const QString& aPath) const {
  QFile lFile(aPath);
  if (!lFile.open(QIODevice::Append | QIODevice::Text))
    return false;
  for (const TLogLine& lLine : FLog.Lines()) {
    const QJsonObject lJson{{"time", lLine.Time.toUTC().toString(Qt::ISODateWithMs)},
                            {"text", lLine.Text},
                            {"update", lLine.UpdateId.isEmpty() ? QJsonValue() : lLine.UpdateId},
                            {"code", double(lLine.Code)}};
    lFile.write(QJsonDocument(lJson).toJson(QJsonDocument::Compact) + '\n');
  }
  return true;
}

int EndBeforeRun(const QString& aVerb, bool aJson, bool aCheck, int aExitCode,
                 const TRunError& aError) {
  // This goes straight to stdio and ignores Quiet. Under --json the message is still written, and
  // stdout also gets a minimal document whose start and finish are the same moment, with the one
  // error.
  std::fprintf(stderr, "corvalle-cli: %s\n", qPrintable(aError.Failure.Message));
  if (aJson) {
    const QDateTime lNow = QDateTime::currentDateTimeUtc();
    TCliResult lResult{.Verb = aVerb,
                       .Check = aCheck,
                       .Started = lNow,
                       .Finished = lNow,
                       .ExitCode = aExitCode,
                       .SourceKind = QStringLiteral("default")};
    lResult.Errors.push_back(aError);
    std::printf("%s", QJsonDocument(ResultToJson(lResult)).toJson().constData());
  }
  return aExitCode;
}
