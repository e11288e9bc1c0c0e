/*
 * Reads and writes two Windows Update policy settings in the local machine's registry through the
 * platform's TRegistry wrapper. GetAutomaticUpdates folds the NoAutoUpdate and AUOptions values of
 * the AU subkey into one choice number, and SetAutomaticUpdates writes that pair back and deletes
 * every other value in the key. The driver exclusion is a single value on the parent key. After
 * settings are removed, DeleteKeyIfEmpty drops a key left with no values and no subkeys, so
 * clearing a choice also removes the emptied policy key.
 */
#include "windows_update_policy.h"

#include "platform/platform.h"
#include "platform/platform_errors.h"

#include <optional>

const QString TWindowsUpdateGPO::WindowsUpdateKey =
    QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate");
const QString TWindowsUpdateGPO::AutomaticUpdatesKey = WindowsUpdateKey + QStringLiteral("\\AU");

namespace {

const QString NoAutoUpdate = QStringLiteral("NoAutoUpdate");
const QString AUOptions = QStringLiteral("AUOptions");
const QString ExcludeDrivers = QStringLiteral("ExcludeWUDriversInQualityUpdate");

// A policy value of any other type than a 32-bit number reads as if it were absent.
std::optional<quint32> ReadNumber(TRegistryKey& aKey, const QString& aName) {
  TRegistryValue lValue;
  if (aKey.QueryValue(aName, lValue) != ERROR_SUCCESS)
    return std::nullopt;
  return lValue.AsDword();
}

std::unique_ptr<TRegistryKey> OpenForReading(const QString& aPath) {
  std::unique_ptr<TRegistryKey> lKey;
  Platform().LocalMachine().OpenKey(aPath, raRead, lKey);
  return lKey;
}

// Worked cases: NoAutoUpdate 1 gives 1 whatever AUOptions holds. NoAutoUpdate 0 with AUOptions 3
// gives 3, and with AUOptions 5 gives 4. An absent NoAutoUpdate, NoAutoUpdate 2, or NoAutoUpdate 0
// with no AUOptions all give 0, since an empty optional compares unequal to 0u.
int ChoiceOf(std::optional<quint32> aNoAutoUpdate, std::optional<quint32> aOptions) {
  if (aNoAutoUpdate == 1u)
    return 1;
  if (aNoAutoUpdate != 0u || !aOptions)
    return 0;
  return *aOptions == 2 || *aOptions == 3 ? int(*aOptions) : 4;
}

} // namespace

int TWindowsUpdateGPO::GetAutomaticUpdates() {
  const std::unique_ptr<TRegistryKey> lKey = OpenForReading(AutomaticUpdatesKey);
  if (!lKey)
    return 0;
  return ChoiceOf(ReadNumber(*lKey, NoAutoUpdate), ReadNumber(*lKey, AUOptions));
}

void TWindowsUpdateGPO::SetAutomaticUpdates(int aChoice) {
  // Choice 4 can be read but never written; it and negative values are ignored without touching
  // the registry.
  if (aChoice < 0 || aChoice >= 4)
    return;
  TRegistry& lRegistry = Platform().LocalMachine();
  if (aChoice == 0) {
    // The whole AU key goes; the parent is then removed only if nothing else is left in it, so
    // other Windows Update policy values survive.
    lRegistry.DeleteTree(AutomaticUpdatesKey);
    DeleteKeyIfEmpty(WindowsUpdateKey);
    return;
  }
  std::unique_ptr<TRegistryKey> lKey;
  if (lRegistry.CreateKey(AutomaticUpdatesKey, lKey) != ERROR_SUCCESS)
    return;
  if (aChoice == 1) {
    lKey->SetValue(NoAutoUpdate, TRegistryValue::Dword(1));
    // This drops AUOptions along with any other stray value, so the key holds NoAutoUpdate alone.
    DeleteValuesExcept(*lKey, {NoAutoUpdate});
  } else {
    lKey->SetValue(NoAutoUpdate, TRegistryValue::Dword(0));
    lKey->SetValue(AUOptions, TRegistryValue::Dword(quint32(aChoice)));
    DeleteValuesExcept(*lKey, {NoAutoUpdate, AUOptions});
  }
}

bool TWindowsUpdateGPO::GetIncludeDrivers() {
  const std::unique_ptr<TRegistryKey> lKey = OpenForReading(WindowsUpdateKey);
  if (!lKey)
    return true;
  // An absent value, or one that is not a DWORD, reads as 0, meaning drivers are included. Any
  // nonzero value excludes them.
  return ReadNumber(*lKey, ExcludeDrivers).value_or(0) == 0;
}

void TWindowsUpdateGPO::SetIncludeDrivers(bool aInclude) {
  TRegistry& lRegistry = Platform().LocalMachine();
  std::unique_ptr<TRegistryKey> lKey;
  if (!aInclude) {
    if (lRegistry.CreateKey(WindowsUpdateKey, lKey) == ERROR_SUCCESS)
      lKey->SetValue(ExcludeDrivers, TRegistryValue::Dword(1));
    return;
  }
  // If the key can't be opened (it is absent, or access is refused), there is nothing to remove.
  if (lRegistry.OpenKey(WindowsUpdateKey, raAllAccess, lKey) != ERROR_SUCCESS)
    return;
  lKey->DeleteValue(ExcludeDrivers);
  // This handle is closed before DeleteKeyIfEmpty opens the key again and may delete it.
  lKey.reset();
  DeleteKeyIfEmpty(WindowsUpdateKey);
}

void TWindowsUpdateGPO::DeleteKeyIfEmpty(const QString& aKeyPath) {
  std::unique_ptr<TRegistryKey> lKey = OpenForReading(aKeyPath);
  TRegistryKeyInfo lInfo;
  // Any failure to open or query the key counts as "not empty", so the key is left in place.
  if (!lKey || lKey->QueryInfo(lInfo) != ERROR_SUCCESS || lInfo.SubKeyCount != 0 ||
      lInfo.ValueCount != 0)
    return;
  // The reading handle is released before the tree is deleted through the registry root.
  lKey.reset();
  Platform().LocalMachine().DeleteTree(aKeyPath);
}

void TWindowsUpdateGPO::DeleteValuesExcept(TRegistryKey& aKey, const QStringList& aNames) {
  QStringList lNames;
  if (aKey.ValueNames(lNames) != ERROR_SUCCESS)
    return;
  // Kept names are compared without regard to letter case, as registry value names are.
  for (const QString& lName : lNames)
    if (!aNames.contains(lName, Qt::CaseInsensitive))
      aKey.DeleteValue(lName);
}
