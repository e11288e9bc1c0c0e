#pragma once

// A benchmark measures one thing and gives it as one number; main prints it as "<name> <value>".
// The benchmarks of one run share its work, in a process of their own.
struct TBenchmark {
  const char* Name;
  double (*Run)();
  const char* RunName;
};

// sim_search.cpp
double SimSearch50kMs();
double SimSearch50kPeakRssMb();
double SimSearch100kMs();

// list_build.cpp
double ListBuild10kMs();
double ListBuild10kRatio();
double FilterKeystroke10kMs();
double FilterNarrowing10kMs();
double List10kRssMb();
double ListBytesPerRow();
double ListEmptyRssMb();
double ListBuild100kMs();
double FilterKeystroke100kMs();
double FilterNarrowing100kMs();
double List100kRssMb();

// install_progress_10k.cpp
double InstallProgress10kMs();

// cli_search_demo.cpp
double CliSearchDemoMs();

// startup_demo.cpp
double StartupDemoMs();
double StartupDemoRssMb();
