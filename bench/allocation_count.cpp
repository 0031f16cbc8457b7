// Replaces the global operator new and delete of the bench program with malloc and free, counting
// each allocation and the bytes held. The library's array and no-throw forms call these.
#include "bench/allocation_count.h"

#include <cstdlib>
#include <new>

#include "bench/heap_block.h"

namespace {

thread_local int64_t allocations = 0;
thread_local int64_t liveBytes = 0;

}  // namespace

namespace kestrova::bench {

int64_t allocationCount() {
  return allocations;
}

int64_t liveAllocatedBytes() {
  return liveBytes;
}

}  // namespace kestrova::bench

void* operator new(std::size_t size) {
  ++allocations;
  void* memory = kestrova::bench::allocateHeapBlock(size);
  liveBytes += kestrova::bench::heapBlockBytes(memory);
  return memory;
}

void operator delete(void* memory) noexcept {
  liveBytes -= kestrova::bench::heapBlockBytes(memory);
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  operator delete(memory);
}
