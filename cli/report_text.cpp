/*
 * Writes the fleet report as plain text for a terminal, section by section. It gives an overview
 * with a count per state, then the hosts that need attention, the failures, the updates and the
 * unreadable files. Each section after the overview is left out when it has nothing to show. Texts
 * taken from the documents pass through Plain, so a control character can't break a line or drive
 * the terminal.
 */
#include "cli/report_text.h"

namespace {

// A text of the documents as one line of plain text: a control character (a line break, a
// terminal's escape sequence) is shown as a replacement character, never sent to the terminal.
QString Plain(QString aText) {
  // QChar::Other_Control covers characters such as newline, tab and escape. Each is replaced one
  // for one by U+FFFD, so the text keeps its length.
  for (QChar& lCharacter : aText)
    if (lCharacter.category() == QChar::Other_Control)
      lCharacter = QChar::ReplacementCharacter;
  return aText;
}

QString Overview(const TFleetSummary& aSummary) {
  QStringList lVersions;
  for (const auto& [lVersion, lCount] : aSummary.ToolVersions)
    lVersions << Plain(lVersion) + QStringLiteral(" (%1)").arg(lCount);
  QString lText = QStringLiteral("%1 hosts from %2 result documents, runs from %3 to %4\n")
                      .arg(aSummary.Hosts.size())
                      .arg(aSummary.DocumentCount)
                      .arg(TimeText(aSummary.FirstStarted), TimeText(aSummary.LastFinished));
  lText += QStringLiteral("corvalle-cli versions: %1\n\n")
               .arg(lVersions.isEmpty() ? QStringLiteral("-") : lVersions.join(", "));
  // A negative field width pads on the right, so labels are left-aligned in 17 columns and counts
  // right-aligned in 4, giving lines like "  <label>:           12".
  for (int lState = 0; lState < HostStateCount; ++lState)
    lText += QStringLiteral("  %1 %2\n")
                 .arg(HostStateText(THostState(lState)) + ':', -17)
                 .arg(aSummary.CountOf(THostState(lState)), 4);
  lText += QStringLiteral("  %1 %2\n").arg("unreadable:", -17).arg(aSummary.Unreadable.size(), 4);
  return lText;
}

// The hosts that aren't done, with why.
QString HostsNeedingAttention(const TFleetSummary& aSummary) {
  QString lText;
  for (const THostSummary& lHost : aSummary.Hosts) {
    // Hosts that are done or have nothing to do are skipped; a host in any other state is listed
    // with its exit code and every reason on its own line.
    if (lHost.State == hsDone || lHost.State == hsNothingToDo)
      continue;
    // Host names are padded to 20 columns; leftJustified without truncation leaves a longer name
    // whole, which pushes the rest of the line over.
    lText += QStringLiteral("  %1  %2 (exit %3)\n")
                 .arg(Plain(lHost.Host).leftJustified(20), HostStateText(lHost.State),
                      QString::number(lHost.ExitCode));
    for (const QString& lReason : lHost.Reasons)
      lText += QStringLiteral("      %1\n").arg(Plain(lReason));
  }
  // The heading is added only when at least one host was listed.
  return lText.isEmpty() ? lText : QStringLiteral("\nHosts that need attention:\n") + lText;
}

QString Failures(const TFleetSummary& aSummary) {
  QString lText;
  for (const TFailureCount& lFailure : aSummary.Failures)
    lText += QStringLiteral("  %1x on %2 hosts  %3\n")
                 .arg(lFailure.Count, 4)
                 .arg(lFailure.Hosts.size(), 3)
                 .arg(Plain(FailureLine(lFailure)));
  return lText.isEmpty() ? lText : QStringLiteral("\nFailures, the most common first:\n") + lText;
}

QString Updates(const TFleetSummary& aSummary) {
  if (aSummary.Updates.empty())
    return QString();
  // The heading names the four count columns in the order the lines print them.
  QString lText = QStringLiteral("\nUpdates (hosts that installed / failed / still need / "
                                 "left out by a rule):\n");
  for (const TUpdateSummary& lUpdate : aSummary.Updates)
    lText += QStringLiteral("  %1 %2 %3 %4  %5\n")
                 .arg(lUpdate.InstalledOn.size(), 4)
                 .arg(lUpdate.FailedOn.size(), 4)
                 .arg(lUpdate.NeededOn.size(), 4)
                 .arg(lUpdate.RuledOutOn.size(), 4)
                 .arg(Plain(lUpdate.Title));
  return lText;
}

QString Unreadable(const TFleetSummary& aSummary) {
  QString lText;
  for (const TRefusedDocument& lRefused : aSummary.Unreadable)
    lText += QStringLiteral("  %1: %2\n").arg(Plain(lRefused.File), Plain(lRefused.Reason));
  return lText.isEmpty() ? lText : QStringLiteral("\nUnreadable files:\n") + lText;
}

} // namespace

// Each section after Overview starts with its own blank line or returns an empty string, so
// joining them leaves no empty headings.
QString FleetReportText(const TFleetSummary& aSummary) {
  return Overview(aSummary) + HostsNeedingAttention(aSummary) + Failures(aSummary) +
         Updates(aSummary) + Unreadable(aSummary);
}
