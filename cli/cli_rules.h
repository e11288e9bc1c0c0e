#pragma once

#include "cli/cli_options.h"

// The rules verb: lists the rules of the rules file, or adds, removes, enables or disables one,
// without a machine. Answers the exit code: 2 for a rule or name that can't be used, 4 when the
// rules file can't be read or written (it is left as it is).
int RunRulesVerb(const TCliOptions& aOptions);
