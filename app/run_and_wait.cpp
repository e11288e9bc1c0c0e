#include "run_and_wait.h"

#include "platform/platform.h"

quint32 RunAndWait(const QString& aPath, const QString& aArguments) {
  quint32 lExitCode = 0;
  const quint32 lError =
      Platform().RunProcess(QStringLiteral("\"%1\" %2").arg(aPath, aArguments), lExitCode);
  return lError != 0 ? lError : lExitCode;
}
