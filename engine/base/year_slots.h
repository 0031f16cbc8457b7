#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova::engine {

// Values by year for a run that moves on year by year and holds a few years at a time: a short
// list in year order, so that moving on to a new year allocates nothing once the list has room,
// where a map would make and free a node for every year.
template <typename Value>
class YearSlots {
 public:
  // The value of `year`, made empty when there is none; valid until the next call that adds or
  // lets go of a year.
  Value& operator[](int64_t year) {
    const auto place = std::lower_bound(slots_.begin(), slots_.end(), year,
                                        [](const Slot& slot, int64_t of) { return slot.first < of; });
    if (place != slots_.end() && place->first == year) return place->second;
    return slots_.insert(place, Slot{year, Value{}})->second;
  }

  // The latest year held; none when empty.
  std::optional<int64_t> latestYear() const {
    if (slots_.empty()) return std::nullopt;
    return slots_.back().first;
  }

  // Lets go of the values of the years before `year`.
  void eraseBefore(int64_t year) {
    slots_.erase(slots_.begin(),
                 std::find_if(slots_.begin(), slots_.end(), [year](const Slot& slot) { return slot.first >= year; }));
  }

 private:
  using Slot = std::pair<int64_t, Value>;
  std::vector<Slot> slots_;
};

}  // namespace kestrova::engine
