#pragma once

#include "platform/platform_registry.h"

namespace sim {
class TMachine;
}

// HKEY_LOCAL_MACHINE of the simulated machine. A process without administrative rights may
// read it but not change it: opening for full access, creating and deleting are refused with
// ERROR_ACCESS_DENIED.
class TSimulatedRegistry : public TRegistry {
public:
  explicit TSimulatedRegistry(sim::TMachine& aMachine) : FMachine(aMachine) {}

  quint32 OpenKey(const QString& aPath, TRegistryAccess aAccess,
                  std::unique_ptr<TRegistryKey>& aKey) override;
  quint32 CreateKey(const QString& aPath, std::unique_ptr<TRegistryKey>& aKey) override;
  quint32 DeleteTree(const QString& aPath) override;

private:
  bool MayWrite() const;

  sim::TMachine& FMachine;
};
