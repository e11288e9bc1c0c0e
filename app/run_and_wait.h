#pragma once

#include <QString>

// Runs a program and waits for it without a time limit. The program's path is quoted, so that a
// path with blanks names the program and not a shorter one. Answers its exit code, or the
// system's error code when it can't be started.
quint32 RunAndWait(const QString& aPath, const QString& aArguments);
