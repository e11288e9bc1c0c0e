#include "win32_calls.h"

#include <windows.h>

#include <shellapi.h>

namespace win32 {

bool IsElevated() {
  HANDLE lToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &lToken))
    return false;
  TOKEN_ELEVATION lElevation{};
  DWORD lSize = 0;
  const bool lRead =
      GetTokenInformation(lToken, TokenElevation, &lElevation, sizeof(lElevation), &lSize);
  CloseHandle(lToken);
  return lRead && lElevation.TokenIsElevated != 0;
}

// A network logon (a remote shell: WinRM, SSH) puts the NETWORK group into the process's token.
bool IsNetworkLogon() {
  BYTE lSid[SECURITY_MAX_SID_SIZE];
  DWORD lSize = sizeof(lSid);
  BOOL lMember = FALSE;
  return CreateWellKnownSid(WinNetworkSid, nullptr, lSid, &lSize) &&
         CheckTokenMembership(nullptr, lSid, &lMember) && lMember;
}

namespace {

std::wstring ThisProgram() {
  std::wstring lPath(MAX_PATH, L'\0');
  for (;;) {
    const DWORD lLength = GetModuleFileNameW(nullptr, lPath.data(), DWORD(lPath.size()));
    if (lLength < lPath.size()) {
      lPath.resize(lLength);
      return lPath;
    }
    lPath.resize(lPath.size() * 2);
  }
}

} // namespace

// The "runas" verb: the system's consent prompt, then the program with an elevated token.
std::uint32_t StartElevated(const std::vector<std::wstring>& aArguments) {
  const std::wstring lProgram = ThisProgram();
  const std::wstring lArguments = JoinArguments(aArguments);
  SHELLEXECUTEINFOW lInfo{};
  lInfo.cbSize = sizeof(lInfo);
  lInfo.fMask = SEE_MASK_NOASYNC;
  lInfo.lpVerb = L"runas";
  lInfo.lpFile = lProgram.c_str();
  lInfo.lpParameters = lArguments.c_str();
  lInfo.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&lInfo) ? ERROR_SUCCESS : GetLastError();
}

} // namespace win32
