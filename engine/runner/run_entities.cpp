/*
 * Stores a run's entities under numeric handles, with their values in arrays beside them, so that
 * a value can change without making a new entity. An entity that lags behind its values is brought
 * up to date when it is read. The list of entities may be shared with a copy of these entries and
 * is copied before a write. order_ lists the entries shown and positions_ is its inverse, so the
 * two must change together. During a trial the former state is logged before a change, and the
 * trial's end puts it back.
 */
#include "engine/runner/run_entities.h"

#include <optional>
#include <utility>

#include "engine/base/errors.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {

// An id keeps its number after its entry is erased, so having a handle does not yet mean that an
// entry is held.
std::optional<EntityHandle> RunEntities::handleOf(const std::string& id) const {
  const std::optional<EntityHandle> handle = handles_->find(id);
  if (!handle || !holds(*handle)) return std::nullopt;
  return handle;
}

std::optional<EntityHandle> RunEntities::cashHandleOf(const std::string& id) const {
  const std::optional<EntityHandle> handle = handleOf(id);
  return handle ? cashHandleAt(*handle) : std::nullopt;
}

std::optional<EntityHandle> RunEntities::cashHandleAt(EntityHandle handle) const {
  const auto* holding = holds(handle) ? dynCast<BasicEntity>(&fields(handle)) : nullptr;
  if (holding == nullptr || holding->entityType() != EntityType::cash) return std::nullopt;
  return handle;
}

// Although const, this may replace the stored entity. A lagging one is cloned and not edited in
// place, because others may hold the old object and must go on seeing its old values.
const EntityPtr& RunEntities::entity(EntityHandle handle) const {
  if (!lagging_[handle]) return (*entities_)[handle];
  EntityPtr& stored = ownEntities()[handle];
  std::shared_ptr<Entity> current = stored->clone();
  current->value = values_[handle];
  current->inflationAdjustedValue = adjustedValues_[handle];
  stored = std::move(current);
  // fields_ is a raw pointer to the stored entity and must move with it, or it would point at an
  // object that may be gone.
  fields_[handle] = stored.get();
  lagging_[handle] = false;
  madeHere_[handle] = true;
  return stored;
}

const EntityPtr* RunEntities::find(const std::string& id) const {
  const std::optional<EntityHandle> handle = handleOf(id);
  return handle ? &entity(*handle) : nullptr;
}

// Copies the list of pointers, not the entities, so after this an entity held by both lists has a
// use count of at least two.
std::vector<EntityPtr>& RunEntities::takeEntities() const {
  entities_ = entities_ == nullptr ? std::make_shared<std::vector<EntityPtr>>()
                                   : std::make_shared<std::vector<EntityPtr>>(*entities_);
  return *entities_;
}

Entity& RunEntities::writableEntity(EntityHandle handle) {
  // A trial keeps the entity it replaces to put it back.
  if (trial_.log) logEntity(handle);
  // Once the list is this entries' own, an entity a copy shares counts that copy as a holder.
  EntityPtr& stored = ownEntities()[handle];
  // Only an entity these entries made is not const; one nothing else holds may change.
  if (!madeHere_[handle] || stored.use_count() != 1) {
    // In a trial the log has just become another holder, so the write lands on a clone and the
    // logged entity stays as it was.
    stored = stored->clone();
    fields_[handle] = stored.get();
    madeHere_[handle] = true;
  }
  auto& writable = const_cast<Entity&>(*stored);
  // Values may have moved ahead of the entity, so they are written in before the caller sees it;
  // after that the entity no longer lags.
  writable.value = values_[handle];
  writable.inflationAdjustedValue = adjustedValues_[handle];
  lagging_[handle] = false;
  return writable;
}

const EntityPtr& RunEntities::at(const std::string& id) const {
  if (const EntityPtr* entity = find(id)) return *entity;
  throw ArgumentError("Key not found in map", "key");
}

