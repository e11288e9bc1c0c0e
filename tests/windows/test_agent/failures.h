#pragma once

// The failures the environment variable CORVALLE_TEST_AGENT_FAIL asks of the test agent: pairs
// operation=HRESULT separated by commas, the operations search, download, install and uninstall,
// each HRESULT in hexadecimal after 0x. For example
//
//   search=0x8024402C                     every search fails with WU_E_PT_WINHTTP_NAME_NOT_RESOLVED
//   install=0x80240022,download=0x80240022  each update of an installation or a download fails
//                                           with WU_E_ALL_UPDATES_FAILED
//
// A search fails as a whole; a download, installation or removal fails for each of its updates,
// and as a whole with the same HRESULT. Empty, nothing fails.

#include "fake_agent.h"

namespace testagent {

// Throws ESetup (E_INVALIDARG) for a text it can't read.
std::map<fake::TOperation, HRESULT> ParseFailures(const std::wstring& aText);

} // namespace testagent
