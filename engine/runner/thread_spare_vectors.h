#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/base/thread_local_until_exit.h"

namespace kestrova::engine {

// Vectors given up on a thread, kept with their storage for the next taker on that thread, so
// that work repeated on a thread stops allocating once the storage it needs has been made. Only
// storage passes between takers, never elements. At most `maxKept` vectors of at most
// `maxCapacity` elements are kept; larger or further ones are freed as usual.
template <typename T, std::size_t maxKept, std::size_t maxCapacity>
class ThreadSpareVectors {
 public:
  // An empty vector, with the storage the last one given back had, if any.
  [[gnu::noinline]] static std::vector<T> take() {
    std::vector<std::vector<T>>* kept = spares();
    if (kept == nullptr) return {};
    // Reserved here, where a failure may throw, so that giving back never allocates.
    if (kept->capacity() < maxKept) kept->reserve(maxKept);
    if (kept->empty()) return {};
    std::vector<T> taken = std::move(kept->back());
    kept->pop_back();
    return taken;
  }

  static void giveBack(std::vector<T>&& values) noexcept {
    if (values.capacity() == 0 || values.capacity() > maxCapacity) return;
    std::vector<std::vector<T>>* kept = spares();
    if (kept == nullptr || kept->size() == kept->capacity()) return;
    values.clear();
    kept->push_back(std::move(values));
  }

 private:
  // Null once the thread's spares are gone: whatever gives storage back later on this thread
  // (its other thread-local objects going) then frees it itself.
  static std::vector<std::vector<T>>* spares() {
    return threadLocalUntilExit<std::vector<std::vector<T>>, ThreadSpareVectors>();
  }
};

}  // namespace kestrova::engine
