#include "simulated_platform.h"

#include "command_line.h"
#include "platform/platform_errors.h"
#include "sim/agent.h"
#include "sim/caller_logon.h"
#include "sim/machine.h"
#include "sim/machine_error.h"
#include "sim/machine_profile.h"
#include "sim/message_table.h"
#include "sim/simulated_programs.h"
#include "simulated_answer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>

const char* const TSimulatedPlatform::MachineVariable = "CORVALLE_MACHINE";

namespace {

// Where a program word of a command line leads: a file path as it stands (relative to the
// current folder), or a bare name found on the search path.
QString ResolveProgram(const QString& aProgram) {
  if (aProgram.contains(QLatin1Char('/')))
    return aProgram;
  return QStandardPaths::findExecutable(aProgram);
}

// The command line for /bin/sh: the program Windows would have found, quoted for the shell,
// followed by the arguments as written.
QString ShellCommand(const QString& aProgramPath, const QString& aArgumentText) {
  QString lQuoted = aProgramPath;
  lQuoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QStringLiteral("'%1' %2").arg(lQuoted, aArgumentText);
}

void EndProgram() {
  if (QCoreApplication* lApplication = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        lApplication, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace

TSimulatedPlatform::TSimulatedPlatform(std::shared_ptr<sim::TMachine> aMachine)
    : FMachine(std::move(aMachine)), FRegistry(*FMachine), FTaskScheduler(FMachine),
      FRestartHandler(EndProgram) {}

QString TSimulatedPlatform::DefaultMachineFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("corvalle/machine"));
}

namespace {

QString NamedMachineFolder() {
  const QString lNamed = qEnvironmentVariable(TSimulatedPlatform::MachineVariable);
  return lNamed.isEmpty() ? TSimulatedPlatform::DefaultMachineFolder() : lNamed;
}

std::unique_ptr<TSimulatedPlatform>
OpenMachine(const std::function<std::unique_ptr<sim::TMachine>()>& aOpen) {
  try {
    return std::make_unique<TSimulatedPlatform>(aOpen());
  } catch (const sim::EMachineError& lError) {
    throw EPlatformError(lError.Message());
  }
}

// The window makes a machine from a folder's profile when it first opens it; a program that only
// opens machines says how to make one.
QString UnmadeMachineMessage(const QString& aFolder) {
  return QStringLiteral("%1: holds a profile but no machine yet (no %2): start the window once on "
                        "this folder, or make the machine in a new folder with corvalle-sim "
                        "create FOLDER --profile %3")
      .arg(aFolder, sim::TMachine::DatastoreFileName,
           QDir(aFolder).filePath(sim::TMachine::ProfileFileName));
}

} // namespace

std::unique_ptr<TSimulatedPlatform> TSimulatedPlatform::OpenDefault() {
  return OpenMachine([] {
    return sim::TMachine::OpenOrCreate(NamedMachineFolder(), sim::TMachineProfile::Demo());
  });
}

std::unique_ptr<TSimulatedPlatform> TSimulatedPlatform::OpenExisting() {
  const QString lFolder = NamedMachineFolder();
  return OpenMachine([&] {
    if (sim::TMachine::HoldsProfileOnly(lFolder)) // fails for a folder that can't be read
      throw sim::EMachineError(UnmadeMachineMessage(lFolder));
    if (!QFileInfo(lFolder).isDir())
      throw sim::EMachineError(QStringLiteral("%1: no such machine folder").arg(lFolder));
    return sim::TMachine::Open(lFolder);
  });
}

quint32 TSimulatedPlatform::Launch(const QString& aCommandLine, bool aWait, quint32* aExitCode) {
  const TCommandLine lCommand = ParseCommandLine(
      aCommandLine, [](const QString& aPath) { return QFileInfo(ResolveProgram(aPath)).isFile(); });
  const QFileInfo lProgram(ResolveProgram(lCommand.Program));
  if (lCommand.Program.isEmpty() || !lProgram.isFile())
    return ERROR_FILE_NOT_FOUND;

  const QString lPath = lProgram.absoluteFilePath();
  if (aWait) {
    if (std::optional<quint32> lExitCode =
            FMachine->RunSimulatedExecutable(lPath, lCommand.Arguments)) {
      *aExitCode = *lExitCode;
      return ERROR_SUCCESS;
    }
  } else if (sim::TMachine::IsSimulatedExecutable(lPath)) {
    std::shared_ptr<sim::TMachine> lMachine = FMachine;
    QThreadPool::globalInstance()->start([lMachine, lPath, lArguments = lCommand.Arguments] {
      lMachine->RunSimulatedExecutable(lPath, lArguments);
    });
    return ERROR_SUCCESS;
  }

  if (!lProgram.isExecutable())
    return ERROR_ACCESS_DENIED;
  const QStringList lShellArguments{QStringLiteral("-c"),
                                    ShellCommand(lPath, lCommand.ArgumentText)};
  if (!aWait)
    return QProcess::startDetached(QStringLiteral("/bin/sh"), lShellArguments)
               ? ERROR_SUCCESS
               : ERROR_FILE_NOT_FOUND;
  QProcess lProcess;
  lProcess.setProcessChannelMode(QProcess::ForwardedChannels);
  lProcess.start(QStringLiteral("/bin/sh"), lShellArguments);
  if (!lProcess.waitForStarted(-1))
    return ERROR_FILE_NOT_FOUND;
  lProcess.waitForFinished(-1);
  *aExitCode = quint32(lProcess.exitCode());
  return ERROR_SUCCESS;
}

std::shared_ptr<IAgentObject> TSimulatedPlatform::CreateObject(const QString& aClassName) {
  return sim::TSimAgent::CreateObject(FMachine, aClassName);
}

quint32 TSimulatedPlatform::StartProcess(const QString& aCommandLine) {
  return Launch(aCommandLine, false, nullptr);
}

quint32 TSimulatedPlatform::RunProcess(const QString& aCommandLine, quint32& aExitCode) {
  return Launch(aCommandLine, true, &aExitCode);
}

// The system's facts live in the machine's datastore. The calls that have no error code to give
// answer a datastore that can't be read with nothing known: no version, no WOW64, plain x86.
std::optional<bool> TSimulatedPlatform::IsWow64Process() {
  return SimulatedAnswer(std::optional<bool>(), [&] {
    return NativeArchitecture() == paAMD64 &&
           FMachine->FactField("os", "processBits").toInt() == 32;
  });
}

std::optional<quint64> TSimulatedPlatform::FileVersion(const QString& aFileName) {
  if (aFileName.compare(QLatin1String("wuapi.dll"), Qt::CaseInsensitive) != 0)
    return std::nullopt;
  const QJsonValue lVersion =
      SimulatedAnswer(QJsonValue(), [&] { return FMachine->FactField("agent", "wuapiVersion"); });
  if (!lVersion.isString())
    return std::nullopt;
  quint64 lPacked = 0;
  for (const QString& lPart : lVersion.toString().split(QLatin1Char('.')))
    lPacked = (lPacked << 16) | lPart.toUShort();
  return lPacked;
}

TOsVersion TSimulatedPlatform::OsVersion() {
  const QJsonObject lOs =
      SimulatedAnswer(QJsonObject(), [&] { return FMachine->Fact("os").toObject(); });
  return TOsVersion{quint32(lOs.value("major").toInt()), quint32(lOs.value("minor").toInt()),
                    quint32(lOs.value("build").toInt())};
}

TProcessorArchitecture TSimulatedPlatform::NativeArchitecture() {
  return SimulatedAnswer(paX86, [&] {
    return FMachine->FactField("os", "architecture").toString() == QLatin1String("AMD64") ? paAMD64
                                                                                          : paX86;
  });
}

QString TSimulatedPlatform::SystemFolder() {
  return FMachine->SystemFolder();
}

QString TSimulatedPlatform::ProgramDataFolder() {
  return QDir(FMachine->Folder()).filePath(QStringLiteral("ProgramData/Corvalle"));
}

// Only the simulated executables a trusted maker signed pass the simulated machine's check.
quint32 TSimulatedPlatform::VerifyFileTrust(const QString& aFilePath) {
  return sim::TSimulatedPrograms::VerifyTrust(aFilePath);
}

QString TSimulatedPlatform::SystemMessage(quint32 aCode) {
  return sim::TMessageTable::Text(aCode);
}

// The machine keeps what Windows keeps in its registry (the process's rights, what a restart
// completes) in its datastore: when that fails, these calls answer as over a damaged registry.
quint32 TSimulatedPlatform::EnableShutdownPrivilege() {
  return SimulatedAnswer(ERROR_REGISTRY_CORRUPT, [&] {
    // Only an elevated process holds the privilege it could enable.
    if (!FMachine->CallerIsElevated())
      return ERROR_NOT_ALL_ASSIGNED;
    FShutdownPrivilegeEnabled = true;
    return ERROR_SUCCESS;
  });
}

bool TSimulatedPlatform::IsElevated() {
  return SimulatedAnswer(false, [&] { return FMachine->CallerIsElevated(); });
}

bool TSimulatedPlatform::IsNetworkLogon() {
  return sim::CallerLogon() == sim::TLogon::Remote;
}

// The simulated machine's rights are a fact of its profile, the same for every program on it:
// there is nothing to elevate to.
quint32 TSimulatedPlatform::StartElevated(const QStringList&) {
  return ERROR_NOT_SUPPORTED;
}

quint32 TSimulatedPlatform::RestartSystem(quint32 aReason) {
  Q_UNUSED(aReason);
  if (!FShutdownPrivilegeEnabled)
    return ERROR_PRIVILEGE_NOT_HELD;
  if (const quint32 lError = SimulatedAnswer(ERROR_REGISTRY_CORRUPT, [&] {
        FMachine->Restart();
        return ERROR_SUCCESS;
      }))
    return lError;
  if (FRestartHandler)
    FRestartHandler();
  return ERROR_SUCCESS;
}

// The simulated machine's accounts are the one user it runs as: the folder is that user's alone.
quint32 TSimulatedPlatform::MakePrivateFolder(const QString& aPath) {
  if (!QDir().mkpath(aPath))
    return ERROR_ACCESS_DENIED;
  return QFile::setPermissions(aPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner)
             ? ERROR_SUCCESS
             : ERROR_ACCESS_DENIED;
}
