#pragma once

#include <QString>
#include <QStringList>

class TRegistryKey;

// The Windows Update policy values under HKEY_LOCAL_MACHINE that the window lets the user set:
// the automatic-updates mode and the exclusion of drivers from quality updates. It keeps no
// state; the registry is read at each call. Writes that the registry refuses (no administrative
// rights) silently change nothing.
class TWindowsUpdateGPO {
public:
  TWindowsUpdateGPO() = delete;

  static const QString WindowsUpdateKey;
  static const QString AutomaticUpdatesKey;

  // The automatic-updates choice: 0 not configured, 1 disabled, 2 notification mode, 3 download
  // only, 4 another mode.
  static int GetAutomaticUpdates();
  static void SetAutomaticUpdates(int aChoice);
  static bool GetIncludeDrivers();
  static void SetIncludeDrivers(bool aInclude);
  static void DeleteKeyIfEmpty(const QString& aKeyPath);
  static void DeleteValuesExcept(TRegistryKey& aKey, const QStringList& aNames);
};
