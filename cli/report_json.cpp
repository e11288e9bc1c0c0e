/*
 * Turns a TFleetSummary into the JSON report. FleetReportJson builds the top-level object from
 * host, update and failure objects made by the helpers, keeping the summary's list orders. A
 * missing value, such as an invalid time or a failure without a code, is written as JSON null
 * instead of dropping the key, so each kind of object has the same keys whatever the data.
 */
#include "cli/report_json.h"

#include "cli/cli_result.h"
#include "lang/project_info.h"

#include <QJsonArray>

namespace {

// Times are written in UTC as ISO 8601: 02:00 at UTC+2 is written as 00:00:00 with a Z suffix. An
// invalid time gives null.
QJsonValue TimeOrNull(const QDateTime& aTime) {
  return aTime.isValid() ? QJsonValue(aTime.toUTC().toString(Qt::ISODate)) : QJsonValue();
}

// The code is written twice: as a number (a double, as JSON numbers are) and as HexCode's text.
// Both are null when there is no code.
QJsonObject FailureJson(const TFailureCount& aFailure) {
  return {{"hresult_code", aFailure.Code ? QJsonValue(double(*aFailure.Code)) : QJsonValue()},
          {"hresult", aFailure.Code ? QJsonValue(HexCode(*aFailure.Code)) : QJsonValue()},
          {"symbol", OrNull(aFailure.Symbol)},
          {"message", aFailure.Message},
          {"count", aFailure.Count},
          {"hosts", QJsonArray::fromStringList(aFailure.Hosts)}};
}

// With aWithUpdates set, each failure also lists the updates it struck. The top-level list passes
// true and UpdateJson passes false.
QJsonArray FailuresJson(const std::vector<TFailureCount>& aFailures, bool aWithUpdates) {
  QJsonArray lFailures;
  for (const TFailureCount& lFailure : aFailures) {
    QJsonObject lJson = FailureJson(lFailure);
    if (aWithUpdates)
      lJson.insert("updates", QJsonArray::fromStringList(lFailure.Updates));
    lFailures.append(lJson);
  }
  return lFailures;
}

// The state is written as HostStateKey's key, not as the enum's integer.
QJsonObject HostJson(const THostSummary& aHost) {
  return {{"host", aHost.Host},
          {"state", HostStateKey(aHost.State)},
          {"file", aHost.File},
          {"finished", TimeOrNull(aHost.Finished)},
          {"exit_code", aHost.ExitCode},
          {"installed_update_count", aHost.Installed},
          {"failed_update_count", aHost.Failed},
          {"remaining_update_count", aHost.Remaining},
          {"reasons", QJsonArray::fromStringList(aHost.Reasons)}};
}

// Each count is the size of the host list written beside it under "hosts", so failed_count always
// equals the length of hosts.failed.
QJsonObject UpdateJson(const TUpdateSummary& aUpdate) {
  return {{"id", aUpdate.Id},
          {"title", aUpdate.Title},
          {"kb", QJsonArray::fromStringList(aUpdate.Kbs)},
          {"installed_count", int(aUpdate.InstalledOn.size())},
          {"failed_count", int(aUpdate.FailedOn.size())},
          {"needed_count", int(aUpdate.NeededOn.size())},
          {"ruled_out_count", int(aUpdate.RuledOutOn.size())},
          {"hosts", QJsonObject{{"installed", QJsonArray::fromStringList(aUpdate.InstalledOn)},
                                {"failed", QJsonArray::fromStringList(aUpdate.FailedOn)},
                                {"needed", QJsonArray::fromStringList(aUpdate.NeededOn)},
                                {"ruled_out", QJsonArray::fromStringList(aUpdate.RuledOutOn)}}},
          {"failures", FailuresJson(aUpdate.Failures, false)}};
}

} // namespace

// state_counts has one key per THostState plus unreadable, zero counts included. QJsonObject keeps
// its keys in sorted order, so inserting unreadable first doesn't put it first.
QJsonObject FleetReportJson(const TFleetSummary& aSummary) {
  QJsonObject lStates{{"unreadable", int(aSummary.Unreadable.size())}};
  for (int lState = 0; lState < HostStateCount; ++lState)
    lStates.insert(HostStateKey(THostState(lState)), aSummary.CountOf(THostState(lState)));
  QJsonArray lVersions;
  for (const auto& [lVersion, lCount] : aSummary.ToolVersions)
    lVersions.append(QJsonObject{{"version", lVersion}, {"document_count", lCount}});
  QJsonArray lHosts;
  for (const THostSummary& lHost : aSummary.Hosts)
    lHosts.append(HostJson(lHost));
  QJsonArray lUpdates;
  for (const TUpdateSummary& lUpdate : aSummary.Updates)
    lUpdates.append(UpdateJson(lUpdate));
  QJsonArray lUnreadable;
  for (const TRefusedDocument& lRefused : aSummary.Unreadable)
    lUnreadable.append(QJsonObject{{"file", lRefused.File}, {"reason", lRefused.Reason}});
  // report_schema_version describes this output's layout and is separate from the schema_version 1
  // of the result documents read in. tool_version is this program's own version; tool_versions
  // lists the versions that wrote the documents.
  return {{"report_schema_version", 1},
          {"tool_version", ProjectInfo::Version},
          {"document_count", aSummary.DocumentCount},
          {"other_run_count", aSummary.OtherRunCount},
          {"first_started", TimeOrNull(aSummary.FirstStarted)},
          {"last_finished", TimeOrNull(aSummary.LastFinished)},
          {"tool_versions", lVersions},
          {"host_count", int(aSummary.Hosts.size())},
          {"state_counts", lStates},
          {"hosts", lHosts},
          {"updates", lUpdates},
          {"failures", FailuresJson(aSummary.Failures, true)},
          {"unreadable", lUnreadable}};
}
