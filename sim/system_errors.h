#pragma once

#include <QtGlobal>

namespace sim {

// Windows error codes and HRESULTs that the simulated machine gives.
constexpr quint32 ERROR_SUCCESS = 0;
constexpr quint32 ERROR_FILE_NOT_FOUND = 2;
constexpr quint32 ERROR_ACCESS_DENIED = 5;
constexpr quint32 ERROR_INVALID_PARAMETER = 87;
constexpr quint32 ERROR_BAD_EXE_FORMAT = 193;
constexpr quint32 ERROR_KEY_DELETED = 1018;
constexpr quint32 ERROR_CANCELLED = 1223;
constexpr quint32 ERROR_NOT_ALL_ASSIGNED = 1300;
constexpr quint32 ERROR_PRIVILEGE_NOT_HELD = 1314;
constexpr quint32 ERROR_INSTALL_FAILURE = 1603;
constexpr quint32 ERROR_INSTALL_ALREADY_RUNNING = 1618;
constexpr quint32 ERROR_SUCCESS_REBOOT_REQUIRED = 3010;
// What the system's trust check answers for a file: no signature, a signature whose digest doesn't
// match the file, a signer that isn't trusted.
constexpr quint32 TRUST_E_NOSIGNATURE = 0x800B0100;
constexpr quint32 TRUST_E_BAD_DIGEST = 0x80096010;
constexpr quint32 TRUST_E_SUBJECT_NOT_TRUSTED = 0x800B0004;
// No such file, and no access to it, as HRESULTs: what reading an offline catalogue fails with,
// and the task scheduler's last result of a run whose program couldn't be started.
constexpr quint32 HRESULT_FILE_NOT_FOUND = 0x80070002;
constexpr quint32 HRESULT_ACCESS_DENIED = 0x80070005;
// The task scheduler's last result of a run that Stop ended.
constexpr quint32 SCHED_S_TASK_TERMINATED = 0x00041306;
constexpr quint32 WU_S_ALREADY_UNINSTALLED = 0x00240007;
constexpr quint32 WU_E_UH_DOESNOTSUPPORTACTION = 0x80242004;
// A data store error not covered by another of the agent's data store codes: what the update
// machinery answers when its datastore can't be read or written.
constexpr quint32 WU_E_DS_UNEXPECTED = 0x80248FFF;

} // namespace sim
