// corvalle-bench: runs the benchmarks whose name contains the optional filter argument, each
// printing one line "<name> <value>" to stdout.

#include "benchmark.h"

#include <QApplication>
#include <QProcess>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

// In the order they run. The lines of one run share its work (the search and its memory peak,
// the list and its filter), done once. Each run has a process of its own, so that none starts
// from the heap, the caches or the memory peak that another left behind.
constexpr TBenchmark Benchmarks[] = {
    {"sim_search_50k_ms", SimSearch50kMs, "sim_search_50k"},
    {"sim_search_50k_peak_rss_mb", SimSearch50kPeakRssMb, "sim_search_50k"},
    {"list_build_10k_ms", ListBuild10kMs, "list_10k"},
    {"list_build_10k_ratio", ListBuild10kRatio, "list_10k"},
    {"filter_keystroke_10k_ms", FilterKeystroke10kMs, "list_10k"},
    {"filter_narrowing_10k_ms", FilterNarrowing10kMs, "list_10k"},
    {"list_10k_rss_mb", List10kRssMb, "list_10k"},
    {"list_empty_rss_mb", ListEmptyRssMb, "list_10k"},
    {"list_bytes_per_row", ListBytesPerRow, "list_10k"},
    {"sim_search_100k_ms", SimSearch100kMs, "sim_search_100k"},
    {"list_build_100k_ms", ListBuild100kMs, "list_100k"},
    {"filter_keystroke_100k_ms", FilterKeystroke100kMs, "list_100k"},
    {"filter_narrowing_100k_ms", FilterNarrowing100kMs, "list_100k"},
    {"list_100k_rss_mb", List100kRssMb, "list_100k"},
    {"install_progress_10k_ms", InstallProgress10kMs, "install_progress"},
    {"cli_search_demo_ms", CliSearchDemoMs, "cli_search"},
    {"startup_demo_ms", StartupDemoMs, "startup"},
    {"startup_demo_rss_mb", StartupDemoRssMb, "startup"},
};

// The argument that makes a process run one run's lines, given by the process that runs them all.
constexpr const char* RunOption = "--run";

bool Selected(const TBenchmark& aBenchmark, const char* aFilter) {
  return !aFilter || std::strstr(aBenchmark.Name, aFilter) != nullptr;
}

// The selected lines of aRun, here.
void RunHere(const char* aRun, const char* aFilter) {
  for (const TBenchmark& lBenchmark : Benchmarks) {
    if (std::strcmp(lBenchmark.RunName, aRun) != 0 || !Selected(lBenchmark, aFilter))
      continue;
    std::printf("%s %.1f\n", lBenchmark.Name, lBenchmark.Run());
    std::fflush(stdout);
  }
}

// Each run with a selected line in a process of its own, in turn; answers how many lines ran.
int RunSelected(const char* aFilter) {
  int lRun = 0;
  const char* lLastRun = "";
  for (const TBenchmark& lBenchmark : Benchmarks) {
    if (!Selected(lBenchmark, aFilter))
      continue;
    ++lRun;
    if (std::strcmp(lBenchmark.RunName, lLastRun) == 0)
      continue;
    lLastRun = lBenchmark.RunName;
    QStringList lArguments{RunOption, lBenchmark.RunName};
    if (aFilter)
      lArguments << aFilter;
    QProcess lProcess;
    lProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    lProcess.start(QCoreApplication::applicationFilePath(), lArguments);
    if (!lProcess.waitForFinished(-1) || lProcess.exitStatus() != QProcess::NormalExit ||
        lProcess.exitCode() != 0)
      throw std::runtime_error(std::string("the run ") + lLastRun + " failed");
  }
  return lRun;
}

} // namespace

int main(int aArgc, char* aArgv[]) {
  // The list benchmarks make widgets; without a display they draw off screen.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication lApplication(aArgc, aArgv);
  const bool lOneRun = aArgc >= 3 && std::strcmp(aArgv[1], RunOption) == 0;
  const int lFirstFilter = lOneRun ? 3 : 1;
  if (aArgc > lFirstFilter + 1) {
    std::fprintf(stderr, "usage: %s [name filter]\n", aArgv[0]);
    return 2;
  }
  const char* lFilter = aArgc > lFirstFilter ? aArgv[lFirstFilter] : nullptr;
  try {
    if (lOneRun) {
      RunHere(aArgv[2], lFilter);
    } else if (RunSelected(lFilter) == 0) {
      std::fprintf(stderr, "no benchmark matches \"%s\"\n", lFilter);
      return 1;
    }
  } catch (const std::exception& lError) {
    std::fprintf(stderr, "benchmark failed: %s\n", lError.what());
    return 1;
  }
  return 0;
}
