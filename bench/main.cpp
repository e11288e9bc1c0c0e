// corvalle-bench: runs the benchmarks whose name contains the optional filter argument, each
// printing one line "<name> <value>" to stdout.

#include "benchmark.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// In the order they run. A benchmark that shares its work with the one before it (the search
// and its memory peak) reuses that work rather than doing it again.
constexpr TBenchmark Benchmarks[] = {
    {"sim_search_50k_ms", SimSearch50kMs},
    {"sim_search_50k_peak_rss_mb", SimSearch50kPeakRssMb},
    {"list_build_10k_ms", ListBuild10kMs},
    {"list_build_10k_ratio", ListBuild10kRatio},
    {"filter_keystroke_10k_ms", FilterKeystroke10kMs},
    {"filter_narrowing_10k_ms", FilterNarrowing10kMs},
    {"list_10k_rss_mb", List10kRssMb},
    {"list_empty_rss_mb", ListEmptyRssMb},
    {"list_bytes_per_row", ListBytesPerRow},
    {"sim_search_100k_ms", SimSearch100kMs},
    {"list_build_100k_ms", ListBuild100kMs},
    {"filter_keystroke_100k_ms", FilterKeystroke100kMs},
    {"filter_narrowing_100k_ms", FilterNarrowing100kMs},
    {"list_100k_rss_mb", List100kRssMb},
    {"install_progress_10k_ms", InstallProgress10kMs},
    {"cli_search_demo_ms", CliSearchDemoMs},
    {"startup_demo_ms", StartupDemoMs},
    {"startup_demo_rss_mb", StartupDemoRssMb},
};

bool Selected(const TBenchmark& aBenchmark, const char* aFilter) {
  return !aFilter || std::strstr(aBenchmark.Name, aFilter) != nullptr;
}

int RunSelected(const char* aFilter) {
  int lRun = 0;
  for (const TBenchmark& lBenchmark : Benchmarks) {
    if (!Selected(lBenchmark, aFilter))
      continue;
    const double lValue = lBenchmark.Run();
    std::printf("%s %.1f\n", lBenchmark.Name, lValue);
    std::fflush(stdout);
    ++lRun;
  }
  return lRun;
}

} // namespace

int main(int aArgc, char* aArgv[]) {
  // The list benchmarks make widgets; without a display they draw off screen.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication lApplication(aArgc, aArgv);
  if (aArgc > 2) {
    std::fprintf(stderr, "usage: %s [name filter]\n", aArgv[0]);
    return 2;
  }
  const char* lFilter = aArgc == 2 ? aArgv[1] : nullptr;
  try {
    if (RunSelected(lFilter) == 0) {
      std::fprintf(stderr, "no benchmark matches \"%s\"\n", lFilter);
      return 1;
    }
  } catch (const std::exception& lError) {
    std::fprintf(stderr, "benchmark failed: %s\n", lError.what());
    return 1;
  }
  return 0;
}
