#pragma once

// Reading a run's entities by id in tests, failing where an id has no entry.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/runner/state/handle_set.h"
#include "engine/runner/state/run_entities.h"
#include "engine/runner/state/run_state.h"

namespace kestrova::engine {

// The entry of `id`, numbered by the entries' numbering; none without one.
inline std::optional<EntityHandle> handleById(const RunEntities& entities, const std::string& id) {
  return entities.heldAt(entities.handles().setUpHandleOf(id));
}

inline bool containsId(const RunEntities& entities, const std::string& id) {
  return handleById(entities, id).has_value();
}

// The entity under `id` with its values as they stand, or null.
inline EntityPtr entityById(const RunEntities& entities, const std::string& id) {
  const std::optional<EntityHandle> handle = handleById(entities, id);
  return handle ? entities.entity(*handle) : nullptr;
}

inline EntityPtr entityById(const RunState& state, const std::string& id) {
  return entityById(state.entities, id);
}

// The holding data of `id`, null when the numbering has not met the id or the holding has none.
inline const double* costBasisOf(const RunEntities& entities, const std::string& id) {
  const std::optional<EntityHandle> handle = entities.handles().find(id);
  return handle ? entities.costBasis(*handle) : nullptr;
}

inline double* costBasisOf(RunEntities& entities, const std::string& id) {
  const std::optional<EntityHandle> handle = entities.handles().find(id);
  return handle ? entities.costBasis(*handle) : nullptr;
}

inline const HoldingPeriodLedger* ledgerOf(const RunEntities& entities, const std::string& id) {
  const std::optional<EntityHandle> handle = entities.handles().find(id);
  return handle ? entities.ledger(*handle) : nullptr;
}

inline const DateTime* lastValuedOf(const RunEntities& entities, const std::string& id) {
  const std::optional<EntityHandle> handle = entities.handles().find(id);
  return handle ? entities.lastValued(*handle) : nullptr;
}

// The number of `id` among `entities`. Entries made without a set-up number an id they have not
// met in their own numbering, as a fixture enters it; a set-up's numbering is only read.
inline EntityHandle fixtureHandleOf(RunEntities& entities, const std::string& id) {
  if (const std::optional<EntityHandle> handle = entities.handles().find(id)) return *handle;
  if (EntityHandles* own = entities.ownNumbering()) return own->addId(id);
  return entities.handles().require(id);
}

// Enters `entity` under `id`, numbered as fixtureHandleOf numbers it.
inline EntityHandle enterById(RunEntities& entities, const std::string& id, EntityPtr entity) {
  return entities.insertOrAssign(fixtureHandleOf(entities, id), std::move(entity));
}

// The same set, numbering the id when it is new.
inline void setCostBasisOf(RunEntities& entities, const std::string& id, double basis) {
  entities.setCostBasis(fixtureHandleOf(entities, id), basis);
}

inline HoldingPeriodLedger& ledgerEntryOf(RunEntities& entities, const std::string& id) {
  return entities.ledgerEntry(fixtureHandleOf(entities, id));
}

inline void setLastValuedOf(RunEntities& entities, const std::string& id, const DateTime& time) {
  entities.setLastValued(fixtureHandleOf(entities, id), time);
}

inline double costBasisAt(const RunEntities& entities, const std::string& id) {
  if (const double* basis = costBasisOf(entities, id)) return *basis;
  throw std::out_of_range("no cost basis: " + id);
}

inline const HoldingPeriodLedger& ledgerAt(const RunEntities& entities, const std::string& id) {
  if (const HoldingPeriodLedger* ledger = ledgerOf(entities, id)) return *ledger;
  throw std::out_of_range("no ledger: " + id);
}

inline const DateTime& lastValuedAt(const RunEntities& entities, const std::string& id) {
  if (const DateTime* mark = lastValuedOf(entities, id)) return *mark;
  throw std::out_of_range("not valued: " + id);
}

inline bool hasLedger(const RunEntities& entities, const std::string& id) {
  return ledgerOf(entities, id) != nullptr;
}

inline void eraseLedger(RunEntities& entities, const std::string& id) {
  if (const std::optional<EntityHandle> handle = entities.handles().find(id)) entities.eraseLedger(*handle);
}

// Every cost basis by holding id.
inline std::map<std::string, double> costBasesById(const RunEntities& entities) {
  std::map<std::string, double> bases;
  for (EntityHandle handle = 0; handle < entities.handles().size(); ++handle) {
    if (const double* basis = entities.costBasis(handle)) bases.emplace(entities.id(handle), *basis);
  }
  return bases;
}

// Every valuation mark by id.
inline std::map<std::string, DateTime> marksById(const RunEntities& entities) {
  std::map<std::string, DateTime> marks;
  for (EntityHandle handle = 0; handle < entities.handles().size(); ++handle) {
    if (const DateTime* mark = entities.lastValued(handle)) marks.emplace(entities.id(handle), *mark);
  }
  return marks;
}

// The entity under `id`; throws as a map without the key does.
inline EntityPtr entityAt(const RunEntities& entities, const std::string& id) {
  if (EntityPtr entity = entityById(entities, id)) return entity;
  throw ArgumentError("Key not found in map", "key");
}
// Removes the entry of `id`, false when there is none.
inline bool eraseEntry(RunEntities& entities, const std::string& id) {
  const std::optional<EntityHandle> handle = handleById(entities, id);
  return handle && entities.erase(*handle);
}
// Enters `id` into `handles` by its number among `entities`, numbering it when it is new.
inline void insertId(HandleSet& handles, RunEntities& entities, const std::string& id) {
  handles.insert(fixtureHandleOf(entities, id));
}
// The ids of `handles` in their order.
inline std::vector<std::string> idsOf(const HandleSet& handles, const RunEntities& entities) {
  std::vector<std::string> ids;
  for (const EntityHandle handle : handles) ids.push_back(entities.id(handle));
  return ids;
}

// The number of holdings with a cost basis.
inline size_t costBasisCount(const RunEntities& entities) {
  return costBasesById(entities).size();
}

}  // namespace kestrova::engine
