/*
 * Resolves map positions to table handles on demand, dropping the whole list once the table, key
 * revision or size differs.
 */
#include "engine/runner/entry_handles.h"

namespace kestrova::engine {

std::optional<HoldingHandle>& EntryHandles::at(const OrderedMap<std::string, EntityPtr>& entities,
                                               const std::shared_ptr<HoldingHandles>& table, size_t position) {
  if (table_ != table || keyRevision_ != entities.keyRevision() || entries_.size() != entities.size()) {
    entries_.assign(entities.size(), Entry{});
    table_ = table;
    keyRevision_ = entities.keyRevision();
  }
  Entry& entry = entries_[position];
  // A missing handle also counts as looked up, so an id numbered later shows here only if the
  // caller stores it.
  if (!entry.lookedUp) {
    entry.handle = table->find(entities.begin()[static_cast<std::ptrdiff_t>(position)].first);
    entry.lookedUp = true;
  }
  return entry.handle;
}

}  // namespace kestrova::engine
