#pragma once

#include "platform/platform.h"
#include "simulated_registry.h"
#include "simulated_task_scheduler.h"

#include <functional>
#include <memory>

namespace sim {
class TMachine;
}

// The platform of a simulated Windows machine. Its system facts, registry, system folder and
// messages come from the machine. A command line that names one of the machine's simulated
// executables runs that simulation; any other runs as a real process through /bin/sh -c.
class TSimulatedPlatform : public TPlatform {
public:
  static const char* const MachineVariable; // CORVALLE_MACHINE

  explicit TSimulatedPlatform(std::shared_ptr<sim::TMachine> aMachine);

  // The machine named by CORVALLE_MACHINE, else the user's own in the data folder; a folder
  // that holds no machine yet gets the demo machine. Throws EPlatformError when the machine
  // can't be opened or made.
  static std::unique_ptr<TSimulatedPlatform> OpenDefault();
  // The same machine, but only when it is made already: a folder that is missing, can't be read,
  // holds no machine or only its profile throws EPlatformError naming the folder.
  static std::unique_ptr<TSimulatedPlatform> OpenExisting();
  static QString DefaultMachineFolder();

  sim::TMachine& Machine() { return *FMachine; }
  // What a restart does to this program; by default the program ends, as it would on Windows.
  void SetRestartHandler(std::function<void()> aHandler) { FRestartHandler = std::move(aHandler); }

  std::shared_ptr<IAgentObject> CreateObject(const QString& aClassName) override;
  quint32 StartProcess(const QString& aCommandLine) override;
  quint32 RunProcess(const QString& aCommandLine, quint32& aExitCode) override;
  std::optional<bool> IsWow64Process() override;
  std::optional<quint64> FileVersion(const QString& aFileName) override;
  TOsVersion OsVersion() override;
  TProcessorArchitecture NativeArchitecture() override;
  QString SystemFolder() override;
  QString ProgramDataFolder() override;
  TRegistry& LocalMachine() override { return FRegistry; }
  QString SystemMessage(quint32 aCode) override;
  quint32 VerifyFileTrust(const QString& aFilePath) override;
  quint32 EnableShutdownPrivilege() override;
  bool IsElevated() override;
  bool IsNetworkLogon() override;
  quint32 StartElevated(const QStringList& aArguments) override;
  quint32 RestartSystem(quint32 aReason) override;
  TTaskScheduler& TaskScheduler() override { return FTaskScheduler; }
  quint32 MakePrivateFolder(const QString& aPath) override;

private:
  quint32 Launch(const QString& aCommandLine, bool aWait, quint32* aExitCode);

  std::shared_ptr<sim::TMachine> FMachine;
  TSimulatedRegistry FRegistry;
  TSimulatedTaskScheduler FTaskScheduler;
  bool FShutdownPrivilegeEnabled = false;
  std::function<void()> FRestartHandler;
};
