#include "agent_faults.h"

#include "agent_values.h"

namespace sim {

TAgentFaults::TAgentFaults(const QJsonArray& aFaults) {
  for (const QJsonValue& lFault : aFaults)
    FFaults.insert(lFault.toObject().value("call").toString(),
                   HResultOf(lFault.toObject().value("hresult")));
}

void TAgentFaults::Check(const QString& aCall) const {
  const auto lIt = FFaults.constFind(aCall);
  if (lIt != FFaults.constEnd())
    throw EOleSysError(*lIt);
}

void TAgentFaults::Check(const char* aInterface, const char* aMember) const {
  // Most machines fail nothing, and a search reads thousands of properties.
  if (!FFaults.isEmpty())
    Check(QLatin1String(aInterface) + QLatin1Char('.') + QLatin1String(aMember));
}

} // namespace sim
