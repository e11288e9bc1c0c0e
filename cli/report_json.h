#pragma once

#include "cli/fleet_summary.h"

#include <QJsonObject>

// The fleet report as a document of its own (docs/cli-report.schema.json), the lists in the
// summary's order.
QJsonObject FleetReportJson(const TFleetSummary& aSummary);
