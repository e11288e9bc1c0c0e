#include "caller_logon.h"

#include "machine_error.h"

#include <array>
#include <utility>

namespace sim {

namespace {

constexpr std::array<std::pair<TLogon, const char*>, 3> LogonNames{
    {{TLogon::Interactive, "interactive"}, {TLogon::Remote, "remote"}, {TLogon::System, "system"}}};

} // namespace

TLogon CallerLogon() {
  const QString lValue = qEnvironmentVariable(LogonVariable);
  if (lValue.isEmpty())
    return TLogon::Interactive;
  for (const auto& [lLogon, lName] : LogonNames)
    if (lValue == QLatin1String(lName))
      return lLogon;
  throw EMachineError(QStringLiteral("%1=%2: no such logon (interactive, remote or system)")
                          .arg(LogonVariable, lValue));
}

QString LogonName(TLogon aLogon) {
  for (const auto& [lLogon, lName] : LogonNames)
    if (lLogon == aLogon)
      return QLatin1String(lName);
  return QString();
}

} // namespace sim
