#pragma once

#include "cli/fleet_summary.h"

// The fleet report for a person on a terminal: the hosts by state, those that need attention
// with why, the failures and the updates across the fleet.
QString FleetReportText(const TFleetSummary& aSummary);
