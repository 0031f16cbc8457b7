#pragma once

#include <cstdint>

namespace kestrova::bench {

// The bytes every thread of the process holds through operator new, as the allocator sized the
// blocks, and the most it held since the last reset. The program replaces operator new to count.
int64_t processHeapBytes();
int64_t peakProcessHeapBytes();
// The peak starts again from what the process holds now.
void resetPeakProcessHeapBytes();

}  // namespace kestrova::bench
