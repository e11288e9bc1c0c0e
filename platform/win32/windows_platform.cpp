#include "windows_platform.h"

#include "windows_paths.h"
#include "wua/com/agent_adapter.h"

TWindowsPlatform::TWindowsPlatform(std::unique_ptr<win32::TSystem> aSystem,
                                   std::unique_ptr<win32::TTasks> aTasks,
                                   std::shared_ptr<wuacore::TAgent> aAgent)
    : FSystem(std::move(aSystem)), FAgent(std::move(aAgent)), FRegistry(*FSystem),
      FTaskScheduler(std::move(aTasks)) {}

std::shared_ptr<IAgentObject> TWindowsPlatform::CreateObject(const QString& aClassName) {
  return CreateAgentObject(*FAgent, aClassName);
}

quint32 TWindowsPlatform::StartProcess(const QString& aCommandLine) {
  return FSystem->StartProcess(aCommandLine.toStdWString(), nullptr);
}

quint32 TWindowsPlatform::RunProcess(const QString& aCommandLine, quint32& aExitCode) {
  std::uint32_t lExitCode = 0;
  const quint32 lResult = FSystem->StartProcess(aCommandLine.toStdWString(), &lExitCode);
  aExitCode = lExitCode;
  return lResult;
}

quint32 TWindowsPlatform::VerifyFileTrust(const QString& aFilePath) {
  return FSystem->VerifyFileTrust(WindowsPath(aFilePath).toStdWString());
}

std::optional<bool> TWindowsPlatform::IsWow64Process() {
  return FSystem->IsWow64Process();
}

// A system library is read from the system folder, never from wherever the search path would
// find a file of that name first (the program's folder, the current one).
std::optional<quint64> TWindowsPlatform::FileVersion(const QString& aFileName) {
  const QString lPath = SystemFolder() + QLatin1Char('/') + aFileName;
  return FSystem->FileVersion(WindowsPath(lPath).toStdWString());
}

TOsVersion TWindowsPlatform::OsVersion() {
  const win32::TVersion lVersion = FSystem->OsVersion();
  return {lVersion.Major, lVersion.Minor, lVersion.Build};
}

// The program offers the agent's installers for x86 and x64 only; any other machine (ARM64)
// gets the x64 one, which such a machine runs emulated.
TProcessorArchitecture TWindowsPlatform::NativeArchitecture() {
  return FSystem->NativeArchitecture() == win32::TArchitecture::X86 ? paX86 : paAMD64;
}

QString TWindowsPlatform::SystemFolder() {
  return QtPath(QString::fromStdWString(FSystem->SystemFolder()));
}

QString TWindowsPlatform::ProgramDataFolder() {
  return QtPath(QString::fromStdWString(FSystem->ProgramDataFolder())) +
         QStringLiteral("/Corvalle");
}

QString TWindowsPlatform::SystemMessage(quint32 aCode) {
  return QString::fromStdWString(FSystem->SystemMessage(aCode));
}

quint32 TWindowsPlatform::EnableShutdownPrivilege() {
  return FSystem->EnableShutdownPrivilege();
}

quint32 TWindowsPlatform::RestartSystem(quint32 aReason) {
  return FSystem->RestartSystem(aReason);
}

bool TWindowsPlatform::IsElevated() {
  return FSystem->IsElevated();
}

bool TWindowsPlatform::IsNetworkLogon() {
  return FSystem->IsNetworkLogon();
}

quint32 TWindowsPlatform::StartElevated(const QStringList& aArguments) {
  std::vector<std::wstring> lArguments;
  for (const QString& lArgument : aArguments)
    lArguments.push_back(lArgument.toStdWString());
  return FSystem->StartElevated(lArguments);
}

TTaskScheduler& TWindowsPlatform::TaskScheduler() {
  return FTaskScheduler;
}

quint32 TWindowsPlatform::MakePrivateFolder(const QString& aPath) {
  return FSystem->MakePrivateFolder(WindowsPath(aPath).toStdWString());
}
