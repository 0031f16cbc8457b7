#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/runner/holding_handles.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// The handle each entry of a run's entities map has in a holding table, by map position, looked
// up on first use and kept while the map keeps its keys and the table is the same. An entry whose
// id has no handle yet gets none here: numbering ids ahead of the run would change the order the
// table's slots are visited in. A caller that makes the handle later may store it here.
class EntryHandles {
 public:
  // The handle of the entry at `position` of `entities` in `table`. Valid until a call on another
  // map revision or table.
  std::optional<HoldingHandle>& at(const OrderedMap<std::string, EntityPtr>& entities,
                                   const std::shared_ptr<HoldingHandles>& table, size_t position);

 private:
  struct Entry {
    bool lookedUp = false;
    std::optional<HoldingHandle> handle;
  };

  std::vector<Entry> entries_;
  std::shared_ptr<HoldingHandles> table_;
  uint64_t keyRevision_ = 0;
};

}  // namespace kestrova::engine
