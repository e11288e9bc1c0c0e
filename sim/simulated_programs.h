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
//
// A program may carry its maker's signature: the maker's name and a digest of the program and its
// settings, which the machine's trust check compares with the file as it is.
struct TSimulatedExecutable {
  QString Program;
  QJsonObject Settings;
  QJsonObject Signature; // empty: unsigned
};

class TSimulatedPrograms {
public:
  // The standalone installer of Windows Update Agent 7.6 (7.6.7600.320) that ends with aExitCode;
  // it raises the agent only when it ends in success or with a restart pending (3010). Signed by
  // its maker.
  static TSimulatedExecutable AgentInstaller(quint32 aExitCode);

  // The maker of the agent's installer, whose signature the machine trusts.
  static const QString TrustedMaker;
  // The executable signed by the trusted maker.
  static TSimulatedExecutable Signed(TSimulatedExecutable aExecutable);
  // The machine's trust check of a file: ERROR_SUCCESS for a simulated executable signed by the
  // trusted maker and unchanged since, else the trust check's error.
  static quint32 VerifyTrust(const QString& aFilePath);

  static std::optional<TSimulatedExecutable> Read(const QString& aFilePath);
  // Throws EMachineError when the file can't be written.
  static void Write(const QString& aFilePath, const TSimulatedExecutable& aExecutable);
  // The exit code; an unknown program fails the way a damaged executable does.
  static quint32 Run(TMachine& aMachine, const TSimulatedExecutable& aExecutable,
                     const QStringList& aArguments);
};

} // namespace sim
