/*
 * Builds the fleet report page as one HTML string from a TFleetSummary: FleetReportHtml puts the
 * header, seven section builders and the footer around the inlined ReportPageStyle and
 * ReportPageScript. Each section goes through Section, which ties its h2 to the section by a
 * "<key>-heading" id. The tables go through SortableTable, whose headings the inlined script sorts
 * by each cell's data-sort value or its text. Host names, reasons, failure symbols and messages,
 * and file names in the tables pass through Escaped or TextCell before they join the markup. The
 * states and definitions loops walk THostState from 0 up to HostStateCount, so they show the
 * states in enum order.
 */
#include "cli/report_html.h"

#include "cli/cli_result.h"
#include "cli/report_chart.h"
#include "cli/report_html_table.h"
#include "cli/report_page_assets.h"
#include "lang/project_info.h"

#include <QFileInfo>

namespace {

// The failing updates the chart shows; the table below it lists them all.
constexpr size_t ChartedUpdates = 10;
// One key serves as the bar label, the CSS class suffix (state-unreadable, which the page style
// colours) and the count cell id (count-unreadable), so the chart bar, badge and table row for
// refused files match.
const QString UnreadableKey = QStringLiteral("unreadable");

// Qt's toHtmlEscaped turns <, >, & and the double quote into entities, so the result can sit both
// in element content and in double-quoted attributes.
QString Escaped(const QString& aText) {
  return aText.toHtmlEscaped();
}

// A section of the page named by its heading.
QString Section(const QString& aKey, const QString& aHeading, const QString& aBody) {
  // The key goes in through arg unescaped, and callers pass only literals. For example, key
  // "states" gives aria-labelledby="states-heading" on the section and id="states-heading" on the
  // h2, which names the section by its heading.
  return QStringLiteral("<section aria-labelledby=\"%1-heading\">\n<h2 id=\"%1-heading\">")
             .arg(aKey) +
         Escaped(aHeading) + QStringLiteral("</h2>\n") + aBody + QStringLiteral("</section>\n");
}

// The key becomes the class state-<key>, which the page style's state rules match to set the
// badge's background and, on chart bars, their fill; the visible text is the separate aText.
QString StateBadge(const QString& aKey, const QString& aText) {
  return QStringLiteral("<span class=\"state state-") + Escaped(aKey) + QStringLiteral("\">") +
         Escaped(aText) + QStringLiteral("</span>");
}

// No lines give an empty string, so a cell with nothing to list gets no empty <ul>. Each line is
// escaped and becomes its own list item.
QString ListHtml(const QStringList& aLines) {
  if (aLines.isEmpty())
    return QString();
  QString lHtml = QStringLiteral("<ul class=\"reasons\">");
  for (const QString& lLine : aLines)
    lHtml += QStringLiteral("<li>") + Escaped(lLine) + QStringLiteral("</li>");
  return lHtml + QStringLiteral("</ul>");
}

// ToolVersions is walked as pairs of version and document count: a version seen in 5 documents
// reads "<version> (5)", and no versions at all read "-". The host-count and document-count spans
// carry ids so those numbers can be looked up on the page.
QString Overview(const TFleetSummary& aSummary) {
  QStringList lVersions;
  for (const auto& [lVersion, lCount] : aSummary.ToolVersions)
    lVersions << lVersion + QStringLiteral(" (%1)").arg(lCount);
  return QStringLiteral("<p class=\"overview\"><span id=\"host-count\">%1</span> hosts from "
                        "<span id=\"document-count\">%2</span> result documents, runs from %3 to "
                        "%4. corvalle-cli versions: ")
             .arg(QString::number(aSummary.Hosts.size()), QString::number(aSummary.DocumentCount),
                  TimeText(aSummary.FirstStarted), TimeText(aSummary.LastFinished)) +
         Escaped(lVersions.isEmpty() ? QStringLiteral("-") : lVersions.join(", ")) +
         QStringLiteral(".</p>\n");
}

// The chart of the hosts by state, beside the same numbers as a table.
QString StatesSection(const TFleetSummary& aSummary) {
  // Bars and keys are built in step, one per THostState in enum order and then one for unreadable
  // files, so lKeys[i] always names lBars[i]; the table rows below rely on that index pairing.
  std::vector<TChartBar> lBars;
  QStringList lKeys;
  for (int lState = 0; lState < HostStateCount; ++lState) {
    const THostState lHostState = THostState(lState);
    lKeys << HostStateKey(lHostState);
    lBars.push_back({HostStateText(lHostState), aSummary.CountOf(lHostState),
                     QStringLiteral("state-") + lKeys.back()});
  }
  // Unreadable files join the chart as a bar of their own although they are no hosts; their value
  // is the size of aSummary.Unreadable.
  lKeys << UnreadableKey;
  lBars.push_back(
      {UnreadableKey, int(aSummary.Unreadable.size()), QStringLiteral("state-") + UnreadableKey});
  // The same label and value pairs make the chart's text description, for example "<label>: 12,
  // <label>: 3". Each row's count cell gets the id count-<key> for lookup.
  QStringList lDescription;
  QString lRows;
  for (size_t i = 0; i < lBars.size(); ++i) {
    lDescription << QStringLiteral("%1: %2").arg(lBars[i].Label).arg(lBars[i].Value);
    lRows += QStringLiteral("<tr><th scope=\"row\">%1</th><td class=\"number\" id=\"count-%2\">%3"
                            "</td></tr>\n")
                 .arg(StateBadge(lKeys[qsizetype(i)], lBars[i].Label), lKeys[qsizetype(i)],
                      QString::number(lBars[i].Value));
  }
  // Chart and table share one .charts grid, which the style places side by side when each can have
  // at least 420px.
  return Section(
      QStringLiteral("states"), QStringLiteral("Hosts by state"),
      QStringLiteral("<div class=\"charts\">\n<figure>\n") +
          BarChartSvg(QStringLiteral("states-chart"), QStringLiteral("Hosts by state"),
                      lDescription.join(QStringLiteral(", ")), lBars) +
          QStringLiteral("</figure>\n<table class=\"states\"><caption>Hosts and unreadable files "
                         "by state</caption>\n<thead><tr><th scope=\"col\">State</th>"
                         "<th scope=\"col\" class=\"number\">Hosts</th></tr></thead>\n<tbody>\n") +
          lRows + QStringLiteral("</tbody></table>\n</div>\n"));
}

// The loop stops at the first update with no failed host, or once ChartedUpdates bars exist. So at
// most ten updates are charted, all taken from the front of the summary's order before any update
// that failed nowhere. The updates table further down still lists every update.
QString FailingUpdatesSection(const TFleetSummary& aSummary) {
  std::vector<TChartBar> lBars;
  QStringList lDescription;
  for (const TUpdateSummary& lUpdate : aSummary.Updates) {
    if (lUpdate.FailedOn.isEmpty() || lBars.size() == ChartedUpdates)
      break;
    lBars.push_back({lUpdate.Title, int(lUpdate.FailedOn.size()), QStringLiteral("failure-bar")});
    lDescription << QStringLiteral("%1 failed on %2 hosts")
                        .arg(lUpdate.Title, QString::number(lUpdate.FailedOn.size()));
  }
  // With no bars the section is still written, saying that no update failed, rather than showing
  // an empty chart.
  const QString lBody =
      lBars.empty() ? QStringLiteral("<p>No update failed.</p>\n")
                    : QStringLiteral("<figure>\n") +
                          BarChartSvg(QStringLiteral("failing-chart"),
                                      QStringLiteral("The updates that fail most, by hosts"),
                                      lDescription.join(QStringLiteral("; ")), lBars) +
                          QStringLiteral("</figure>\n");
  return Section(QStringLiteral("failing"), QStringLiteral("The updates that fail most"), lBody);
}

// Each row has nine cells in the order of the nine column headings below, so the two lists change
// together. The state cell sorts by the enum's integer in data-sort, so the script orders states
// by rank instead of by label. The finished cell sorts by the ISO time, whose text order follows
// time order. Only the file's name is shown, not its folder.
QString HostsSection(const TFleetSummary& aSummary) {
  std::vector<std::vector<THtmlCell>> lRows;
  for (const THostSummary& lHost : aSummary.Hosts)
    lRows.push_back({TextCell(lHost.Host),
                     {StateBadge(HostStateKey(lHost.State), HostStateText(lHost.State)),
                      QString::number(int(lHost.State))},
                     NumberCell(lHost.ExitCode),
                     NumberCell(lHost.Installed),
                     NumberCell(lHost.Failed),
                     NumberCell(lHost.Remaining),
                     {QStringLiteral("<span class=\"time\">") + Escaped(TimeText(lHost.Finished)) +
                          QStringLiteral("</span>"),
                      lHost.Finished.toString(Qt::ISODate)},
                     {ListHtml(lHost.Reasons)},
                     TextCell(QFileInfo(lHost.File).fileName())});
  return Section(
      QStringLiteral("hosts"), QStringLiteral("Hosts"),
      SortableTable(QStringLiteral("Each host's latest installation run, the worst state "
                                   "first; click a heading to sort"),
                    {{QStringLiteral("Host")},
                     {QStringLiteral("State")},
                     {QStringLiteral("Exit code"), true},
                     {QStringLiteral("Installed"), true},
                     {QStringLiteral("Failed"), true},
                     {QStringLiteral("After a restart"), true},
                     {QStringLiteral("Finished")},
                     {QStringLiteral("Why")},
                     {QStringLiteral("File")}},
                    lRows));
}

// A failure without a code shows "-"; otherwise HexCode gives the code's text.
QString CodeText(const TFailureCount& aFailure) {
  return aFailure.Code ? HexCode(*aFailure.Code) : QStringLiteral("-");
}

// When there are no failures, nothing is written, heading included; otherwise the rows keep the
// summary's order.
QString FailuresSection(const TFleetSummary& aSummary) {
  if (aSummary.Failures.empty())
    return QString();
  std::vector<std::vector<THtmlCell>> lRows;
  for (const TFailureCount& lFailure : aSummary.Failures)
    lRows.push_back({NumberCell(lFailure.Count),
                     NumberCell(int(lFailure.Hosts.size())),
                     {QStringLiteral("<span class=\"code\">") + Escaped(CodeText(lFailure)) +
                      QStringLiteral("</span>")},
                     TextCell(lFailure.Symbol),
                     TextCell(lFailure.Message),
                     {ListHtml(lFailure.Updates)}});
  return Section(
      QStringLiteral("failures"), QStringLiteral("Failures"),
      SortableTable(QStringLiteral("The failures of updates and of runs by code, the most "
                                   "common first"),
                    {{QStringLiteral("Times"), true},
                     {QStringLiteral("Hosts"), true},
                     {QStringLiteral("Code")},
                     {QStringLiteral("Symbol")},
                     {QStringLiteral("Message")},
                     {QStringLiteral("Updates")}},
                    lRows));
}

// Each of an update's failures becomes one list line prefixed with its count; a failure seen 3
// times reads "3x " followed by FailureLine's text.
QString UpdateFailures(const TUpdateSummary& aUpdate) {
  QStringList lLines;
  for (const TFailureCount& lFailure : aUpdate.Failures)
    lLines << QStringLiteral("%1x ").arg(lFailure.Count) + FailureLine(lFailure);
  return ListHtml(lLines);
}

// Each count cell gets an id built from the update's Id, such as update-<Id>-failed for the failed
// count, and CellHtml escapes it. Unlike the failures and unreadable sections, this one is written
// even with no updates, as an empty table.
QString UpdatesSection(const TFleetSummary& aSummary) {
  std::vector<std::vector<THtmlCell>> lRows;
  for (const TUpdateSummary& lUpdate : aSummary.Updates) {
    const QString lId = QStringLiteral("update-") + lUpdate.Id;
    lRows.push_back({TextCell(lUpdate.Title),
                     TextCell(lUpdate.Kbs.join(QStringLiteral(", "))),
                     NumberCell(int(lUpdate.InstalledOn.size()), lId + "-installed"),
                     NumberCell(int(lUpdate.FailedOn.size()), lId + "-failed"),
                     NumberCell(int(lUpdate.NeededOn.size()), lId + "-needed"),
                     NumberCell(int(lUpdate.RuledOutOn.size()), lId + "-ruled-out"),
                     {UpdateFailures(lUpdate)}});
  }
  return Section(QStringLiteral("updates"), QStringLiteral("Updates across the fleet"),
                 SortableTable(QStringLiteral("Hosts by what each update is there, the most failed "
                                              "first"),
                               {{QStringLiteral("Update")},
                                {QStringLiteral("KB")},
                                {QStringLiteral("Installed"), true},
                                {QStringLiteral("Failed"), true},
                                {QStringLiteral("Still needed"), true},
                                {QStringLiteral("Left out by a rule"), true},
                                {QStringLiteral("Failures")}},
                               lRows));
}

// Written only when some file was refused. It shows the refused file's whole path, where the hosts
// table shows only the file name.
QString UnreadableSection(const TFleetSummary& aSummary) {
  if (aSummary.Unreadable.empty())
    return QString();
  std::vector<std::vector<THtmlCell>> lRows;
  for (const TRefusedDocument& lRefused : aSummary.Unreadable)
    lRows.push_back({TextCell(lRefused.File), TextCell(lRefused.Reason)});
  return Section(QStringLiteral("unreadable"), QStringLiteral("Unreadable files"),
                 SortableTable(QStringLiteral("Files the report could not use"),
                               {{QStringLiteral("File")}, {QStringLiteral("Why")}}, lRows));
}

// Gives each state's text and definition in enum order, then appends a fixed entry for unreadable
// files, which have no THostState of their own.
QString DefinitionsSection() {
  QString lHtml = QStringLiteral("<p>A host's state comes from its latest installation run "
                                 "(corvalle-cli install, not --check) among the documents.</p>\n"
                                 "<dl class=\"states\">\n");
  for (int lState = 0; lState < HostStateCount; ++lState)
    lHtml += QStringLiteral("<dt>") + Escaped(HostStateText(THostState(lState))) +
             QStringLiteral("</dt><dd>") + Escaped(HostStateDefinition(THostState(lState))) +
             QStringLiteral("</dd>\n");
  return Section(QStringLiteral("states-meaning"), QStringLiteral("What the states mean"),
                 lHtml + QStringLiteral("<dt>unreadable</dt><dd>A file that is no result document "
                                        "of schema_version 1, or can't be read.</dd>\n</dl>\n"));
}

} // namespace

