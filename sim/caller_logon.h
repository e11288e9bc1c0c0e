#pragma once

#include <QString>

namespace sim {

// How the process that opens the machine logged on, which is what the agent asks before it
// lets a caller download or install: at the machine's console or desktop, over the network
// (a remote shell: WinRM, SSH), or as the system account (a service, a scheduled task).
enum class TLogon { Interactive, Remote, System };

// The variable by which a process declares its logon to the simulated machine: "interactive"
// (also when it is unset), "remote" or "system".
inline constexpr const char* LogonVariable = "CORVALLE_LOGON";

// This process's logon; throws EMachineError for a value the variable can't have.
TLogon CallerLogon();
QString LogonName(TLogon aLogon);

} // namespace sim
