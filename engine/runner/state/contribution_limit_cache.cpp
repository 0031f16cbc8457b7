#include "engine/runner/state/contribution_limit_cache.h"

#include <algorithm>
#include <tuple>

namespace kestrova::engine {

std::pair<const ContributionLimitCache::Entry*, bool> ContributionLimitCache::emplace(Key key,
                                                                                      std::optional<double> limit) {
  const auto& [year, owner, type] = key;
  if (const Entry* known = find(year, owner, type)) return {known, false};
  // After the entries of the same and earlier years: a run mostly adds a year after the last.
  const auto place = std::find_if(entries_->rbegin(), entries_->rend(),
                                  [of = year](const Entry& entry) { return std::get<0>(entry.first) <= of; });
  return {&*entries_->emplace(place.base(), key, limit), true};
}

const ContributionLimitCache::Entry* ContributionLimitCache::find(int64_t year, OwnerNumber owner,
                                                                  RetirementContributionType type) const {
  // From the latest year down to the one asked for: a run mostly asks for its latest, or for a
  // year after it, which finds none at once.
  for (auto entry = entries_->rbegin(); entry != entries_->rend(); ++entry) {
    const auto& [entryYear, entryOwner, entryType] = entry->first;
    if (entryYear < year) break;
    if (entryYear == year && entryType == type && entryOwner == owner) return &*entry;
  }
  return nullptr;
}

}  // namespace kestrova::engine