EntityHandle RunEntities::insertOrAssign(const std::string& id, EntityPtr entity) {
  return insertOrAssign(handles_->intern(id), std::move(entity));
}

// Replacing an entry keeps its place in the order; a new one goes to the end. The arrays are grown
// first because logging reads them at this handle, and logging comes before any of them is
// overwritten. A null entity is accepted and counts as value 0.
EntityHandle RunEntities::insertOrAssign(EntityHandle handle, EntityPtr entity) {
  std::vector<EntityPtr>& entities = ownEntities();
  growTo(entities, handle);
  growTo(fields_, handle);
  growTo(values_, handle);
  growTo(adjustedValues_, handle);
  growTo(lagging_, handle);
  growTo(madeHere_, handle);
  if (handle >= positions_.size()) positions_.resize(static_cast<size_t>(handle) + 1, absent);
  if (trial_.log) {
    logEntity(handle);
    if (positions_[handle] == absent) logOrder();
  }
  EntityPtr& stored = entities[handle];
  if (positions_[handle] == absent) {
    positions_[handle] = order_.size();
    order_.push_back(handle);
    // The revision moves for a new entry or a change of kind or entity type, not for a new value,
    // so what was worked out from the keys survives ordinary updates.
    bumpRevision();
  } else if (stored == nullptr || entity == nullptr || stored->kind() != entity->kind() ||
             stored->entityType() != entity->entityType()) {
    bumpRevision();
  }
  storeValue(handle, entity ? entity->value : 0);
  adjustedValues_[handle] = entity ? entity->inflationAdjustedValue : 0;
  lagging_[handle] = false;
  // The caller may still hold the entity, so it does not count as made here, and a later write
  // will clone it.
  madeHere_[handle] = false;
  // Taken before the move on the next line, which leaves the parameter empty.
  fields_[handle] = entity.get();
  stored = std::move(entity);
  return handle;
}

bool RunEntities::erase(const std::string& id) {
  const std::optional<EntityHandle> handle = handleOf(id);
  if (!handle) return false;
  if (trial_.log) {
    logEntity(*handle);
    logOrder();
  }
  const size_t position = positions_[*handle];
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(position));
  positions_[*handle] = absent;
  ownEntities()[*handle] = nullptr;
  fields_[*handle] = nullptr;
  // Later entries have moved up by one: erasing position 2 of five puts those at 3 and 4 at 2 and
  // 3.
  renumberFrom(position);
  bumpRevision();
  return true;
}

void RunEntities::clear() {
  refuseInTrial();
  // A list shared with a copy is let go of; one of these entries' own keeps its storage.
  if (entities_.use_count() > 1) entities_ = nullptr;
  for (const EntityHandle handle : order_) {
    positions_[handle] = absent;
    fields_[handle] = nullptr;
    if (entities_ != nullptr) (*entities_)[handle] = nullptr;
  }
  order_.clear();
  bumpRevision();
}

// Hides entries by shortening the order; their entities and values stay stored. The returned order
// must be handed to showAgain to bring them back.
std::vector<EntityHandle> RunEntities::showOnly(const std::vector<EntityHandle>& kept) {
  if (trial_.log) logOrder();
  std::vector<EntityHandle> fullOrder = order_;
  for (const EntityHandle handle : order_) positions_[handle] = absent;
  order_ = kept;
  renumberFrom(0);
  bumpRevision();
  return fullOrder;
}

// With a full order of 1, 2, 3 of which 2 was shown, and 4 entered meanwhile, the result is 1, 2,
// 3, 4.
void RunEntities::showAgain(std::vector<EntityHandle> fullOrder) {
  if (trial_.log) logOrder();
  const std::vector<EntityHandle> shown = std::exchange(order_, std::move(fullOrder));
  for (const EntityHandle handle : shown) positions_[handle] = absent;
  renumberFrom(0);
  // Entries entered while hidden follow the full order.
  for (const EntityHandle handle : shown) {
    if (positions_[handle] != absent) continue;
    positions_[handle] = order_.size();
    order_.push_back(handle);
  }
  bumpRevision();
}

