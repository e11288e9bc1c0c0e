// The Win32 core of the real platform, under Wine: the registry, child processes and their
// command lines, the trust check, messages, the shutdown privilege, the system's facts and
// private folders.

#include "check.h"
#include "platform/win32/win32_system.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

#include <filesystem>

using namespace win32;

namespace {

const std::wstring PolicyKey = L"SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate";

std::vector<std::uint8_t> Bytes(const void* aData, size_t aSize) {
  const auto* lBytes = static_cast<const std::uint8_t*>(aData);
  return {lBytes, lBytes + aSize};
}

std::vector<std::uint8_t> Text(const std::wstring& aText) {
  return Bytes(aText.c_str(), (aText.size() + 1) * sizeof(wchar_t));
}

// The child program, copied once into a folder with blanks in its name.
std::wstring CopyChild() {
  wchar_t lOwn[MAX_PATH];
  GetModuleFileNameW(nullptr, lOwn, MAX_PATH);
  const auto lFolder = std::filesystem::path(lOwn).parent_path();
  const auto lTarget = lFolder / L"child with blanks" / L"exit with.exe";
  std::filesystem::create_directories(lTarget.parent_path());
  CHECK(CopyFileW((lFolder / L"exit_with.exe").c_str(), lTarget.c_str(), FALSE));
  return lTarget.wstring();
}

// Whether the access list of a file or folder lets everyone in.
bool OpenToEveryone(const std::wstring& aPath) {
  PSECURITY_DESCRIPTOR lSecurity = nullptr;
  CHECK_EQ(GetNamedSecurityInfoW(aPath.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                 nullptr, nullptr, nullptr, &lSecurity),
           DWORD(ERROR_SUCCESS));
  wchar_t* lText = nullptr;
  CHECK(ConvertSecurityDescriptorToStringSecurityDescriptorW(
      lSecurity, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &lText, nullptr));
  const bool lOpen = std::wstring(lText).find(L";;;WD)") != std::wstring::npos;
  LocalFree(lText);
  LocalFree(lSecurity);
  return lOpen;
}

std::wstring ChildWithBlanks() {
  static const std::wstring lChild = CopyChild();
  return lChild;
}

} // namespace

