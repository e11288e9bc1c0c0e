#pragma once

// The platform of the real Windows machine: the update agent through its COM core, the Task
// Scheduler through its core of tasks, the rest through the Win32 core. All come in as their
// standard-C++ faces, so that this layer is built and tested anywhere; Open() makes the real
// ones and exists only on Windows.

#include "platform/platform.h"
#include "platform/win32/win32_system.h"
#include "windows_registry.h"
#include "windows_task_scheduler.h"
#include "wua/com/agent_core.h"

class TWindowsPlatform : public TPlatform {
public:
  TWindowsPlatform(std::unique_ptr<win32::TSystem> aSystem, std::unique_ptr<win32::TTasks> aTasks,
                   std::shared_ptr<wuacore::TAgent> aAgent);

#ifdef _WIN32
  // This machine's agent, system and task folder (\Corvalle), with COM for the calling thread,
  // which the platform keeps until it goes. Throws EPlatformError when COM can't be had.
  static std::unique_ptr<TPlatform> Open();
#endif

  std::shared_ptr<IAgentObject> CreateObject(const QString& aClassName) override;
  quint32 StartProcess(const QString& aCommandLine) override;
  quint32 RunProcess(const QString& aCommandLine, quint32& aExitCode) override;
  quint32 VerifyFileTrust(const QString& aFilePath) override;
  std::optional<bool> IsWow64Process() override;
  std::optional<quint64> FileVersion(const QString& aFileName) override;
  TOsVersion OsVersion() override;
  TProcessorArchitecture NativeArchitecture() override;
  // In Qt's form ('/'), as the program joins paths to it with QDir.
  QString SystemFolder() override;
  QString ProgramDataFolder() override;
  TRegistry& LocalMachine() override {
    return FRegistry;
  }
  QString SystemMessage(quint32 aCode) override;
  quint32 EnableShutdownPrivilege() override;
  quint32 RestartSystem(quint32 aReason) override;
  bool IsElevated() override;
  bool IsNetworkLogon() override;
  quint32 StartElevated(const QStringList& aArguments) override;
  TTaskScheduler& TaskScheduler() override;
  quint32 MakePrivateFolder(const QString& aPath) override;

private:
  std::unique_ptr<win32::TSystem> FSystem;
  std::shared_ptr<wuacore::TAgent> FAgent;
  TWindowsRegistry FRegistry;
  // After the agent, which keeps the thread's COM: the scheduler's objects go before COM does.
  TWindowsTaskScheduler FTaskScheduler;
};
