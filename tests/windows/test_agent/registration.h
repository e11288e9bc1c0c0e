#pragma once

// The test agent's registration over the agent's class ids, in a Wine prefix only: on Windows
// itself it would take the machine's update agent away, so there it refuses (ERROR_NOT_SUPPORTED).

#include <windows.h>

#include <vector>

namespace testagent {

// HKEY_CLASSES_ROOT\CLSID\{class}\InprocServer32 of each class: this library's full path, and
// ThreadingModel Both (the program's window thread is a single-threaded apartment, the agent's
// jobs call back from threads of their own).
HRESULT RegisterClasses(const std::vector<CLSID>& aClasses);
// Removes the registrations that name this library and gives the classes back to the system's
// agent library (wuapi.dll), as it registers them itself.
HRESULT UnregisterClasses(const std::vector<CLSID>& aClasses);

} // namespace testagent
