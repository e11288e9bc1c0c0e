#include "win32_calls.h"
#include "win32_registry.h"

namespace win32 {

namespace {

class TWindowsSystem : public TSystem {
public:
  std::uint32_t OpenKey(const std::wstring& aPath, bool aWrite,
                        std::unique_ptr<TKey>& aKey) override {
    return OpenLocalMachineKey(aPath, aWrite, aKey);
  }
  std::uint32_t CreateKey(const std::wstring& aPath, std::unique_ptr<TKey>& aKey) override {
    return CreateLocalMachineKey(aPath, aKey);
  }
  std::uint32_t DeleteTree(const std::wstring& aPath) override {
    return DeleteLocalMachineTree(aPath);
  }
  std::uint32_t StartProcess(const std::wstring& aCommandLine, std::uint32_t* aExitCode) override {
    return win32::StartProcess(aCommandLine, aExitCode);
  }
  std::uint32_t VerifyFileTrust(const std::wstring& aPath) override {
    return win32::VerifyFileTrust(aPath);
  }
  std::wstring SystemMessage(std::uint32_t aCode) override { return win32::SystemMessage(aCode); }
  std::uint32_t EnableShutdownPrivilege() override { return win32::EnableShutdownPrivilege(); }
  std::uint32_t RestartSystem(std::uint32_t aReason) override {
    return win32::RestartSystem(aReason);
  }
  bool IsElevated() override { return win32::IsElevated(); }
  bool IsNetworkLogon() override { return win32::IsNetworkLogon(); }
  std::uint32_t StartElevated(const std::vector<std::wstring>& aArguments) override {
    return win32::StartElevated(aArguments);
  }
  TVersion OsVersion() override { return win32::OsVersion(); }
  TArchitecture NativeArchitecture() override { return win32::NativeArchitecture(); }
  std::optional<bool> IsWow64Process() override { return win32::IsWow64Process(); }
  std::wstring SystemFolder() override { return win32::SystemFolder(); }
  std::wstring ProgramDataFolder() override { return win32::ProgramDataFolder(); }
  std::optional<std::uint64_t> FileVersion(const std::wstring& aFileName) override {
    return win32::FileVersion(aFileName);
  }
  std::uint32_t MakePrivateFolder(const std::wstring& aPath) override {
    return win32::MakePrivateFolder(aPath);
  }
};

} // namespace

std::unique_ptr<TSystem> MakeWindowsSystem() {
  return std::make_unique<TWindowsSystem>();
}

} // namespace win32
