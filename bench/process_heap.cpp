// Replaces the global operator new and delete of the program with malloc and free, counting the
// bytes held across all threads: a start projects on worker threads and frees on others.
#include "bench/process_heap.h"

#include <atomic>
#include <cstdlib>

#include "bench/heap_block.h"

namespace {

std::atomic<int64_t> heldBytes = 0;
std::atomic<int64_t> peakBytes = 0;

void raisePeakTo(int64_t held) {
  int64_t peak = peakBytes.load(std::memory_order_relaxed);
  while (held > peak && !peakBytes.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
}

}  // namespace

namespace kestrova::bench {

int64_t processHeapBytes() {
  return heldBytes.load();
}

int64_t peakProcessHeapBytes() {
  return peakBytes.load();
}

void resetPeakProcessHeapBytes() {
  peakBytes.store(heldBytes.load());
}

}  // namespace kestrova::bench

void* operator new(std::size_t size) {
  void* memory = kestrova::bench::allocateHeapBlock(size);
  const int64_t bytes = kestrova::bench::heapBlockBytes(memory);
  raisePeakTo(heldBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes);
  return memory;
}

void operator delete(void* memory) noexcept {
  heldBytes.fetch_sub(kestrova::bench::heapBlockBytes(memory), std::memory_order_relaxed);
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  operator delete(memory);
}