TEST_CASE(PolicyValuesOfEveryTypeRoundTrip) {
  auto lSystem = MakeWindowsSystem();
  lSystem->DeleteTree(PolicyKey);
  std::unique_ptr<TKey> lKey;
  CHECK_EQ(lSystem->OpenKey(PolicyKey + L"\\AU", false, lKey), std::uint32_t(ERROR_FILE_NOT_FOUND));
  CHECK_EQ(lSystem->CreateKey(PolicyKey + L"\\AU", lKey), 0u);

  const DWORD lDword = 1;
  const DWORD lOptions = 4;
  const std::uint64_t lQword = 0x0123456789ABCDEFull;
  const wchar_t lMulti[] = L"wu\0mu\0";
  const struct {
    const wchar_t* Name;
    std::uint32_t Type;
    std::vector<std::uint8_t> Data;
  } lValues[] = {
      {L"NoAutoUpdate", REG_DWORD, Bytes(&lDword, sizeof(lDword))},
      {L"AUOptions", REG_DWORD, Bytes(&lOptions, sizeof(lOptions))},
      {L"WUServer", REG_SZ, Text(L"http://wsus.example.test:8530")},
      {L"CachePath", REG_EXPAND_SZ, Text(L"%SystemRoot%\\SoftwareDistribution")},
      {L"Prefixes", REG_MULTI_SZ, Bytes(lMulti, sizeof(lMulti))},
      {L"Stamp", REG_QWORD, Bytes(&lQword, sizeof(lQword))},
      {L"Blob", REG_BINARY, {0, 1, 2, 254, 255}},
  };
  for (const auto& lValue : lValues)
    CHECK_EQ(lKey->SetValue(lValue.Name, lValue.Type, lValue.Data), 0u);

  std::unique_ptr<TKey> lReader;
  CHECK_EQ(lSystem->OpenKey(PolicyKey + L"\\au", false, lReader), 0u);
  for (const auto& lValue : lValues) {
    std::uint32_t lType = 0;
    std::vector<std::uint8_t> lData;
    CHECK_EQ(lReader->QueryValue(lValue.Name, lType, lData), 0u);
    CHECK_EQ(lType, lValue.Type);
    CHECK(lData == lValue.Data);
  }
  std::vector<std::wstring> lNames;
  CHECK_EQ(lReader->ValueNames(lNames), 0u);
  CHECK_EQ(lNames.size(), std::size(lValues));
  CHECK_EQ(lKey->DeleteValue(L"Blob"), 0u);
  std::uint32_t lSubKeys = 9, lCount = 0;
  CHECK_EQ(lReader->QueryInfo(lSubKeys, lCount), 0u);
  CHECK_EQ(lSubKeys, 0u);
  CHECK_EQ(lCount, std::uint32_t(std::size(lValues) - 1));
  std::uint32_t lType = 0;
  std::vector<std::uint8_t> lData;
  CHECK_EQ(lReader->QueryValue(L"Blob", lType, lData), std::uint32_t(ERROR_FILE_NOT_FOUND));

  // The driver policy lives in the parent key, beside the automatic-updates key.
  std::unique_ptr<TKey> lParent;
  CHECK_EQ(lSystem->OpenKey(PolicyKey, true, lParent), 0u);
  CHECK_EQ(lParent->SetValue(L"ExcludeWUDriversInQualityUpdate", REG_DWORD,
                             Bytes(&lDword, sizeof(lDword))),
           0u);
  CHECK_EQ(lParent->QueryInfo(lSubKeys, lCount), 0u);
  CHECK_EQ(lSubKeys, 1u);
  CHECK_EQ(lCount, 1u);

  lKey.reset();
  lReader.reset();
  lParent.reset();
  CHECK_EQ(lSystem->DeleteTree(PolicyKey), 0u);
  CHECK_EQ(lSystem->OpenKey(PolicyKey, false, lKey), std::uint32_t(ERROR_FILE_NOT_FOUND));
}

TEST_CASE(ProgramsRunByTheirQuotedPathGiveTheirExitCodes) {
  auto lSystem = MakeWindowsSystem();
  const std::wstring lChild = ChildWithBlanks();
  for (std::uint32_t lExpected : {0u, 3010u, 1603u}) {
    std::uint32_t lExitCode = 99;
    CHECK_EQ(lSystem->StartProcess(CommandLine(lChild, std::to_wstring(lExpected)), &lExitCode),
             0u);
    CHECK_EQ(lExitCode, lExpected);
  }
  std::uint32_t lExitCode = 0;
  CHECK_EQ(lSystem->StartProcess(CommandLine(lChild + L".missing", L""), &lExitCode),
           std::uint32_t(ERROR_FILE_NOT_FOUND));
  CHECK_EQ(lSystem->StartProcess(CommandLine(lChild, L"0"), nullptr), 0u);
}

// Arguments joined for a command line come back as they were from the system's own splitting:
// blanks, quotes, and backslashes before a quote or at the end.
TEST_CASE(JoinedArgumentsSplitBackAsTheyWere) {
  const std::vector<std::wstring> lArguments = {L"--search",
                                                L"",
                                                L"two words",
                                                L"say \"hi\"",
                                                L"C:\\Program Files\\",
                                                L"a\\\\b",
                                                L"end\\\"quote",
                                                L"tab\there",
                                                L"\u0444\u0430\u0439\u043b"};
  const std::wstring lLine = L"program.exe " + JoinArguments(lArguments);
  int lCount = 0;
  wchar_t** lSplit = CommandLineToArgvW(lLine.c_str(), &lCount);
  CHECK(lSplit);
  CHECK_EQ(lCount, int(lArguments.size()) + 1);
  for (size_t i = 0; i < lArguments.size(); ++i)
    CHECK(lArguments[i] == lSplit[i + 1]);
  LocalFree(lSplit);
  CHECK(SplitArguments(JoinArguments(lArguments)) == lArguments);
  CHECK(SplitArguments(L"").empty());
  CHECK(JoinArguments({L"--search", L"plain"}) == L"--search plain");
}

