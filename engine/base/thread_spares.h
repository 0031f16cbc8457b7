#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace kestrova::engine {

// Cleared objects a thread keeps between uses, so that the storage they grew need not be allocated
// again. At most `Capacity` are kept; their room is reserved up front so that giving one back never
// allocates (it may happen in a destructor). Spares past the capacity are freed.
template <typename T, std::size_t Capacity>
class ThreadSpares {
 public:
  // A kept object as it was given back, or none.
  static std::unique_ptr<T> take() {
    std::vector<std::unique_ptr<T>>& kept = spares();
    if (kept.empty()) return nullptr;
    std::unique_ptr<T> spare = std::move(kept.back());
    kept.pop_back();
    return spare;
  }

  static bool hasRoom() { return spares().size() < Capacity; }

  static void giveBack(std::unique_ptr<T> spare) {
    if (hasRoom()) spares().push_back(std::move(spare));
  }

 private:
  static std::vector<std::unique_ptr<T>>& spares() {
    thread_local std::vector<std::unique_ptr<T>> kept = [] {
      std::vector<std::unique_ptr<T>> reserved;
      reserved.reserve(Capacity);
      return reserved;
    }();
    return kept;
  }
};

}  // namespace kestrova::engine
