// The blocks behind the operator new that a bench program replaces to count what it allocates:
// malloc's, counted as the allocator sized them.
#pragma once

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace kestrova::bench {

inline void* allocateHeapBlock(std::size_t size) {
  // malloc(0) may give null; new must give a distinct pointer.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

// 0 for null.
inline int64_t heapBlockBytes(void* memory) {
  return memory == nullptr ? 0 : static_cast<int64_t>(malloc_usable_size(memory));
}

}  // namespace kestrova::bench
