#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/runner/state/owner_numbering.h"
#include "engine/runner/state/scratch_loan.h"
#include "engine/tax/retirement_contribution_type.h"

namespace kestrova::engine {

// By year, owner and plan kind: the annual limit, none when no limit applies. A run resolves a
// few a year; the storage comes from, and goes back to, the run's scratch.
class ContributionLimitCache {
 public:
  using Key = std::tuple<int64_t, OwnerNumber, RetirementContributionType>;
  using Entry = std::pair<Key, std::optional<double>>;
  using Entries = std::vector<Entry>;

  explicit ContributionLimitCache(Entries* scratch = nullptr) : entries_(scratch) {}

  // Adds `limit` for `key` unless the key has one: the key's entry, valid until the next call,
  // and whether it was added.
  std::pair<const Entry*, bool> emplace(Key key, std::optional<double> limit);
  // The key's entry; null when it has none.
  const Entry* find(int64_t year, OwnerNumber owner, RetirementContributionType type) const;

  size_t size() const { return entries_->size(); }
  // In year order, the limits of a year in the order they were added.
  Entries::const_iterator begin() const { return entries_->begin(); }
  Entries::const_iterator end() const { return entries_->end(); }

 private:
  ScratchLoan<Entries> entries_;
};

}  // namespace kestrova::engine
