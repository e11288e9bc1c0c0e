#pragma once

#include "platform_registry.h"
#include "task_scheduler.h"
#include "wua/WUApiLib_TLB.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

struct TOsVersion {
  quint32 Major = 0;
  quint32 Minor = 0;
  quint32 Build = 0;
};

enum TProcessorArchitecture { paX86, paAMD64 };

// Everything the program asks of the operating system. Nothing outside the platform layer and
// the agent layer knows which operating system answers. Calls that can fail answer with a
// Windows error code (ERROR_SUCCESS when they worked).
class TPlatform {
public:
  virtual ~TPlatform() = default;

  // Creates one of the update agent's classes by its programmatic identifier (AgentClass);
  // throws EOleSysError when it can't.
  virtual std::shared_ptr<IAgentObject> CreateObject(const QString& aClassName) = 0;

  // Starts a command line and does not wait for it. The first word names the program; a path
  // with blanks must be quoted.
  virtual quint32 StartProcess(const QString& aCommandLine) = 0;
  // Starts a command line, waits for it to end and gives its exit code.
  virtual quint32 RunProcess(const QString& aCommandLine, quint32& aExitCode) = 0;

  // The system's trust check of a file before it is run (on Windows its Authenticode signature):
  // ERROR_SUCCESS when a trusted maker signed it and it is unchanged since, else the check's
  // error code (TRUST_E_NOSIGNATURE, TRUST_E_BAD_DIGEST, ...).
  virtual quint32 VerifyFileTrust(const QString& aFilePath) = 0;

  // IsWow64Process for this process; nothing when the system has no such function.
  virtual std::optional<bool> IsWow64Process() = 0;
  // The fixed file version of a system library in the system folder (never one the library
  // search path would find first elsewhere), major version in the top 16 bits; nothing when the
  // file is missing or has no version.
  virtual std::optional<quint64> FileVersion(const QString& aFileName) = 0;
  virtual TOsVersion OsVersion() = 0;
  virtual TProcessorArchitecture NativeArchitecture() = 0;
  virtual QString SystemFolder() = 0;
  // The folder of the program's own files that belong to the machine rather than to a user (on
  // Windows %ProgramData%\Corvalle); it may not exist yet.
  virtual QString ProgramDataFolder() = 0;
  virtual TRegistry& LocalMachine() = 0;
  // The system's message for an error code or HRESULT, as the system writes it; empty when it
  // has none.
  virtual QString SystemMessage(quint32 aCode) = 0;
  // Enables SeShutdownPrivilege for this process.
  virtual quint32 EnableShutdownPrivilege() = 0;
  // Restarts the machine; aReason is a shutdown reason code. The program ends with the restart.
  virtual quint32 RestartSystem(quint32 aReason) = 0;
  // Whether this process has an administrator's rights (on Windows: runs elevated), which
  // downloading, installing, removing and hiding updates, the settings and the restart need.
  virtual bool IsElevated() = 0;
  // Whether this process belongs to a network logon (a remote shell: WinRM, SSH), from which the
  // update agent refuses to search, download and install.
  virtual bool IsNetworkLogon() = 0;
  // Starts this program again with aArguments and an administrator's rights, without waiting;
  // on Windows the system asks the user first (ERROR_CANCELLED when they decline).
  virtual quint32 StartElevated(const QStringList& aArguments) = 0;

  // The system's task scheduler, through which the command line runs its work as the system
  // account.
  virtual TTaskScheduler& TaskScheduler() = 0;
  // Makes aPath (and its missing parents) a folder that only the system account and
  // administrators can open, what is made in it later included.
  virtual quint32 MakePrivateFolder(const QString& aPath) = 0;

  // The user's locale: the same on every system, so answered by Qt.
  virtual QLocale UserLocale();
};

// The platform can't be set up: the system it stands for can't be opened. The message says why.
class EPlatformError : public std::runtime_error {
public:
  explicit EPlatformError(const QString& aMessage)
      : std::runtime_error(aMessage.toStdString()), FMessage(aMessage) {}
  const QString& Message() const { return FMessage; }

private:
  QString FMessage;
};

// The platform the program runs on; set once at start.
TPlatform& Platform();
void SetPlatform(std::unique_ptr<TPlatform> aPlatform);
