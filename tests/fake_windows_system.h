#pragma once

// A fake of the real platform's Win32 core (platform/win32/win32_system.h): a registry of keys
// by their exact path, and programs, trust checks, restarts and private folders noted instead of
// done.

#include "platform/platform_errors.h"
#include "platform/win32/win32_system.h"

#include <map>
#include <tuple>

namespace win32fake {

using TValues = std::map<std::wstring, std::pair<std::uint32_t, std::vector<std::uint8_t>>>;

class TFakeKey : public win32::TKey {
public:
  explicit TFakeKey(TValues& aValues) : FValues(aValues) {}
  std::uint32_t QueryValue(const std::wstring& aName, std::uint32_t& aType,
                           std::vector<std::uint8_t>& aData) override {
    const auto lFound = FValues.find(aName);
    if (lFound == FValues.end())
      return ERROR_FILE_NOT_FOUND;
    std::tie(aType, aData) = lFound->second;
    return 0;
  }
  std::uint32_t SetValue(const std::wstring& aName, std::uint32_t aType,
                         const std::vector<std::uint8_t>& aData) override {
    FValues[aName] = {aType, aData};
    return 0;
  }
  std::uint32_t DeleteValue(const std::wstring& aName) override {
    return FValues.erase(aName) ? 0 : ERROR_FILE_NOT_FOUND;
  }
  std::uint32_t ValueNames(std::vector<std::wstring>& aNames) override {
    for (const auto& lValue : FValues)
      aNames.push_back(lValue.first);
    return 0;
  }
  std::uint32_t QueryInfo(std::uint32_t& aSubKeyCount, std::uint32_t& aValueCount) override {
    aSubKeyCount = 0;
    aValueCount = std::uint32_t(FValues.size());
    return 0;
  }

private:
  TValues& FValues;
};

// Keys by their exact path, so that a path the platform passes on unchanged is seen.
class TFakeSystem : public win32::TSystem {
public:
  std::map<std::wstring, TValues> Keys;
  std::vector<std::wstring> Calls;
  std::uint32_t ExitCode = 3010;

  std::uint32_t OpenKey(const std::wstring& aPath, bool,
                        std::unique_ptr<win32::TKey>& aKey) override {
    const auto lFound = Keys.find(aPath);
    if (lFound == Keys.end())
      return ERROR_FILE_NOT_FOUND;
    aKey = std::make_unique<TFakeKey>(lFound->second);
    return 0;
  }
  std::uint32_t CreateKey(const std::wstring& aPath, std::unique_ptr<win32::TKey>& aKey) override {
    aKey = std::make_unique<TFakeKey>(Keys[aPath]);
    return 0;
  }
  std::uint32_t DeleteTree(const std::wstring& aPath) override {
    return Keys.erase(aPath) ? 0 : ERROR_FILE_NOT_FOUND;
  }
  std::uint32_t StartProcess(const std::wstring& aCommandLine, std::uint32_t* aExitCode) override {
    Calls.push_back((aExitCode ? L"run " : L"start ") + aCommandLine);
    if (aExitCode)
      *aExitCode = ExitCode;
    return 0;
  }
  std::uint32_t VerifyFileTrust(const std::wstring& aPath) override {
    Calls.push_back(L"verify " + aPath);
    return 0x800B0100; // TRUST_E_NOSIGNATURE
  }
  std::wstring SystemMessage(std::uint32_t aCode) override {
    return aCode == 5 ? L"Access is denied." : L"";
  }
  std::uint32_t EnableShutdownPrivilege() override { return ERROR_NOT_ALL_ASSIGNED; }
  bool IsElevated() override { return Elevated; }
  bool IsNetworkLogon() override { return false; }
  std::uint32_t StartElevated(const std::vector<std::wstring>& aArguments) override {
    std::wstring lCall = L"elevated";
    for (const std::wstring& lArgument : aArguments)
      lCall += L" [" + lArgument + L"]";
    Calls.push_back(lCall);
    return 0;
  }
  std::uint32_t RestartSystem(std::uint32_t aReason) override {
    Calls.push_back(L"restart " + std::to_wstring(aReason));
    return 0;
  }
  win32::TVersion OsVersion() override { return {10, 0, 19045}; }
  win32::TArchitecture NativeArchitecture() override { return Architecture; }
  std::optional<bool> IsWow64Process() override { return true; }
  std::wstring SystemFolder() override { return L"C:\\Windows\\system32"; }
  std::wstring ProgramDataFolder() override { return L"C:\\ProgramData"; }
  std::optional<std::uint64_t> FileVersion(const std::wstring& aFileName) override {
    if (aFileName != L"C:\\Windows\\system32\\wuapi.dll")
      return std::nullopt;
    return 0x0007000917763505ull;
  }
  std::uint32_t MakePrivateFolder(const std::wstring& aPath) override {
    Calls.push_back(L"private " + aPath);
    return Elevated ? 0 : ERROR_ACCESS_DENIED;
  }

  win32::TArchitecture Architecture = win32::TArchitecture::Amd64;
  bool Elevated = true;
};

} // namespace win32fake
