#pragma once

#include "cli/cli_selection.h"
#include "wua/WUApiLib_TLB.h"

#include <memory>

// What the command line reads of an agent's update; the agent's reads may throw.
TUpdateFacts FactsOf(const std::shared_ptr<IUpdate>& aUpdate);