TEST_CASE(AnUnsignedProgramIsNotTrusted) {
  auto lSystem = MakeWindowsSystem();
  CHECK_EQ(lSystem->VerifyFileTrust(ChildWithBlanks()), std::uint32_t(TRUST_E_NOSIGNATURE));
  CHECK(lSystem->VerifyFileTrust(L"C:\\no such folder\\setup.exe") != 0u);
}

TEST_CASE(SystemMessagesHaveNoLineEnd) {
  auto lSystem = MakeWindowsSystem();
  const std::wstring lMessage = lSystem->SystemMessage(ERROR_FILE_NOT_FOUND);
  CHECK(!lMessage.empty());
  CHECK(lMessage.back() != L'\n' && lMessage.back() != L'\r');
  CHECK(lSystem->SystemMessage(0x2badc0de).empty());
}

TEST_CASE(TheShutdownPrivilegeCanBeEnabled) {
  CHECK_EQ(MakeWindowsSystem()->EnableShutdownPrivilege(), 0u);
}

TEST_CASE(SystemFacts) {
  auto lSystem = MakeWindowsSystem();
  CHECK(lSystem->OsVersion().Major >= 6);
  CHECK(lSystem->NativeArchitecture() == TArchitecture::Amd64);
  CHECK(lSystem->IsWow64Process() == std::optional<bool>(false));
  std::wstring lFolder = lSystem->SystemFolder();
  CharLowerW(lFolder.data());
  CHECK(lFolder.ends_with(L"\\system32"));
  std::wstring lProgramData = lSystem->ProgramDataFolder();
  CharLowerW(lProgramData.data());
  CHECK(lProgramData.ends_with(L"\\programdata"));
  CHECK(lSystem->FileVersion(L"kernel32.dll").value_or(0) >> 48 >= 5);
  CHECK(!lSystem->FileVersion(L"no-such-library.dll"));
}

// Made with its parents, or given to a folder that is there already; nothing in the way is
// taken for it. Wine keeps no access list of a file and shows one made from its Unix modes (its
// owner, the system account, everyone's reading where others may read, as for a folder made
// without one): that no one else can open the folder is seen here, the access list itself only
// on Windows (docs/windows.md).
TEST_CASE(PrivateFoldersAreMadeClosedToEveryoneElse) {
  auto lSystem = MakeWindowsSystem();
  wchar_t lTemporary[MAX_PATH];
  GetTempPathW(MAX_PATH, lTemporary);
  const std::filesystem::path lRoot = std::filesystem::path(lTemporary) / L"corvalle private";
  std::filesystem::remove_all(lRoot);
  const std::wstring lMade = (lRoot / L"made here" / L"tasks").wstring();
  CHECK_EQ(lSystem->MakePrivateFolder(lMade), 0u);
  CHECK(std::filesystem::is_directory(lMade));
  CHECK(!OpenToEveryone(lMade));
  CHECK_EQ(lSystem->MakePrivateFolder(lMade + L"\\"), 0u);

  const std::filesystem::path lExisting = lRoot / L"there already";
  std::filesystem::create_directories(lExisting);
  CHECK_EQ(lSystem->MakePrivateFolder(lExisting.wstring()), 0u);

  const std::wstring lFile = lMade + L"\\result.json";
  const HANDLE lHandle =
      CreateFileW(lFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CHECK(lHandle != INVALID_HANDLE_VALUE);
  CloseHandle(lHandle);
  CHECK_EQ(lSystem->MakePrivateFolder(lFile), std::uint32_t(ERROR_DIRECTORY));
  CHECK(lSystem->MakePrivateFolder(lFile + L"\\tasks") != 0u);
  std::filesystem::remove_all(lRoot);
}
