// cli_search_demo_ms: the whole process of `corvalle-cli search --json` against the demo machine
// without simulated delays, from its start to its end, in milliseconds; the median of several
// runs, after one that warms the system's caches.

#include "benchmark.h"

#include "sim/machine.h"
#include "sim/machine_profile.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Runs = 9;

double RunOnce(const QString& aMachine) {
  QProcess lProcess;
  QProcessEnvironment lEnvironment = QProcessEnvironment::systemEnvironment();
  lEnvironment.insert("CORVALLE_MACHINE", aMachine);
  lProcess.setProcessEnvironment(lEnvironment);
  QElapsedTimer lTimer;
  lTimer.start();
  lProcess.start(QStringLiteral(CORVALLE_CLI_PROGRAM), {"search", "--json"});
  if (!lProcess.waitForFinished(60000) || lProcess.exitCode() != 0)
    throw std::runtime_error("corvalle-cli search failed: " +
                             lProcess.readAllStandardError().toStdString());
  return double(lTimer.nsecsElapsed()) / 1e6;
}

} // namespace

double CliSearchDemoMs() {
  QTemporaryDir lFolder;
  const QString lMachine = lFolder.filePath(QStringLiteral("machine"));
  QJsonObject lProfile = sim::TMachineProfile::Demo();
  lProfile.insert("timing", QJsonObject{{"searchSeconds", 0},
                                        {"installSecondsPerUpdate", 0},
                                        {"uninstallSecondsPerUpdate", 0}});
  sim::TMachine::Create(lMachine, lProfile);
  RunOnce(lMachine);
  std::vector<double> lTimes;
  for (int i = 0; i < Runs; ++i)
    lTimes.push_back(RunOnce(lMachine));
  std::nth_element(lTimes.begin(), lTimes.begin() + Runs / 2, lTimes.end());
  return lTimes[Runs / 2];
}
