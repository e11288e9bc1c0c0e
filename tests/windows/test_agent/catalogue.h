#pragma once

// The machine the test agent starts from: a Windows 10 22H2 machine with six updates (the month's
// cumulative update and .NET update, a display driver, the malicious software removal tool, a
// Defender update already installed and Silverlight hidden), a short history of what the machine
// did with them, and the Windows Update service.

#include "fake_agent.h"

namespace testagent {

// Fills a new state.
void FillCatalogue(fake::TAgentState& aState);

} // namespace testagent