// Starts a trial by noting how far the log reaches, so that its end takes back just what came
// after. The outermost trial empties the log, while an inner one adds to the same log behind it.
// Trials must end in the reverse of the order they started.
RunEntities::Trial::Trial(RunEntities& entries, EntityTrialLog& log) : entries_(entries), outer_(entries.trial_.start) {
  if (entries.trial_.log == nullptr) {
    log.values.clear();
    log.bases.clear();
    log.ledgerCount = 0;
    log.marks.clear();
    log.orderCount = 0;
  } else if (entries.trial_.log != &log) {
    throw ArgumentError("A trial within a trial must share its log", "log");
  }
  start_ = {.values = log.values.size(),
            .bases = log.bases.size(),
            .ledgers = log.ledgerCount,
            .marks = log.marks.size(),
            .orders = log.orderCount,
            .keyRevision = entries.keyRevision()};
  entries.trial_.log = &log;
  entries.trial_.start = &start_;
}

// The changes are always taken back; nothing here keeps a trial's outcome. The log is let go of
// when the outermost trial ends.
RunEntities::Trial::~Trial() {
  entries_.takeBackTrial(start_);
  entries_.trial_.start = outer_;
  if (outer_ == nullptr) entries_.trial_.log = nullptr;
}

// Must run before the value is changed. The entity's pointer is logged too, so that the rollback
// can tell whether the entity was rebuilt in between.
void RunEntities::logValue(EntityHandle handle) {
  trial_.log->values.push_back({.handle = handle,
                                .value = values_[handle],
                                .adjustedValue = adjustedValues_[handle],
                                .lagging = lagging_[handle],
                                .fields = fields_[handle]});
}

void RunEntities::logEntity(EntityHandle handle) {
  logValue(handle);
  EntityTrialLog::Value& logged = trial_.log->values.back();
  logged.replacesEntity = true;
  logged.madeHere = madeHere_[handle];
  logged.entity = entities_ != nullptr ? (*entities_)[handle] : nullptr;
}

void RunEntities::logBasis(EntityHandle handle) {
  const double* basis = costBases_.find(handle);
  trial_.log->bases.push_back({.handle = handle, .basis = basis ? std::optional<double>(*basis) : std::nullopt});
}

void RunEntities::logLedger(EntityHandle handle) {
  EntityTrialLog& log = *trial_.log;
  // Ledger slots are reused: ledgerCount says how many are in use, and the vector never shrinks
  // here, so their storage serves later trials.
  if (log.ledgerCount == log.ledgers.size()) log.ledgers.emplace_back();
  EntityTrialLog::Ledger& logged = log.ledgers[log.ledgerCount++];
  logged.handle = handle;
  if (const HoldingPeriodLedger* ledger = ledgers_.find(handle)) {
    logged.ledger = *ledger;
  } else {
    logged.ledger.reset();
  }
}

void RunEntities::logMark(EntityHandle handle) {
  const DateTime* mark = marks_.find(handle);
  trial_.log->marks.push_back({.handle = handle, .mark = mark ? std::optional<DateTime>(*mark) : std::nullopt});
}

void RunEntities::logOrder() {
  EntityTrialLog& log = *trial_.log;
  // One saved order per trial is enough, since the first is the one to go back to. An inner trial
  // starts at a higher count and so saves its own: the outer one fills slot 0, the inner one slot
  // 1.
  if (log.orderCount > trial_.start->orders) return;
  if (log.orderCount == log.orders.size()) log.orders.emplace_back();
  log.orders[log.orderCount++] = order_;
}

