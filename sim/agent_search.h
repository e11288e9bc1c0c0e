/*
 * Declares the factory that gives a session its update searcher.
 */
#pragma once

#include "agent_session.h"

namespace sim {

std::shared_ptr<IUpdateSearcher3> MakeSearcher(std::shared_ptr<TSessionContext> aContext);

} // namespace sim
