/*
 * Turns a TCliResult into the schema_version 1 JSON document and chooses the process exit code.
 * ResultToJson builds each update through UpdateJson and FailureJson, collects the filtered
 * updates and run errors, then lays Extra over the standard keys. ExitCodeOf picks the code from a
 * TExitFacts. CliExit::IsFailure decides whether a code counts as failed, and the document's
 * failed field comes from it.
 */
#include "cli/cli_result.h"

#include "cli/failure_symbols.h"
#include "lang/project_info.h"

#include <QJsonArray>
#include <QSysInfo>

namespace {

QString IsoUtc(const QDateTime& aTime) {
  // An invalid time yields an empty string. Through OrNull that becomes null, as for released, but
  // started and finished take the empty string as it is.
  return aTime.isValid() ? aTime.toUTC().toString(Qt::ISODate) : QString();
}

QJsonObject UpdateJson(const TUpdateFacts& aFacts) {
  return {{"id", aFacts.Id},
          {"title", aFacts.Title},
          {"kb", QJsonArray::fromStringList(aFacts.Kbs)},
          {"categories", QJsonArray::fromStringList(aFacts.Categories)},
          {"severity", OrNull(aFacts.Severity)},
          {"released", OrNull(IsoUtc(aFacts.Released))},
          {"size", double(aFacts.Size)},
          {"browse_only", aFacts.BrowseOnly},
          {"downloaded", aFacts.Downloaded},
          {"installed", aFacts.Installed},
          {"hidden", aFacts.Hidden},
          {"reboot_required", aFacts.RebootRequired}};
}

QJsonObject FailureJson(const TFailure& aFailure, const char* aPrefix) {
  const QString lPrefix = QString::fromLatin1(aPrefix);
  // A failure without a code writes null for both hresult keys rather than zero. aPrefix keeps the
  // keys apart once merged into an update, e.g. failure_hresult.
  const bool lCoded = aFailure.HResult != 0;
  return {{lPrefix + "hresult_code", lCoded ? QJsonValue(double(aFailure.HResult)) : QJsonValue()},
          {lPrefix + "hresult", lCoded ? QJsonValue(HexCode(aFailure.HResult)) : QJsonValue()},
          {lPrefix + "symbol", OrNull(aFailure.Symbol)},
          {lPrefix + "msg", aFailure.Message}};
}

void Merge(QJsonObject& aInto, const QJsonObject& aFrom) {
  for (auto i = aFrom.begin(); i != aFrom.end(); ++i)
    aInto.insert(i.key(), i.value());
}

} // namespace

QString HexCode(quint32 aCode) {
  // The hex digits are uppercased but the prefix stays lowercase: 0x00ab12cd becomes "0x00AB12CD".
  return QStringLiteral("0x%1").arg(aCode, 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
}

QJsonValue OrNull(const QString& aText) {
  return aText.isEmpty() ? QJsonValue() : QJsonValue(aText);
}

QJsonObject RunErrorToJson(const TRunError& aError) {
  QJsonObject lJson{{"phase", aError.Phase}};
  Merge(lJson, FailureJson(aError.Failure, ""));
  // A run error uses the key "message", where a per-update failure uses failure_msg.
  lJson.insert("message", lJson.take("msg"));
  return lJson;
}

QJsonObject ResultToJson(const TCliResult& aResult) {
  QJsonObject lUpdates;
  for (const TUpdateReport& lReport : aResult.Updates) {
    QJsonObject lUpdate = UpdateJson(lReport.Facts);
    if (lReport.Failure)
      Merge(lUpdate, FailureJson(*lReport.Failure, "failure_"));
    // Updates and filtered updates are keyed by Id, so a later report with the same Id replaces
    // the earlier one.
    lUpdates.insert(lReport.Facts.Id, lUpdate);
  }
  QJsonObject lFiltered;
  for (const TFilteredReport& lReport : aResult.Filtered)
    lFiltered.insert(
        lReport.Facts.Id,
        QJsonObject{{"id", lReport.Facts.Id},
                    {"title", lReport.Facts.Title},
                    {"kb", QJsonArray::fromStringList(lReport.Facts.Kbs)},
                    {"filtered_reasons", QJsonArray::fromStringList(lReport.Reasons)}});
  QJsonArray lErrors;
  for (const TRunError& lError : aResult.Errors)
    lErrors.append(RunErrorToJson(lError));
  QJsonObject lDocument{
      {"schema_version", 1},
      {"tool_version", ProjectInfo::Version},
      {"host", QSysInfo::machineHostName()},
      {"verb", OrNull(aResult.Verb)},
      {"check_mode", aResult.Check},
      {"started", IsoUtc(aResult.Started)},
      {"finished", IsoUtc(aResult.Finished)},
      {"exit_code", aResult.ExitCode},
      {"failed", CliExit::IsFailure(aResult.ExitCode)},
      {"source", QJsonObject{{"kind", aResult.SourceKind},
                             {"service_id", OrNull(aResult.ServiceId)},
                             {"catalogue_path", OrNull(aResult.CataloguePath)},
                             {"catalogue_date", OrNull(IsoUtc(aResult.CatalogueDate))}}},
      {"changed", aResult.Changed},
      {"reboot_required", aResult.RebootRequired},
      {"rebooted", aResult.Rebooted},
      {"found_update_count", aResult.FoundCount},
      {"installed_update_count", aResult.InstalledCount},
      {"downloaded_update_count", aResult.DownloadedCount},
      {"uninstalled_update_count", aResult.UninstalledCount},
      {"failed_update_count", aResult.FailedCount},
      {"remaining_update_count", aResult.RemainingCount},
      {"updates", lUpdates},
      {"filtered_updates", lFiltered},
      {"errors", lErrors},
      {"note", OrNull(aResult.Note)}};
  // Extra is merged last, so a verb's own key replaces a standard key of the same name.
  Merge(lDocument, aResult.Extra);
  return lDocument;
}

bool CliExit::IsFailure(int aExitCode) {
  // Only these four codes are not failures; every other one, TaskTimedOut and DocumentsRefused
  // included, counts as failed.
  return aExitCode != Success && aExitCode != CheckFoundWork && aExitCode != RestartNeeded &&
         aExitCode != RestartedBeforeDone;
}

int ExitCodeOf(const TExitFacts& aFacts) {
  if (aFacts.Usage)
    return CliExit::Usage;
  if (aFacts.OperationFailure) {
    if (IsAccessDenied(*aFacts.OperationFailure))
      return CliExit::AccessDenied;
    if (IsInstallationRunning(*aFacts.OperationFailure))
      return CliExit::InstallationRunning;
    return CliExit::OperationFailed;
  }
  // Order decides when several facts hold. E.g. a --check run that found work and also had failed
  // updates exits 1, not 3, and a restart made with work left exits 1641 before 3010 is
  // considered.
  if (aFacts.Check && aFacts.WorkFound)
    return CliExit::CheckFoundWork;
  if (aFacts.FailedUpdates > 0)
    return CliExit::UpdatesFailed;
  if (aFacts.Rebooted && aFacts.WorkRemains)
    return CliExit::RestartedBeforeDone;
  return aFacts.RebootRequired ? CliExit::RestartNeeded : CliExit::Success;
}
