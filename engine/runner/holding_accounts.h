#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/runner/run_entities.h"
#include "engine/state/entity_account_resolver.h"

namespace kestrova::engine {

// The account each entry of a run's entities is held in, by handle, worked out once and kept
// while the entities keep their entries and the resolver its tables. A new or removed entry, or a
// holding entered into the resolver, makes it work them out again; new values and new entities
// under the same ids do not, since the resolver answers by id.
class HoldingAccounts {
 public:
  // The account of each entry of `entities` by handle, as resolveAccountIdForEntity finds it.
  // Valid until the next call, and for the handles of the entries `entities` holds now.
  const std::vector<std::optional<std::string>>& of(const RunEntities& entities, EntityAccountResolver& resolver);

 private:
  std::vector<std::optional<std::string>> accounts_;
  const EntityAccountResolver* resolver_ = nullptr;
  const EntityHandles* handles_ = nullptr;
  uint64_t keyRevision_ = 0;
  uint64_t tablesRevision_ = 0;
};

}  // namespace kestrova::engine
