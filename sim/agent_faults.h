#pragma once

#include "wua/ole_sys_error.h"

#include <QHash>
#include <QJsonArray>
#include <QString>
#include <algorithm>
#include <memory>

namespace sim {

// The agent calls a machine's profile makes fail, each with its HRESULT. A call is named after
// the agent's documented interface without its version number and the member, as
// "IUpdate.Title" for the Title of IUpdate5; setting a property is "Interface.put_Member", as the
// documentation names the setter ("IUpdate.put_IsHidden"); creating a class is its programmatic
// identifier ("Microsoft.Update.Session").
class TAgentFaults {
public:
  explicit TAgentFaults(const QJsonArray& aFaults);

  // Throws the HRESULT the profile gives aCall, if any.
  void Check(const QString& aCall) const;
  void Check(const char* aInterface, const char* aMember) const;

private:
  QHash<QString, HRESULT> FFaults;
};

using TFaults = std::shared_ptr<const TAgentFaults>;

// Every object of the simulated agent: each member the program can call enters through Enter,
// which fails as the profile says, so that every failure path of the program can be reached from
// a profile. The agent's own work reads its objects without entering them.
class TAgentObject {
public:
  TAgentObject(TFaults aFaults, const char* aInterface)
      : FFaults(std::move(aFaults)), FInterface(aInterface) {}

protected:
  void Enter(const char* aMember) const { FFaults->Check(FInterface, aMember); }
  const TFaults& Faults() const { return FFaults; }

private:
  TFaults FFaults;
  const char* FInterface;
};

// An interface's name as a template argument, for the templates that answer several interfaces.
template <std::size_t N> struct TInterfaceName {
  constexpr TInterfaceName(const char (&aText)[N]) { std::copy_n(aText, N, Text); }
  char Text[N];
};

} // namespace sim
