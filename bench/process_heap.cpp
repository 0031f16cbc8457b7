// Replaces the global operator new and delete of the program with malloc and free, counting the
// bytes held across all threads: a start projects on worker threads and frees on others.
#include "bench/process_heap.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace {

std::atomic<int64_t> heldBytes = 0;
std::atomic<int64_t> peakBytes = 0;

void raisePeakTo(int64_t held) {
  int64_t peak = peakBytes.load(std::memory_order_relaxed);
  while (held > peak && !peakBytes.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
}

// The figure in kB after `field` in /proc/self/status, in bytes.
int64_t statusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  int64_t kilobytes = 0;
  while (status >> name) {
    if (name == field) {
      status >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return 0;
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

int64_t residentBytes() {
  return statusBytes("VmRSS:");
}

int64_t peakResidentBytes() {
  return statusBytes("VmHWM:");
}

void resetPeakResidentBytes() {
  // "5" sets the high-water mark back to the resident size.
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace kestrova::bench

void* operator new(std::size_t size) {
  // malloc(0) may give null; new must give a distinct pointer.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    const auto bytes = static_cast<int64_t>(malloc_usable_size(memory));
    raisePeakTo(heldBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes);
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  if (memory != nullptr) heldBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  operator delete(memory);
}
