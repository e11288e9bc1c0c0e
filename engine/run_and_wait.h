#pragma once

#include <QString>

// The exit code of an installer or of wusa.exe that did its work and needs a restart to finish it
// (ERROR_SUCCESS_REBOOT_REQUIRED).
constexpr quint32 RestartNeeded = 3010;

// Runs a program and waits for it without a time limit. The program's path is quoted, so that a
// path with blanks names the program and not a shorter one. Answers its exit code, or the
// system's error code when it can't be started.
quint32 RunAndWait(const QString& aPath, const QString& aArguments);

// wusa.exe's arguments that remove the update with this KB number, without a restart. Only a
// number is passed on: anything else, from the agent, could add arguments of its own, so the
// command goes without one and wusa.exe refuses it.
QString WusaRemovalArguments(const QString& aKBNumber);
