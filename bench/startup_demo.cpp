// startup_demo_ms: the window program against the demo machine without simulated delays, from
// starting its process to the window shown and idle after its first search (`corvalle --search`,
// quitting then by CORVALLE_QUIT_WHEN_READY), in milliseconds; the median of several runs, after
// one that warms the system's caches. startup_demo_rss_mb: the peak resident memory of those
// runs.

#include "benchmark.h"

#include "sim/machine.h"
#include "sim/machine_profile.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int Runs = 9;

double RunOnce(const QString& aMachine, const QString& aRules) {
  QProcess lProcess;
  QProcessEnvironment lEnvironment = QProcessEnvironment::systemEnvironment();
  lEnvironment.insert("CORVALLE_MACHINE", aMachine);
  lEnvironment.insert("CORVALLE_RULES", aRules);
  lEnvironment.insert("CORVALLE_QUIT_WHEN_READY", "1");
  lProcess.setProcessEnvironment(lEnvironment);
  QElapsedTimer lTimer;
  lTimer.start();
  lProcess.start(QStringLiteral(CORVALLE_PROGRAM), {"--search"});
  if (!lProcess.waitForFinished(60000) || lProcess.exitCode() != 0)
    throw std::runtime_error("corvalle --search failed: " +
                             lProcess.readAllStandardError().toStdString());
  return double(lTimer.nsecsElapsed()) / 1e6;
}

struct TStartup {
  double MedianMs = 0;
  double PeakRssMb = 0;
};

TStartup Measure() {
  QTemporaryDir lFolder;
  const QString lMachine = lFolder.filePath(QStringLiteral("machine"));
  const QString lRules = lFolder.filePath(QStringLiteral("rules.json"));
  QJsonObject lProfile = sim::TMachineProfile::Demo();
  lProfile.insert("timing", QJsonObject{{"searchSeconds", 0},
                                        {"installSecondsPerUpdate", 0},
                                        {"uninstallSecondsPerUpdate", 0}});
  sim::TMachine::Create(lMachine, lProfile);
  RunOnce(lMachine, lRules);
  std::vector<double> lTimes;
  for (int i = 0; i < Runs; ++i)
    lTimes.push_back(RunOnce(lMachine, lRules));
  std::nth_element(lTimes.begin(), lTimes.begin() + Runs / 2, lTimes.end());
  // The largest peak of the processes this one has started and waited for: the window's, as
  // the command line's runs before it are smaller.
  rusage lUsage{};
  getrusage(RUSAGE_CHILDREN, &lUsage);
  return {lTimes[Runs / 2], double(lUsage.ru_maxrss) / 1024.0};
}

const TStartup& Startup() {
  static const TStartup lStartup = Measure();
  return lStartup;
}

} // namespace

double StartupDemoMs() {
  return Startup().MedianMs;
}

double StartupDemoRssMb() {
  return Startup().PeakRssMb;
}
