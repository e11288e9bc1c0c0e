#pragma once

#include "wua/WUApiLib_TLB.h"

#include <memory>

namespace sim {

class TMachine;

constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154);

// The simulated Windows Update Agent: creates its classes by programmatic identifier, as
// CoCreateInstance would.
class TSimAgent {
public:
  static std::shared_ptr<IAgentObject> CreateObject(const std::shared_ptr<TMachine>& aMachine,
                                                    const QString& aClassName);
};

} // namespace sim
