#include "run_and_wait.h"

#include "platform/platform.h"

#include <QRegularExpression>

quint32 RunAndWait(const QString& aPath, const QString& aArguments) {
  quint32 lExitCode = 0;
  const quint32 lError =
      Platform().RunProcess(QStringLiteral("\"%1\" %2").arg(aPath, aArguments), lExitCode);
  return lError != 0 ? lError : lExitCode;
}

QString WusaRemovalArguments(const QString& aKBNumber) {
  static const QRegularExpression sNumber(QStringLiteral("^[0-9]+$"));
  const QString lKB = sNumber.match(aKBNumber).hasMatch() ? aKBNumber : QString();
  return QStringLiteral("/uninstall /kb:%1 /norestart").arg(lKB);
}
