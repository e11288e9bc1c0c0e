#pragma once

// The Win32 calls behind TSystem, one file each, for the Windows system and its tests.

#include "platform/win32/win32_system.h"

namespace win32 {

std::uint32_t StartProcess(const std::wstring& aCommandLine, std::uint32_t* aExitCode);
std::uint32_t VerifyFileTrust(const std::wstring& aPath);
std::wstring SystemMessage(std::uint32_t aCode);
std::uint32_t EnableShutdownPrivilege();
std::uint32_t RestartSystem(std::uint32_t aReason);
bool IsElevated();
bool IsNetworkLogon();
std::uint32_t StartElevated(const std::vector<std::wstring>& aArguments);
TVersion OsVersion();
TArchitecture NativeArchitecture();
std::optional<bool> IsWow64Process();
std::wstring SystemFolder();
std::wstring ProgramDataFolder();
std::optional<std::uint64_t> FileVersion(const std::wstring& aFileName);
std::uint32_t MakePrivateFolder(const std::wstring& aPath);

} // namespace win32
