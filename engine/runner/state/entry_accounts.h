#pragma once

#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/entity_handles.h"

namespace kestrova::engine {

// The account the accounts table enters each number of a set-up's numbering in, by its place among
// the keys of the table: worked out once at the set-up from the number's id, then only read.
class EntryAccounts {
 public:
  static constexpr size_t none = std::numeric_limits<size_t>::max();

  EntryAccounts() = default;
  EntryAccounts(const EntityHandles& numbering, const AccountTables& tables);

  // The place of the account the table enters `handle`'s id in; none for no account, and for a
  // number outside the numbering.
  size_t enteredPlace(EntityHandle handle) const { return handle < entered_.size() ? entered_[handle] : none; }

 private:
  std::vector<size_t> entered_;
};

// The accounts of a run's entries: the set-up's, but for the holdings the run entered in an
// account, which it keeps apart, each number once.
class RunEntryAccounts {
 public:
  explicit RunEntryAccounts(const EntryAccounts& setUp) : setUp_(&setUp) {}

  size_t enteredPlace(EntityHandle handle) const {
    for (const auto& [known, place] : entered_) {
      if (known == handle) return place;
    }
    return setUp_->enteredPlace(handle);
  }
  // Enters the holding under `handle` in the account at `place`; none for an account outside the
  // table.
  void enter(EntityHandle handle, size_t place);

 private:
  const EntryAccounts* setUp_;
  std::vector<std::pair<EntityHandle, size_t>> entered_;
};

}  // namespace kestrova::engine
