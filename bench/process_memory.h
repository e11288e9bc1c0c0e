#pragma once

// The resident memory of this process, as Linux reports it in /proc/self/status.
namespace ProcessMemory {

// The peak resident set size (VmHWM) in mebibytes; 0 when the system doesn't tell.
double PeakResidentMb();

// Gives the memory the allocator keeps after frees back to the system, then starts the peak
// anew from what is resident now, so that a benchmark's peak is its own and not that of the
// set-up before it. False when the system can't restart the peak.
bool RestartPeak();

// The bytes the allocator has handed out and not got back; 0 when the allocator doesn't tell.
double HeapBytesInUse();

} // namespace ProcessMemory
