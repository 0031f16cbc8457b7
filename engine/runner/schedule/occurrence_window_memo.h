#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/base/date_time.h"
#include "engine/base/frequency.h"

namespace kestrova::engine {

// The occurrences of one flow in one window, and whether they can all be paid at the amount of
// the first.
struct RecurringWindowShape {
  std::optional<DateTime> firstOccurrence;
  int64_t occurrenceCount = 0;
  // Every occurrence lies in the first one's calendar year and needs no proration.
  bool uniform = true;
};

// Every input of a window's shape.
struct RecurringWindowKey {
  Frequency frequency;
  int64_t anchor;
  int64_t windowStart;
  int64_t windowEnd;
  int64_t millisecondTag;
  std::optional<int64_t> flowEnd;
  std::optional<int64_t> flowStart;
  int64_t planStart;
  bool operator==(const RecurringWindowKey&) const = default;
};

// A monthly recurrence's window from its anchor, for counting loan instalments.
struct MonthlyWindowKey {
  int64_t anchor;
  int64_t windowStart;
  int64_t windowEnd;
  bool operator==(const MonthlyWindowKey&) const = default;
};

struct RecurringWindowKeyHash {
  size_t operator()(const RecurringWindowKey& key) const;
};

struct MonthlyWindowKeyHash {
  size_t operator()(const MonthlyWindowKey& key) const;
};

// The shapes and instalment counts of the windows a schedule's runs have met. A key holds every
// input of its answer, and a schedule has finitely many windows.
class OccurrenceWindowMemo {
 public:
  // The shape kept for `key`, else the one `make` gives, kept for the next ask.
  template <typename Make>
  const RecurringWindowShape& shapeOf(const RecurringWindowKey& key, Make make) {
    if (const auto found = shapes_.find(key); found != shapes_.end()) return found->second;
    return shapes_.emplace(key, make()).first->second;
  }
  template <typename Make>
  int64_t monthlyCountOf(const MonthlyWindowKey& key, Make make) {
    if (const auto found = monthlyCounts_.find(key); found != monthlyCounts_.end()) return found->second;
    return monthlyCounts_.emplace(key, make()).first->second;
  }
  void clear() {
    shapes_.clear();
    monthlyCounts_.clear();
  }

 private:
  std::unordered_map<RecurringWindowKey, RecurringWindowShape, RecurringWindowKeyHash> shapes_;
  std::unordered_map<MonthlyWindowKey, int64_t, MonthlyWindowKeyHash> monthlyCounts_;
};

}  // namespace kestrova::engine
