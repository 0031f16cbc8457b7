/*
 * Hashes the memo's two window keys, mixing in every field that their equality compares, so equal
 * keys always hash alike.
 */
#include "engine/runner/schedule/occurrence_window_memo.h"

#include <climits>
#include <functional>

#include "engine/base/hash_combine.h"

namespace kestrova::engine {

size_t RecurringWindowKeyHash::operator()(const RecurringWindowKey& key) const {
  const std::hash<int64_t> hash;
  size_t seed = static_cast<size_t>(key.frequency);
  // An absent flow bound hashes as INT64_MIN; a real bound of that value would only collide, since
  // key equality still compares the optionals.
  for (const int64_t part : {key.anchor, key.windowStart, key.windowEnd, key.millisecondTag,
                             key.flowEnd.value_or(INT64_MIN), key.flowStart.value_or(INT64_MIN), key.planStart}) {
    seed = seed * 31 + hash(part);
  }
  return seed;
}

size_t MonthlyWindowKeyHash::operator()(const MonthlyWindowKey& key) const {
  const std::hash<int64_t> hash;
  return hashCombine(hashCombine(hash(key.anchor), hash(key.windowStart)), hash(key.windowEnd));
}

}  // namespace kestrova::engine
