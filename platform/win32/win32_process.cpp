#include "win32_calls.h"

#include <windows.h>

#include <shellapi.h>

#include <new>

namespace win32 {

std::wstring CommandLine(const std::wstring& aProgram, const std::wstring& aArguments) {
  std::wstring lLine = L"\"" + aProgram + L"\"";
  if (!aArguments.empty())
    lLine += L" " + aArguments;
  return lLine;
}

namespace {

// Quoted so that the C runtime and CommandLineToArgvW read it back as it was: backslashes are
// literal except before a quote, where each is doubled and the quote escaped.
std::wstring QuoteArgument(const std::wstring& aArgument) {
  if (!aArgument.empty() && aArgument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return aArgument;
  std::wstring lQuoted = L"\"";
  std::size_t lBackslashes = 0;
  for (const wchar_t lChar : aArgument) {
    if (lChar == L'\\') {
      ++lBackslashes;
      continue;
    }
    lQuoted.append(lChar == L'"' ? lBackslashes * 2 + 1 : lBackslashes, L'\\');
    lQuoted.push_back(lChar);
    lBackslashes = 0;
  }
  lQuoted.append(lBackslashes * 2, L'\\');
  return lQuoted + L"\"";
}

} // namespace

std::wstring JoinArguments(const std::vector<std::wstring>& aArguments) {
  std::wstring lLine;
  for (const std::wstring& lArgument : aArguments)
    lLine += (lLine.empty() ? L"" : L" ") + QuoteArgument(lArgument);
  return lLine;
}

// The first word of a command line is read by other rules (a program's path): a stand-in is put
// first and left out.
std::vector<std::wstring> SplitArguments(const std::wstring& aArguments) {
  const std::wstring lLine = L"program " + aArguments;
  int lCount = 0;
  wchar_t** lWords = CommandLineToArgvW(lLine.c_str(), &lCount);
  if (!lWords)
    throw std::bad_alloc(); // its only failure for a string it is given
  std::vector<std::wstring> lArguments(lWords + 1, lWords + lCount);
  LocalFree(lWords);
  return lArguments;
}

// The program is named by the command line's first word, which the caller quotes: with no
// application name CreateProcess would otherwise try "C:\Program" of "C:\Program Files\...".
std::uint32_t StartProcess(const std::wstring& aCommandLine, std::uint32_t* aExitCode) {
  std::wstring lLine = aCommandLine; // CreateProcessW may write into it
  STARTUPINFOW lStartup{};
  lStartup.cb = sizeof(lStartup);
  PROCESS_INFORMATION lProcess{};
  if (!CreateProcessW(nullptr, lLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &lStartup, &lProcess))
    return GetLastError();
  CloseHandle(lProcess.hThread);
  std::uint32_t lResult = ERROR_SUCCESS;
  if (aExitCode) {
    DWORD lExitCode = 0;
    if (WaitForSingleObject(lProcess.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(lProcess.hProcess, &lExitCode))
      lResult = GetLastError();
    *aExitCode = lExitCode;
  }
  CloseHandle(lProcess.hProcess);
  return lResult;
}

} // namespace win32
