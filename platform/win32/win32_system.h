#pragma once

// What the program asks of Windows itself, in standard C++: the registry of the local machine,
// child processes, the signature check, the system's messages, the restart and the facts of
// the system. Each call that can fail answers with its Windows error code (0 when it worked).
// The implementation includes the Windows headers; this header doesn't, so that the layer above
// can be compiled and tested anywhere against fakes of TSystem.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

// An open key of HKEY_LOCAL_MACHINE (its 64-bit view also from a 32-bit program, where the
// update policies live), closed when it goes.
class TKey {
public:
  virtual ~TKey() = default;
  virtual std::uint32_t QueryValue(const std::wstring& aName, std::uint32_t& aType,
                                   std::vector<std::uint8_t>& aData) = 0;
  virtual std::uint32_t SetValue(const std::wstring& aName, std::uint32_t aType,
                                 const std::vector<std::uint8_t>& aData) = 0;
  virtual std::uint32_t DeleteValue(const std::wstring& aName) = 0;
  virtual std::uint32_t ValueNames(std::vector<std::wstring>& aNames) = 0;
  virtual std::uint32_t QueryInfo(std::uint32_t& aSubKeyCount, std::uint32_t& aValueCount) = 0;
};

struct TVersion {
  std::uint32_t Major = 0;
  std::uint32_t Minor = 0;
  std::uint32_t Build = 0;
};

enum class TArchitecture { X86, Amd64, Other };

class TSystem {
public:
  virtual ~TSystem() = default;

  virtual std::uint32_t OpenKey(const std::wstring& aPath, bool aWrite,
                                std::unique_ptr<TKey>& aKey) = 0;
  virtual std::uint32_t CreateKey(const std::wstring& aPath, std::unique_ptr<TKey>& aKey) = 0;
  virtual std::uint32_t DeleteTree(const std::wstring& aPath) = 0;

  // Starts a command line whose first word is a program's full path, quoted when it holds
  // blanks; with aExitCode, waits for it to end and gives its exit code.
  virtual std::uint32_t StartProcess(const std::wstring& aCommandLine,
                                     std::uint32_t* aExitCode) = 0;
  // WinVerifyTrust's Authenticode check of a file: 0 when a trusted maker signed it and it is
  // unchanged, else the check's code (TRUST_E_NOSIGNATURE, TRUST_E_BAD_DIGEST, ...).
  virtual std::uint32_t VerifyFileTrust(const std::wstring& aPath) = 0;
  // The system's text for a Windows error or HRESULT, also the update agent's own codes;
  // empty when there is none.
  virtual std::wstring SystemMessage(std::uint32_t aCode) = 0;
  virtual std::uint32_t EnableShutdownPrivilege() = 0;
  // Restarts the machine with a shutdown reason; needs the shutdown privilege.
  virtual std::uint32_t RestartSystem(std::uint32_t aReason) = 0;
  // Whether the process's token is elevated (an administrator's full rights).
  virtual bool IsElevated() = 0;
  // Whether the process belongs to a network logon (a remote shell), which the update agent
  // refuses downloads and installations.
  virtual bool IsNetworkLogon() = 0;
  // Starts this program again with aArguments, elevated: the system's consent prompt asks the
  // user first (ERROR_CANCELLED when they decline).
  virtual std::uint32_t StartElevated(const std::vector<std::wstring>& aArguments) = 0;

  virtual TVersion OsVersion() = 0;
  virtual TArchitecture NativeArchitecture() = 0;
  // Nothing when the system has no IsWow64Process.
  virtual std::optional<bool> IsWow64Process() = 0;
  virtual std::wstring SystemFolder() = 0;
  virtual std::wstring ProgramDataFolder() = 0;
  // A library's fixed file version (major in the top 16 bits), found as the system loads it;
  // nothing when it is missing or has no version.
  virtual std::optional<std::uint64_t> FileVersion(const std::wstring& aFileName) = 0;
  // Makes aPath, and its missing parents, a folder owned by the administrators that only the
  // system account and the administrators can open, what is made in it later included; an
  // existing folder is given that security, never what a link in its place points to.
  virtual std::uint32_t MakePrivateFolder(const std::wstring& aPath) = 0;
};

// The running Windows. Only on Windows.
std::unique_ptr<TSystem> MakeWindowsSystem();

// A command line that starts aProgram (a full path) with aArguments, the path quoted.
std::wstring CommandLine(const std::wstring& aProgram, const std::wstring& aArguments);
// Arguments joined into the part of a command line after the program, each quoted where it must
// be so that the program's start-up code splits them back as they were.
std::wstring JoinArguments(const std::vector<std::wstring>& aArguments);
// The part of a command line after the program, split into its arguments as a program's
// start-up code splits it. Only on Windows.
std::vector<std::wstring> SplitArguments(const std::wstring& aArguments);

} // namespace win32
