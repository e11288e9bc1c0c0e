#include "cli/cli_output.h"

#include "texts/update_texts.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <map>

namespace {

bool Failed(int aExitCode) {
  return aExitCode != CliExit::Success && aExitCode != CliExit::CheckFoundWork &&
         aExitCode != CliExit::RestartNeeded;
}

QString LogLineText(const TLogLine& aLine) {
  return aLine.Time.toString(QStringLiteral("HH:mm:ss ")) + aLine.Text;
}

} // namespace

TCliOutput::TCliOutput(const TCliOptions& aOptions, const TEngineLog& aLog, int aTerminalWidth)
    : FOptions(aOptions), FLog(aLog), FTerminalWidth(aTerminalWidth), FOut(stdout), FErr(stderr) {}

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
    const int lRoom = FTerminalWidth - 1 - int(lHead.size() + 2 + lSize.size());
    QString lTitle = aCurrent->Title;
    if (lTitle.size() > lRoom)
      lTitle = lRoom > 3 ? lTitle.left(lRoom - 3) + QStringLiteral("...") : QString();
    lLine += QStringLiteral("  ") + lTitle + lSize;
  }
  FErr << "\r\033[K" << lLine.left(FTerminalWidth - 1);
  FErr.flush();
  FProgressShown = true;
}

void TCliOutput::ShowStep(const QString& aStep, const TUpdateFacts& aUpdate) {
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
  const bool lTell = !FOptions.Quiet || Failed(aResult.ExitCode);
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
  for (const TUpdateReport& lReport : aResult.Updates) {
    const TUpdateFacts& lFacts = lReport.Facts;
    const QString lKb = lFacts.Kbs.isEmpty() ? QStringLiteral("-") : "KB" + lFacts.Kbs.first();
    QString lState = lFacts.Hidden       ? QStringLiteral("hidden")
                     : lFacts.Installed  ? QStringLiteral("installed")
                     : lFacts.Downloaded ? QStringLiteral("downloaded")
                                         : QStringLiteral("-");
    if (lReport.Failure)
      lState = QStringLiteral("FAILED 0x%1").arg(lReport.Failure->HResult, 8, 16, QLatin1Char('0'));
    FOut << QStringLiteral("%1  %2  %3  %4\n")
                .arg(lKb, -10)
                .arg(FormatSize(lFacts.Size), 10)
                .arg(lState, -20)
                .arg(lFacts.Title);
  }
  // Updates an inclusion didn't take are counted; those it took but an exclusion or a licence
  // left out are named, since the user may not expect that.
  static const QStringList sInclusions{"kb", "title", "category"};
  int lNotIncluded = 0;
  for (const TFilteredReport& lReport : aResult.Filtered) {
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
  // What the verb did, in its own word; a verb that only reads tells what it found.
  static const std::map<TCliVerb, QString> sDone{{TCliVerb::Download, "downloaded"},
                                                 {TCliVerb::Install, "installed"},
                                                 {TCliVerb::Uninstall, "uninstalled"},
                                                 {TCliVerb::Hide, "hidden"},
                                                 {TCliVerb::Unhide, "unhidden"}};
  QString lSummary = QStringLiteral("found %1").arg(aResult.FoundCount);
  if (const auto lDone = sDone.find(FOptions.Verb); lDone != sDone.end())
    lSummary += QStringLiteral(", %1 %2, failed %3")
                    .arg(lDone->second)
                    .arg(aResult.ChangedCount)
                    .arg(aResult.FailedCount);
  if (aResult.RebootRequired)
    lSummary += QStringLiteral(", restart required");
  if (!aResult.Note.isEmpty())
    lSummary += QStringLiteral("; ") + aResult.Note;
  FOut << lSummary << '\n';
}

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
