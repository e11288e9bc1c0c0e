#include "simulated_registry.h"

#include "platform/platform_errors.h"
#include "sim/machine.h"
#include "simulated_answer.h"

namespace {

// The simulated machine keeps the hive in its datastore: a datastore that fails answers as a
// damaged hive does on Windows.
template <class TWork> quint32 HiveAnswer(TWork&& aWork) {
  return SimulatedAnswer(ERROR_REGISTRY_CORRUPT, std::forward<TWork>(aWork));
}

// A key handle names its key; a key deleted behind the handle's back answers ERROR_KEY_DELETED.
class TSimulatedKey : public TRegistryKey {
public:
  TSimulatedKey(sim::TRegistryHive& aHive, const QString& aPath, TRegistryAccess aAccess)
      : FHive(aHive), FPath(aPath), FAccess(aAccess) {}

  quint32 QueryValue(const QString& aName, TRegistryValue& aValue) override {
    return HiveAnswer([&] {
      if (!FHive.KeyExists(FPath))
        return ERROR_KEY_DELETED;
      const std::optional<sim::THiveValue> lValue = FHive.Value(FPath, aName);
      if (!lValue)
        return ERROR_FILE_NOT_FOUND;
      aValue = TRegistryValue{lValue->Type, lValue->Data};
      return ERROR_SUCCESS;
    });
  }

  quint32 SetValue(const QString& aName, const TRegistryValue& aValue) override {
    return HiveAnswer([&] {
      if (const quint32 lError = CheckWritable())
        return lError;
      FHive.SetValue(FPath, sim::THiveValue{aName, aValue.Type, aValue.Data});
      return ERROR_SUCCESS;
    });
  }

  quint32 DeleteValue(const QString& aName) override {
    return HiveAnswer([&] {
      if (const quint32 lError = CheckWritable())
        return lError;
      return FHive.DeleteValue(FPath, aName) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
  }

  quint32 ValueNames(QStringList& aNames) override {
    return HiveAnswer([&] {
      if (!FHive.KeyExists(FPath))
        return ERROR_KEY_DELETED;
      aNames.clear();
      for (const sim::THiveValue& lValue : FHive.Values(FPath))
        aNames << lValue.Name;
      return ERROR_SUCCESS;
    });
  }

  quint32 QueryInfo(TRegistryKeyInfo& aInfo) override {
    return HiveAnswer([&] {
      if (!FHive.KeyExists(FPath))
        return ERROR_KEY_DELETED;
      aInfo.SubKeyCount = quint32(FHive.SubKeyNames(FPath).size());
      aInfo.ValueCount = quint32(FHive.Values(FPath).size());
      return ERROR_SUCCESS;
    });
  }

private:
  quint32 CheckWritable() const {
    if (FAccess != raAllAccess || FPath.isEmpty())
      return ERROR_ACCESS_DENIED;
    return FHive.KeyExists(FPath) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
  }

  sim::TRegistryHive& FHive;
  QString FPath;
  TRegistryAccess FAccess;
};

// The path without leading or trailing separators; nothing when a part is empty.
std::optional<QString> CleanPath(const QString& aPath) {
  QString lPath = aPath;
  while (lPath.startsWith(QLatin1Char('\\')))
    lPath.remove(0, 1);
  while (lPath.endsWith(QLatin1Char('\\')))
    lPath.chop(1);
  if (lPath.contains(QStringLiteral("\\\\")))
    return std::nullopt;
  return lPath;
}

} // namespace

bool TSimulatedRegistry::MayWrite() const {
  return FMachine.FactField("os", "elevated").toBool();
}

quint32 TSimulatedRegistry::OpenKey(const QString& aPath, TRegistryAccess aAccess,
                                    std::unique_ptr<TRegistryKey>& aKey) {
  return HiveAnswer([&] {
    const std::optional<QString> lPath = CleanPath(aPath);
    if (!lPath)
      return ERROR_INVALID_PARAMETER;
    if (aAccess == raAllAccess && !MayWrite())
      return ERROR_ACCESS_DENIED;
    if (!FMachine.Registry().KeyExists(*lPath))
      return ERROR_FILE_NOT_FOUND;
    aKey = std::make_unique<TSimulatedKey>(FMachine.Registry(), *lPath, aAccess);
    return ERROR_SUCCESS;
  });
}

quint32 TSimulatedRegistry::CreateKey(const QString& aPath, std::unique_ptr<TRegistryKey>& aKey) {
  return HiveAnswer([&] {
    const std::optional<QString> lPath = CleanPath(aPath);
    if (!lPath)
      return ERROR_INVALID_PARAMETER;
    if (!MayWrite())
      return ERROR_ACCESS_DENIED;
    FMachine.Registry().CreateKey(*lPath);
    aKey = std::make_unique<TSimulatedKey>(FMachine.Registry(), *lPath, raAllAccess);
    return ERROR_SUCCESS;
  });
}

quint32 TSimulatedRegistry::DeleteTree(const QString& aPath) {
  return HiveAnswer([&] {
    const std::optional<QString> lPath = CleanPath(aPath);
    if (!lPath || lPath->isEmpty())
      return ERROR_INVALID_PARAMETER;
    if (!MayWrite())
      return ERROR_ACCESS_DENIED;
    return FMachine.Registry().DeleteKeyTree(*lPath) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}
