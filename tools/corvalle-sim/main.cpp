// corvalle-sim: the command line of the simulated Windows machine.
#include "sim/machine.h"
#include "sim/machine_error.h"
#include "sim/machine_profile.h"
#include "sim/offline_catalogue.h"
#include "sim/scheduled_tasks.h"
#include "sim/simulated_programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cstdio>
#include <optional>

namespace {

const char* const Usage =
    "usage: corvalle-sim create DIR [--profile FILE]   make a machine (the demo machine by "
    "default)\n"
    "       corvalle-sim show DIR                      print the machine's current state as JSON\n"
    "       corvalle-sim reset DIR                     put the machine back to its profile\n"
    "       corvalle-sim catalog DIR OUT               write the machine's offline update "
    "catalogue to OUT\n"
    "       corvalle-sim installer OUT [--exit-code N] [--unsigned]\n"
    "                                                  write a simulated agent installer that "
    "exits with N (0),\n"
    "                                                  signed by the agent's maker unless "
    "--unsigned\n"
    "       corvalle-sim run-task DIR NAME             the machine's task scheduler: run the "
    "queued task NAME\n"
    "                                                  as the system account, to its end\n";

// An exit code as the command line gives it: digits only, within 32 bits.
std::optional<quint32> ExitCode(const QString& aText) {
  static const QRegularExpression lDigits(QStringLiteral("^[0-9]+$"));
  bool lOk = false;
  const quint32 lCode = aText.toUInt(&lOk);
  if (!lOk || !lDigits.match(aText).hasMatch())
    return std::nullopt;
  return lCode;
}

// Output files may go to a folder that is still to be made; the write names any failure.
void MakeFolderOf(const QString& aFilePath) {
  QDir().mkpath(QFileInfo(aFilePath).absolutePath());
}

// installer OUT [--exit-code N] [--unsigned], the options before or after OUT.
int WriteInstaller(QStringList aArguments) {
  const bool lUnsigned = aArguments.removeAll(QStringLiteral("--unsigned")) > 0;
  std::optional<quint32> lExitCode = 0u;
  if (const qsizetype lAt = aArguments.indexOf(QStringLiteral("--exit-code")); lAt >= 0) {
    lExitCode = ExitCode(aArguments.value(lAt + 1));
    aArguments.remove(lAt, qMin<qsizetype>(2, aArguments.size() - lAt));
  }
  if (!lExitCode || aArguments.size() != 1) {
    std::fputs(Usage, stderr);
    return 2;
  }
  const QString lFilePath = aArguments[0];
  sim::TSimulatedExecutable lInstaller = sim::TSimulatedPrograms::AgentInstaller(*lExitCode);
  if (lUnsigned)
    lInstaller.Signature = QJsonObject();
  MakeFolderOf(lFilePath);
  sim::TSimulatedPrograms::Write(lFilePath, lInstaller);
  std::fprintf(stderr, "corvalle-sim: wrote %s agent installer that exits with %u to %s\n",
               lUnsigned ? "an unsigned" : "a signed", *lExitCode, qPrintable(lFilePath));
  return 0;
}

int Run(const QStringList& aArguments) {
  const QString lCommand = aArguments.value(0);
  const QString lFolder = aArguments.value(1);
  if (lCommand == "create" &&
      (aArguments.size() == 2 || (aArguments.size() == 4 && aArguments[2] == "--profile"))) {
    const QJsonObject lProfile = aArguments.size() == 4 ? sim::TMachineProfile::Load(aArguments[3])
                                                        : sim::TMachineProfile::Demo();
    sim::TMachine::Create(lFolder, lProfile);
    std::fprintf(stderr, "corvalle-sim: made a machine in %s\n", qPrintable(lFolder));
    return 0;
  }
  if (lCommand == "show" && aArguments.size() == 2) {
    const QByteArray lJson = QJsonDocument(sim::TMachine::Open(lFolder)->State()).toJson();
    std::fwrite(lJson.constData(), 1, size_t(lJson.size()), stdout);
    return 0;
  }
  if (lCommand == "reset" && aArguments.size() == 2) {
    sim::TMachine::Open(lFolder)->Reset();
    std::fprintf(stderr, "corvalle-sim: %s is back to its profile\n", qPrintable(lFolder));
    return 0;
  }
  if (lCommand == "catalog" && aArguments.size() == 3) {
    MakeFolderOf(aArguments[2]);
    sim::TOfflineCatalogue::Write(*sim::TMachine::Open(lFolder), aArguments[2]);
    std::fprintf(stderr, "corvalle-sim: wrote the offline catalogue of %s to %s\n",
                 qPrintable(lFolder), qPrintable(aArguments[2]));
    return 0;
  }
  if (lCommand == "run-task" && aArguments.size() == 3) {
    sim::TScheduledTasks(*sim::TMachine::Open(lFolder)).RunQueued(aArguments[2]);
    return 0;
  }
  if (lCommand == "installer")
    return WriteInstaller(aArguments.mid(1));
  std::fputs(Usage, stderr);
  return 2;
}

} // namespace

int main(int argc, char* argv[]) {
  QCoreApplication lApplication(argc, argv);
  try {
    return Run(QCoreApplication::arguments().mid(1));
  } catch (const sim::EMachineError& lError) {
    std::fprintf(stderr, "corvalle-sim: %s\n", qPrintable(lError.Message()));
    return 1;
  }
}
