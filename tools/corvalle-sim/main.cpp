// corvalle-sim: the command line of the simulated Windows machine.
#include "sim/machine.h"
#include "sim/machine_error.h"
#include "sim/machine_profile.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <cstdio>

namespace {

const char* const Usage =
    "usage: corvalle-sim create DIR [--profile FILE]   make a machine (the demo machine by default)\n"
    "       corvalle-sim show DIR                      print the machine's current state as JSON\n"
    "       corvalle-sim reset DIR                     put the machine back to its profile\n";

int Run(const QStringList& aArguments) {
  const QString lCommand = aArguments.value(0);
  const QString lFolder = aArguments.value(1);
  if (lCommand == "create" && (aArguments.size() == 2 || (aArguments.size() == 4 && aArguments[2] == "--profile"))) {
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
