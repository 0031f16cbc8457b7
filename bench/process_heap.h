#pragma once

#include <cstdint>

namespace kestrova::bench {

// The bytes every thread of the process holds through operator new, as the allocator sized the
// blocks, and the most it held since the last reset. The program replaces operator new to count.
int64_t processHeapBytes();
int64_t peakProcessHeapBytes();
// The peak starts again from what the process holds now.
void resetPeakProcessHeapBytes();

// Resident memory of the process from /proc/self/status, in bytes: now, and the most since the
// last reset.
int64_t residentBytes();
int64_t peakResidentBytes();
void resetPeakResidentBytes();

}  // namespace kestrova::bench
