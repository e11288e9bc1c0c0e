#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace sim {

class TMachine;

// Executables of the simulated machine (its wusa.exe, a simulated agent installer) are files
// that start with a marker line followed by a JSON object naming the program and its settings.
// Running one runs the program's simulation against the machine.
struct TSimulatedExecutable {
  QString Program;
  QJsonObject Settings;
};

class TSimulatedPrograms {
public:
  // The standalone installer of Windows Update Agent 7.6 (7.6.7600.320) that ends with aExitCode;
  // it raises the agent only when it ends in success or with a restart pending (3010).
  static TSimulatedExecutable AgentInstaller(quint32 aExitCode);

  static std::optional<TSimulatedExecutable> Read(const QString& aFilePath);
  // Throws EMachineError when the file can't be written.
  static void Write(const QString& aFilePath, const TSimulatedExecutable& aExecutable);
  // The exit code; an unknown program fails the way a damaged executable does.
  static quint32 Run(TMachine& aMachine, const TSimulatedExecutable& aExecutable,
                     const QStringList& aArguments);
};

} // namespace sim
