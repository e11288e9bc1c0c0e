#pragma once

#include "cli/cli_result.h"

#include <QString>
#include <map>

// The name Windows Update gives aCode ("WU_E_NO_UPDATE"), or the system's name for a few common
// system codes; empty for any other.
QString FailureSymbol(quint32 aCode);
// Every code with a name, for a check against Microsoft's list.
const std::map<quint32, const char*>& FailureSymbols();

// A program's exit code or an agent's answer that means success: 0, 3010 (a restart is needed),
// or a success code with a meaning of its own (WU_S_ALREADY_UNINSTALLED).
bool IsSuccessCode(quint32 aCode);
// E_ACCESSDENIED: the caller may not do what it asked.
inline constexpr quint32 AccessDeniedCode = 0x80070005;
// Codes that mean the caller may not do what it asked.
bool IsAccessDenied(quint32 aCode);
// Codes that mean another installation holds the machine.
bool IsInstallationRunning(quint32 aCode);

// aCode with its name and the system's message for it, or the log's text for the code where the
// system has no message.
TFailure FailureOf(quint32 aCode);
