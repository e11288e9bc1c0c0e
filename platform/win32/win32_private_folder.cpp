#include "win32_calls.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>

namespace win32 {

namespace {

// Owned by the administrators; full access for the system account and the administrators only,
// passed on to the files and folders made in it, nothing inherited from the parent.
const wchar_t PrivateSecurity[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

std::uint32_t MakeParents(const std::wstring& aPath);

using TSecurity = std::unique_ptr<void, HLOCAL (*)(HLOCAL)>;

std::uint32_t MakeSecurity(TSecurity& aSecurity) {
  PSECURITY_DESCRIPTOR lSecurity = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(PrivateSecurity, SDDL_REVISION_1,
                                                            &lSecurity, nullptr))
    return GetLastError();
  aSecurity.reset(lSecurity);
  return ERROR_SUCCESS;
}

// The parents, with the security they inherit.
std::uint32_t MakeFolders(const std::wstring& aPath) {
  const DWORD lAttributes = GetFileAttributesW(aPath.c_str());
  if (lAttributes != INVALID_FILE_ATTRIBUTES && (lAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return ERROR_SUCCESS;
  if (const std::uint32_t lResult = MakeParents(aPath))
    return lResult;
  if (CreateDirectoryW(aPath.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
    return ERROR_SUCCESS;
  return GetLastError();
}

std::uint32_t MakeParents(const std::wstring& aPath) {
  const std::size_t lEnd = aPath.find_last_of(L"\\/");
  return lEnd == std::wstring::npos || lEnd == 0 ? ERROR_SUCCESS
                                                 : MakeFolders(aPath.substr(0, lEnd));
}

std::uint32_t SetSecurity(HANDLE aFolder, PSECURITY_DESCRIPTOR aSecurity) {
  PSID lOwner = nullptr;
  PACL lAccess = nullptr;
  BOOL lPresent = FALSE, lDefaulted = FALSE;
  if (!GetSecurityDescriptorOwner(aSecurity, &lOwner, &lDefaulted) ||
      !GetSecurityDescriptorDacl(aSecurity, &lPresent, &lAccess, &lDefaulted))
    return GetLastError();
  return SetSecurityInfo(aFolder, SE_FILE_OBJECT,
                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                             PROTECTED_DACL_SECURITY_INFORMATION,
                         lOwner, nullptr, lAccess, nullptr);
}

// The folder itself is opened, never what a link (a junction someone put in its place) points
// to, and only a plain folder gets the security.
std::uint32_t ProtectExisting(const std::wstring& aPath, PSECURITY_DESCRIPTOR aSecurity) {
  const HANDLE lFolder =
      CreateFileW(aPath.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (lFolder == INVALID_HANDLE_VALUE)
    return GetLastError();
  BY_HANDLE_FILE_INFORMATION lInfo{};
  std::uint32_t lResult = ERROR_SUCCESS;
  if (!GetFileInformationByHandle(lFolder, &lInfo))
    lResult = GetLastError();
  else if ((lInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
           (lInfo.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    lResult = ERROR_DIRECTORY;
  else
    lResult = SetSecurity(lFolder, aSecurity);
  CloseHandle(lFolder);
  return lResult;
}

} // namespace

std::uint32_t MakePrivateFolder(const std::wstring& aPath) {
  TSecurity lSecurity(nullptr, LocalFree);
  if (const std::uint32_t lResult = MakeSecurity(lSecurity))
    return lResult;
  std::wstring lPath = aPath;
  while (lPath.size() > 1 && (lPath.back() == L'\\' || lPath.back() == L'/'))
    lPath.pop_back();
  if (const std::uint32_t lResult = MakeParents(lPath))
    return lResult;
  SECURITY_ATTRIBUTES lAttributes{sizeof(lAttributes), lSecurity.get(), FALSE};
  if (CreateDirectoryW(lPath.c_str(), &lAttributes))
    return ERROR_SUCCESS;
  const DWORD lError = GetLastError();
  return lError == ERROR_ALREADY_EXISTS ? ProtectExisting(lPath, lSecurity.get()) : lError;
}

} // namespace win32
