#pragma once

#include <cstdint>

namespace kestrova::bench {

// How many times the calling thread has called the global operator new so far. The bench
// program replaces operator new to count; each thread counts its own, so threads running side by
// side do not see each other's allocations.
int64_t allocationCount();

// The bytes the calling thread has allocated through operator new less those it has given back
// through operator delete, as the allocator sized the blocks. A block allocated on one thread and
// given back on another counts on both, so only differences on one thread that frees what it
// allocated, and keeps what it holds, tell how much it holds.
int64_t liveAllocatedBytes();

}  // namespace kestrova::bench
