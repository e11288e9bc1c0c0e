#pragma once

#include "platform/platform.h"

// Drivers can be kept out of quality updates by policy from Windows 10 build 14393 on.
inline bool CanExcludeDrivers() {
  const TOsVersion lVersion = Platform().OsVersion();
  return lVersion.Major >= 10 && lVersion.Build >= 14393;
}
