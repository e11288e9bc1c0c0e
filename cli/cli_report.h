#pragma once

#include "cli/cli_options.h"

// The report verb: reads the result documents of a fleet's runs and writes their summary (text
// or, with --json, JSON on stdout; with --html, a page too), without a machine. Answers the exit
// code: 0 every document read, 3 some refused (each with a line on stderr; the summary counts
// them as unreadable), 4 none read or the page can't be written.
int RunReportVerb(const TCliOptions& aOptions);
