#pragma once

// A benchmark measures one thing and gives it as one number; main prints it as "<name> <value>".
struct TBenchmark {
  const char* Name;
  double (*Run)();
};

// sim_search_50k.cpp
double SimSearch50kMs();
double SimSearch50kPeakRssMb();

// list_build_10k.cpp
double ListBuild10kMs();
double ListBuild10kRatio();
double FilterKeystroke10kMs();
double FilterNarrowing10kMs();
double List10kRssMb();
double ListBytesPerRow();

// install_progress_10k.cpp
double InstallProgress10kMs();

// cli_search_demo.cpp
double CliSearchDemoMs();

// startup_demo.cpp
double StartupDemoMs();
double StartupDemoRssMb();
