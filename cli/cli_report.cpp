// The report verb, on the result files alone: no machine is opened, and nothing needs an
// administrator's rights.

#include "cli/cli_report.h"

#include "cli/cli_result.h"
#include "cli/report_html.h"
#include "cli/report_json.h"
#include "cli/report_text.h"

#include <QJsonDocument>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Writes the page whole or not at all; answers why it couldn't, empty when it could.
QString WritePage(const QString& aPath, const QString& aHtml) {
  QSaveFile lFile(aPath);
  if (!lFile.open(QIODevice::WriteOnly) || lFile.write(aHtml.toUtf8()) < 0 || !lFile.commit())
    return lFile.errorString();
  return QString();
}

} // namespace

int RunReportVerb(const TCliOptions& aOptions) {
  QTextStream lErr(stderr);
  const TReadDocuments lRead = ReadResultDocuments(aOptions.ReportInputs);
  for (const TRefusedDocument& lRefused : lRead.Refused)
    lErr << "corvalle-cli: report: " << lRefused.File << ": " << lRefused.Reason << '\n';
  const TFleetSummary lSummary = SummarizeFleet(lRead);
  int lExitCode = lRead.Refused.empty() ? CliExit::Success : CliExit::DocumentsRefused;
  if (lRead.Documents.empty()) {
    lErr << "corvalle-cli: report: no result document could be read\n";
    lExitCode = CliExit::OperationFailed;
  }
  if (!aOptions.HtmlFile.isEmpty()) {
    const QString lProblem =
        WritePage(aOptions.HtmlFile, FleetReportHtml(lSummary, QDateTime::currentDateTimeUtc()));
    if (!lProblem.isEmpty()) {
      lErr << "corvalle-cli: report: " << aOptions.HtmlFile << " can't be written: " << lProblem
           << '\n';
      lExitCode = CliExit::OperationFailed;
    }
  }
  QTextStream lOut(stdout);
  if (aOptions.Json)
    lOut << QJsonDocument(FleetReportJson(lSummary)).toJson(QJsonDocument::Indented);
  else
    lOut << FleetReportText(lSummary);
  return lExitCode;
}
