#pragma once

// The test agent's state file, named by the environment variable CORVALLE_TEST_AGENT_STATE: what
// of the agent's state outlives a program (the updates' flags, the history, a restart needed),
// so that programs run one after another see what those before them did. UTF-8 text, a record a
// line, its fields separated by tabs:
//
//   reboot-required  0|1
//   update           <update id>  <installed 0|1>  <hidden 0|1>     (each update of the catalogue)
//   history          <date>  <operation>  <result code>  <HRESULT>  <update id>  <client id>
//                                                                   (the history, newest first)
//
// Dates are UTC as 2024-11-20T09:14:00Z; operations (1 installation, 2 removal) and result codes
// (2 succeeded, 4 failed, ...) are the agent's numbers; HRESULTs are 0x and eight hex digits. A
// history entry's update is one of the catalogue, whose title and categories it shows.

#include "fake_agent.h"

namespace testagent {

// Reads the file into a state that holds the catalogue; a missing file leaves it as it is.
// Throws ESetup when the file can't be read or doesn't fit the catalogue.
void LoadState(fake::TAgentState& aState, const std::wstring& aPath);
// Writes the file anew, through a new file that then replaces it, so that a program never reads
// half of it. Answers false when it can't.
bool SaveState(const fake::TAgentState& aState, const std::wstring& aPath);

} // namespace testagent
