#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kestrova::ui {

// The values an editor handed its host that the host has not handed back yet, oldest first.
// A host publishes a turn of the event loop or more behind the edits, so it may hand back an
// older one while the user is already typing the next: an editor that knows the value as its
// own keeps its working copy instead of reading it again. Values compare by == (a `shared_ptr`:
// the very object).
template <typename T>
class OwnEchoes {
 public:
  void emitted(T value) {
    // A host that never answers would have the list grow without end.
    if (inFlight_.size() == limit) inFlight_.erase(inFlight_.begin());
    inFlight_.push_back(std::move(value));
  }

  // Whether `value` is one this editor emitted; it and every older one are forgotten.
  bool isOwnEcho(const T& value) {
    const auto found = std::find(inFlight_.rbegin(), inFlight_.rend(), value);
    if (found == inFlight_.rend()) return false;
    inFlight_.erase(inFlight_.begin(), found.base());
    return true;
  }

  // Whether the newest value emitted has come back (or nothing was emitted).
  bool settled() const { return inFlight_.empty(); }

  void forget() { inFlight_.clear(); }

 private:
  static constexpr size_t limit = 64;
  std::vector<T> inFlight_;
};

}  // namespace kestrova::ui
