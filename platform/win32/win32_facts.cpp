#include "win32_calls.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace win32 {

// GetVersionEx answers a program without a compatibility manifest as if it ran on Windows 8;
// ntdll's RtlGetVersion tells the truth.
TVersion OsVersion() {
  using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW lInfo{};
  lInfo.dwOSVersionInfoSize = sizeof(lInfo);
  auto lGetVersion = reinterpret_cast<TRtlGetVersion>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  if (!lGetVersion || lGetVersion(&lInfo) != 0)
    return {};
  return {lInfo.dwMajorVersion, lInfo.dwMinorVersion, lInfo.dwBuildNumber};
}

TArchitecture NativeArchitecture() {
  SYSTEM_INFO lInfo{};
  GetNativeSystemInfo(&lInfo);
  switch (lInfo.wProcessorArchitecture) {
  case PROCESSOR_ARCHITECTURE_AMD64:
    return TArchitecture::Amd64;
  case PROCESSOR_ARCHITECTURE_INTEL:
    return TArchitecture::X86;
  default:
    return TArchitecture::Other;
  }
}

std::optional<bool> IsWow64Process() {
  using TIsWow64Process = BOOL(WINAPI*)(HANDLE, BOOL*);
  auto lIsWow64 = reinterpret_cast<TIsWow64Process>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
  BOOL lResult = FALSE;
  if (!lIsWow64 || !lIsWow64(GetCurrentProcess(), &lResult))
    return std::nullopt;
  return lResult != FALSE;
}

std::wstring SystemFolder() {
  std::wstring lFolder(MAX_PATH, L'\0');
  const UINT lLength = GetSystemDirectoryW(lFolder.data(), UINT(lFolder.size()));
  lFolder.resize(lLength < lFolder.size() ? lLength : 0);
  return lFolder;
}

std::wstring ProgramDataFolder() {
  PWSTR lPath = nullptr;
  std::wstring lFolder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DEFAULT, nullptr, &lPath)))
    lFolder = lPath;
  CoTaskMemFree(lPath);
  return lFolder;
}

std::optional<std::uint64_t> FileVersion(const std::wstring& aFileName) {
  DWORD lHandle = 0;
  const DWORD lSize = GetFileVersionInfoSizeW(aFileName.c_str(), &lHandle);
  if (lSize == 0)
    return std::nullopt;
  std::vector<std::uint8_t> lData(lSize);
  VS_FIXEDFILEINFO* lFixed = nullptr;
  UINT lFixedSize = 0;
  if (!GetFileVersionInfoW(aFileName.c_str(), 0, lSize, lData.data()) ||
      !VerQueryValueW(lData.data(), L"\\", reinterpret_cast<void**>(&lFixed), &lFixedSize) ||
      lFixedSize < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  return (std::uint64_t(lFixed->dwFileVersionMS) << 32) | lFixed->dwFileVersionLS;
}

} // namespace win32
