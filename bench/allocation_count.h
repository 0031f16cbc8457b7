#pragma once

#include <cstdint>

namespace kestrova::bench {

// How many times the calling thread has called the global operator new so far. The bench
// program replaces operator new to count; each thread counts its own, so threads running side by
// side do not see each other's allocations.
int64_t allocationCount();

}  // namespace kestrova::bench
