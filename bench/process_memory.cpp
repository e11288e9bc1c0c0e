#include "process_memory.h"

#include <fstream>
#include <sstream>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ProcessMemory {

namespace {

// The value of one "Name:   1234 kB" line of /proc/self/status, in kibibytes.
double StatusKb(const std::string& aField) {
  std::ifstream lStatus("/proc/self/status");
  std::string lLine;
  while (std::getline(lStatus, lLine)) {
    if (lLine.rfind(aField + ':', 0) != 0)
      continue;
    std::istringstream lValue(lLine.substr(aField.size() + 1));
    double lKb = 0;
    lValue >> lKb;
    return lKb;
  }
  return 0;
}

} // namespace

double PeakResidentMb() {
  return StatusKb("VmHWM") / 1024.0;
}

double HeapBytesInUse() {
#ifdef __GLIBC__
  const struct mallinfo2 lInfo = mallinfo2();
  return double(lInfo.uordblks) + double(lInfo.hblkhd);
#else
  return 0;
#endif
}

bool RestartPeak() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  // "5" resets the peak resident set size to the current one (Linux 4.0 and later).
  std::ofstream lClearRefs("/proc/self/clear_refs");
  lClearRefs << "5";
  lClearRefs.flush();
  return lClearRefs.good();
}

} // namespace ProcessMemory