void RunEntities::takeBackTrial(const EntityTrialLog::Start& start) {
  EntityTrialLog& log = *trial_.log;
  // Goes from newest to oldest so that the oldest record of a handle has the last word. A value
  // that went from 100 to 80 to 50 was logged as 100 and 80, and is set to 80 and then 100.
  for (size_t place = log.values.size(); place > start.values; --place) {
    EntityTrialLog::Value& logged = log.values[place - 1];
    const EntityHandle handle = logged.handle;
    if (logged.replacesEntity) {
      ownEntities()[handle] = std::move(logged.entity);
      fields_[handle] = logged.fields;
      madeHere_[handle] = logged.madeHere;
    }
    storeValue(handle, logged.value);
    adjustedValues_[handle] = logged.adjustedValue;
    // An entity made meanwhile holds the trial's values.
    lagging_[handle] = logged.lagging || fields_[handle] != logged.fields;
  }
  log.values.erase(log.values.begin() + static_cast<std::ptrdiff_t>(start.values), log.values.end());
  for (size_t place = log.bases.size(); place > start.bases; --place) {
    const EntityTrialLog::Basis& logged = log.bases[place - 1];
    if (logged.basis) {
      // The entry had a basis before the trial, so that one is set again; one first given in the
      // trial is erased.
      costBases_.set(logged.handle, *logged.basis);
    } else {
      costBases_.erase(logged.handle);
    }
  }
  log.bases.erase(log.bases.begin() + static_cast<std::ptrdiff_t>(start.bases), log.bases.end());
  for (size_t place = log.ledgerCount; place > start.ledgers; --place) {
    EntityTrialLog::Ledger& logged = log.ledgers[place - 1];
    if (logged.ledger) {
      // The log keeps the trial's ledger in exchange, and its storage for the next trial.
      std::swap(ledgers_.entry(logged.handle), *logged.ledger);
    } else {
      ledgers_.erase(logged.handle);
    }
  }
  log.ledgerCount = start.ledgers;
  for (size_t place = log.marks.size(); place > start.marks; --place) {
    const EntityTrialLog::Mark& logged = log.marks[place - 1];
    if (logged.mark) {
      marks_.set(logged.handle, *logged.mark);
    } else {
      marks_.erase(logged.handle);
    }
  }
  log.marks.erase(log.marks.begin() + static_cast<std::ptrdiff_t>(start.marks), log.marks.end());
  if (log.orderCount > start.orders) {
    // Positions are cleared for the trial's order before the swap, so an entry added in the trial
    // ends up absent.
    for (const EntityHandle handle : order_) positions_[handle] = absent;
    // The log keeps the trial's order in exchange, and its storage for the next trial.
    std::swap(order_, log.orders[start.orders]);
    renumberFrom(0);
    log.orderCount = start.orders;
  }
  // The keys stand as they did, so what was worked out for them holds again.
  keyRevision_.value = start.keyRevision;
}

// Sets positions for the entries listed from here on. Handles that have left the order are not
// touched; the caller marks those absent.
void RunEntities::renumberFrom(size_t position) {
  for (; position < order_.size(); ++position) positions_[order_[position]] = position;
}

// Sums the entries in the order, so hidden ones do not count. The value is passed apart from the
// entity's fields, so a lagging entity need not be rebuilt.
double RunEntities::netWorth() const {
  double total = 0.0;
  for (const EntityHandle handle : order_) total += netWorthShare(fields(handle), value(handle));
  return total;
}

double RunEntities::inflationAdjustedNetWorth() const {
  double total = 0.0;
  for (const EntityHandle handle : order_) total += netWorthShare(fields(handle), inflationAdjustedValue(handle));
  return total;
}

OrderedMap<std::string, EntityPtr> RunEntities::toMap() const {
  OrderedMap<std::string, EntityPtr> map;
  // Goes through entity(), so the map receives entities that carry their current values.
  for (const EntityHandle handle : order_) map.insertOrAssign(id(handle), entity(handle));
  return map;
}

std::vector<std::string> RunEntities::keys() const {
  std::vector<std::string> keys;
  keys.reserve(order_.size());
  for (const EntityHandle handle : order_) keys.push_back(id(handle));
  return keys;
}

}  // namespace kestrova::engine