// Sections come in a fixed order; FailuresSection and UnreadableSection may add nothing. The
// footer shows this program's own version and aWritten, apart from the versions that wrote the
// documents in the overview.
QString FleetReportHtml(const TFleetSummary& aSummary, const QDateTime& aWritten) {
  const QString lTitle =
      QStringLiteral("Fleet report: %1 hosts, %2")
          .arg(QString::number(aSummary.Hosts.size()), TimeText(aSummary.LastFinished));
  return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                        "<title>") +
         Escaped(lTitle) + QStringLiteral("</title>\n<style>") +
         QString::fromUtf8(ReportPageStyle) +
         QStringLiteral("</style>\n</head>\n<body>\n<header>\n<h1>Fleet report</h1>\n") +
         Overview(aSummary) + QStringLiteral("</header>\n<main>\n") + StatesSection(aSummary) +
         FailingUpdatesSection(aSummary) + HostsSection(aSummary) + FailuresSection(aSummary) +
         UpdatesSection(aSummary) + UnreadableSection(aSummary) + DefinitionsSection() +
         QStringLiteral("</main>\n<footer>Written by corvalle-cli %1 on %2.</footer>\n<script>")
             .arg(Escaped(ProjectInfo::Version), TimeText(aWritten)) +
         QString::fromUtf8(ReportPageScript) + QStringLiteral("</script>\n</body>\n</html>\n");
}
