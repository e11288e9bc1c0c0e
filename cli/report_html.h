#pragma once

#include "cli/fleet_summary.h"

// The fleet report as one self-contained HTML page: its style, charts (inline SVG) and script
// are in the page, which asks no server for anything, opens offline and prints. Every text of
// the documents is escaped, shown as text and never as markup.
QString FleetReportHtml(const TFleetSummary& aSummary, const QDateTime& aWritten);
