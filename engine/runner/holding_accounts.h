#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/state/entity.h"
#include "engine/state/entity_account_resolver.h"

namespace kestrova::engine {

// The account each entry of a run's entities map is held in, by map position, worked out
// once and kept while the map keeps its keys and the resolver its tables. A new or removed key
// of the map, or a holding entered into the resolver, makes it work them out again; new values
// and new entities under the same keys do not, since the resolver answers by id.
class HoldingAccounts {
 public:
  // The account of each entry of `entities` by position, as resolveAccountIdForEntity finds it.
  // Valid until the next call, and its positions while `entities` keeps its keys.
  const std::vector<std::optional<std::string>>& of(const OrderedMap<std::string, EntityPtr>& entities,
                                                    EntityAccountResolver& resolver);

 private:
  std::vector<std::optional<std::string>> accounts_;
  const EntityAccountResolver* resolver_ = nullptr;
  uint64_t keyRevision_ = 0;
  uint64_t tablesRevision_ = 0;
};

}  // namespace kestrova::engine
