#pragma once

#include <QtGlobal>

// The Windows error codes the platform layer answers with.
constexpr quint32 ERROR_SUCCESS = 0;
constexpr quint32 ERROR_FILE_NOT_FOUND = 2;
constexpr quint32 ERROR_ACCESS_DENIED = 5;
constexpr quint32 ERROR_NOT_SUPPORTED = 50;
constexpr quint32 ERROR_INVALID_PARAMETER = 87;
constexpr quint32 ERROR_REGISTRY_CORRUPT = 1015;
constexpr quint32 ERROR_SERVICE_NOT_ACTIVE = 1062;
constexpr quint32 ERROR_KEY_DELETED = 1018;
constexpr quint32 ERROR_NOT_ALL_ASSIGNED = 1300;
constexpr quint32 ERROR_CANCELLED = 1223;
constexpr quint32 ERROR_PRIVILEGE_NOT_HELD = 1314;
