// startup_demo_ms: the window program against the demo machine without simulated delays, from
// starting its process to the window shown and idle after its first search (`corvalle --search`,
// quitting then by CORVALLE_QUIT_WHEN_READY), in milliseconds; the median of several runs, after
// one that warms the system's caches. startup_demo_rss_mb: the peak resident memory of one more
// run, read while it runs (which the timed runs don't, so as not to slow them).

#include "benchmark.h"

#include "sim/machine.h"
#include "sim/machine_profile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Runs = 9;
// How often the program's peak is read while it runs. The peak only grows, and the program's
// last moments (drawing once more, ending) add nothing to it.
constexpr int PeakReadMs = 2;

// The peak resident set size of a running process (VmHWM), in mebibytes; 0 once it has ended.
// The system's account of a child's peak would count the pages of this process, which it
// starts as a copy of itself.
double PeakResidentMb(qint64 aProcessId) {
  QFile lStatus(QStringLiteral("/proc/%1/status").arg(aProcessId));
  if (!lStatus.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray& lLine : lStatus.readAll().split('\n'))
    if (lLine.startsWith("VmHWM:"))
      return lLine.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

struct TRun {
  double Ms = 0;
  double PeakRssMb = 0;
};

TRun RunOnce(const QString& aMachine, const QString& aRules, bool aReadPeak = false) {
  QProcess lProcess;
  QProcessEnvironment lEnvironment = QProcessEnvironment::systemEnvironment();
  lEnvironment.insert("CORVALLE_MACHINE", aMachine);
  lEnvironment.insert("CORVALLE_RULES", aRules);
  lEnvironment.insert("CORVALLE_QUIT_WHEN_READY", "1");
  lProcess.setProcessEnvironment(lEnvironment);
  QElapsedTimer lTimer;
  lTimer.start();
  lProcess.start(QStringLiteral(CORVALLE_PROGRAM), {"--search"});
  TRun lRun;
  while (!lProcess.waitForFinished(aReadPeak ? PeakReadMs : 60000)) {
    if (lProcess.state() == QProcess::NotRunning || lTimer.elapsed() > 60000)
      break;
    lRun.PeakRssMb = std::max(lRun.PeakRssMb, PeakResidentMb(lProcess.processId()));
  }
  lRun.Ms = double(lTimer.nsecsElapsed()) / 1e6;
  if (lProcess.state() != QProcess::NotRunning || lProcess.exitCode() != 0)
    throw std::runtime_error("corvalle --search failed: " +
                             lProcess.readAllStandardError().toStdString());
  return lRun;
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
    lTimes.push_back(RunOnce(lMachine, lRules).Ms);
  std::nth_element(lTimes.begin(), lTimes.begin() + Runs / 2, lTimes.end());
  return {lTimes[Runs / 2], RunOnce(lMachine, lRules, true).PeakRssMb};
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
