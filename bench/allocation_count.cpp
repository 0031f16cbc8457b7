// Replaces the global operator new and delete of the bench program with malloc and free, counting
// each allocation and the bytes held. The library's array and no-throw forms call these.
#include "bench/allocation_count.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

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
  // malloc(0) may give null; new must give a distinct pointer.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    liveBytes += static_cast<int64_t>(malloc_usable_size(memory));
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  if (memory != nullptr) liveBytes -= static_cast<int64_t>(malloc_usable_size(memory));
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  operator delete(memory);
}
