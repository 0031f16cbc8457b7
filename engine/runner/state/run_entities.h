#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/handle_values.h"
#include "engine/runner/state/holding_period_ledger.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// A run's entities (assets, debts, holdings and the entities made during the run) and what the
// run keeps per holding (cost basis, holding-period ledger, the instant it was valued up to), all
// in vectors by handle. The entries iterate in the order they were entered; entering an id again
// keeps its place. A copy shares the numbering, so handles taken from one answer in the other.
//
// An entry is the entity entered, which holds its fields and is never changed, and its values in
// tables by handle (value, inflation-adjusted value, an asset's market value and loan balance, a
// debt's balance), which the run changes in place. An entity with the values as they stand is made
// of both only when an output or a calculator asks for one. A copy holds the same entities with
// tables of its own, so a preview works on a copy and drops it while the run's entries stay as
// they are.
class RunEntities {
 public:
  static constexpr size_t absent = std::numeric_limits<size_t>::max();

  // Entries numbered by a numbering of their own, which starts empty and which only a fixture
  // grows, through ownNumbering().
  RunEntities();
  // The same, starting from an extension of `numbering`, which must outlive the entries: a
  // number `numbering` gave finds its entry here too.
  explicit RunEntities(const EntityHandles& numbering);
  // Entries numbered by `handles`, which a run only reads.
  explicit RunEntities(std::shared_ptr<const EntityHandles> handles) : handles_(std::move(handles)) {}

  const EntityHandles& handles() const { return *handles_; }
  const std::shared_ptr<const EntityHandles>& sharedHandles() const { return handles_; }
  // The numbering of entries made without one, in which a fixture numbers the ids it enters; null
  // for entries numbered by a set-up.
  EntityHandles* ownNumbering() const { return ownNumbering_.get(); }

  // The entries.
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  // The handles of the entries in their order.
  const std::vector<EntityHandle>& inOrder() const { return order_; }
  // Changes whenever an entry is added, removed, hidden or shown, or takes an entity of another
  // kind or type; copies keep it.
  uint64_t keyRevision() const { return keyRevision_.value; }

  // The entry `known` numbers, when the entries hold one. A handle of no numbering, as a set-up
  // gives an id it never met, finds none, and so does one of a numbering whose numbers the
  // entries' numbering does not keep.
  std::optional<EntityHandle> heldAt(const SetUpHandle& known) const {
    if (!handles_->keepsNumbersOf(known.setUp)) return std::nullopt;
    return holds(known.handle) ? std::optional<EntityHandle>(known.handle) : std::nullopt;
  }
  // `handle` when the entries hold a cash holding there; none otherwise.
  std::optional<EntityHandle> cashHandleAt(EntityHandle handle) const;
  bool holds(EntityHandle handle) const { return handle < positions_.size() && positions_[handle] != absent; }
  // Where the entry stands in the order; absent without one.
  size_t positionOf(EntityHandle handle) const { return handle < positions_.size() ? positions_[handle] : absent; }
  const std::string& id(EntityHandle handle) const { return handles_->id(handle); }

  // What follows takes a handle the entries hold.
  double value(EntityHandle handle) const { return values_[handle]; }
  double inflationAdjustedValue(EntityHandle handle) const { return adjustedValues_[handle]; }
  // The entity entered, for every field but its values, which may differ from the entry's: its
  // id, name, kind, type, frequency, dates, sources and terms.
  const Entity& fields(EntityHandle handle) const { return *fields_[handle]; }
  // The same as a source for the entities derived from the entry, which read no value of it.
  const EntityPtr& fieldsSource(EntityHandle handle) const { return fields_[handle]; }
  // The entry's entity with its values as they stand: the entity entered while they are its own,
  // else a copy made now.
  EntityPtr entity(EntityHandle handle) const;

  // Gives the entry the value `value`, its other values as they were.
  void setValue(EntityHandle handle, double value) { storeValue(handle, value); }
  void setInflationAdjustedValue(EntityHandle handle, double value) { adjustedValues_[handle] = value; }

  // What a run changes of a debt or an asset beyond its value: a debt's balance or an asset's
  // loan balance, and an asset's market value. Taken from the entity entered, 0 for other kinds.
  double balanceOwed(EntityHandle handle) const { return balancesOwed_[handle]; }
  double marketValue(EntityHandle handle) const { return marketValues_[handle]; }
  // Gives a debt's entry the balance `balance`, which is its value too.
  void setDebtBalance(EntityHandle handle, double balance) {
    balancesOwed_[handle] = balance;
    setValue(handle, balance);
  }
  // Gives an asset's entry its market value and loan balance; its value is the equity between.
  void setAssetValues(EntityHandle handle, double marketValue, double loanBalance) {
    marketValues_[handle] = marketValue;
    balancesOwed_[handle] = loanBalance;
    setValue(handle, marketValue - loanBalance);
  }

  // Enters `entity` under `handle`, fields and values, at the end unless the handle has an entry,
  // and returns the handle.
  EntityHandle insertOrAssign(EntityHandle handle, EntityPtr entity);
  // Removes the entry under `handle`, false when there is none; later entries keep their order.
  bool erase(EntityHandle handle);
  // Removes every entry; cost bases, ledgers and marks stay.
  void clear();

  // Shows only `kept`, entries in order, until `showAgain` gets the returned full order back;
  // entries entered meanwhile stay entered after it.
  std::vector<EntityHandle> showOnly(const std::vector<EntityHandle>& kept);
  void showAgain(std::vector<EntityHandle> fullOrder);

  // Whether any entry's value, or one an entry removed left behind, is below zero: checks of a
  // sum that only a negative value can make negative skip the sum without one. Kept as a count, so
  // the check after every event walks no entry.
  bool anyValueBelowZero() const { return valuesBelowZero_ > 0; }
  // The sum of the entries' values (or inflation-adjusted values), debts taken off, in order.
  double netWorth() const;
  double inflationAdjustedNetWorth() const;
  // The entries as a map, for what a result keeps.
  OrderedMap<std::string, EntityPtr> toMap() const;
  std::vector<std::string> keys() const;

  // Cost bases by holding; a holding without one counts its own value as basis.
  const double* costBasis(EntityHandle handle) const { return costBases_.find(handle); }
  double* costBasis(EntityHandle handle) { return costBases_.find(handle); }
  // The basis, entered as 0 when the holding has none.
  double& costBasisEntry(EntityHandle handle) { return costBases_.entry(handle); }
  void setCostBasis(EntityHandle handle, double basis) { costBases_.set(handle, basis); }
  void clearCostBases() { costBases_.clear(); }

  // Holding-period ledgers of stock and bond holdings.
  HoldingPeriodLedger* ledger(EntityHandle handle) { return ledgers_.find(handle); }
  const HoldingPeriodLedger* ledger(EntityHandle handle) const { return ledgers_.find(handle); }
  // The ledger, entered empty when the holding has none.
  HoldingPeriodLedger& ledgerEntry(EntityHandle handle) { return ledgers_.entry(handle); }
  void eraseLedger(EntityHandle handle) { ledgers_.erase(handle); }
  void clearLedgers() { ledgers_.clear(); }
  size_t ledgerCount() const { return ledgers_.count(); }

  // The instant up to which each id's entity has been valued.
  const DateTime* lastValued(EntityHandle handle) const { return marks_.find(handle); }
  void setLastValued(EntityHandle handle, const DateTime& time) { marks_.set(handle, time); }
  void clearMarks() { marks_.clear(); }
  bool hasMarks() const { return marks_.count() > 0; }

  // Iterates the entries as (id, entity) pairs in their order.
  class Iterator {
   public:
    Iterator(const RunEntities& entities, size_t position) : entities_(&entities), position_(position) {}
    std::pair<const std::string&, EntityPtr> operator*() const {
      const EntityHandle handle = entities_->order_[position_];
      return {entities_->id(handle), entities_->entity(handle)};
    }
    Iterator& operator++() {
      ++position_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return position_ == other.position_; }

   private:
    const RunEntities* entities_;
    size_t position_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, order_.size()}; }

 private:
  // The one way a value is written, so that the count of values below zero stays right.
  void storeValue(EntityHandle handle, double value) {
    if (values_[handle] < 0) --valuesBelowZero_;
    if (value < 0) ++valuesBelowZero_;
    values_[handle] = value;
  }
  template <typename T>
  static void growTo(std::vector<T>& values, EntityHandle handle) {
    if (handle >= values.size()) values.resize(static_cast<size_t>(handle) + 1);
  }
  void renumberFrom(size_t position);
  // Whether the entry's values are those of the entity entered, bit for bit.
  bool holdsEnteredValues(EntityHandle handle) const;
  void bumpRevision() { keyRevision_.value = ordered_map_detail::freshKeyRevision(); }

  std::shared_ptr<const EntityHandles> handles_;
  // handles_ as the entries' own, when they have one.
  std::shared_ptr<EntityHandles> ownNumbering_;
  // By handle: the entity entered and the entry's values.
  std::vector<EntityPtr> fields_;
  std::vector<double> values_;
  // How many of values_ are below zero.
  size_t valuesBelowZero_ = 0;
  std::vector<double> adjustedValues_;
  std::vector<double> balancesOwed_;
  std::vector<double> marketValues_;
  std::vector<size_t> positions_;
  std::vector<EntityHandle> order_;
  HandleValues<double> costBases_;
  HandleValues<HoldingPeriodLedger> ledgers_;
  HandleValues<DateTime> marks_;
  ordered_map_detail::KeyRevision keyRevision_;
};

}  // namespace kestrova::engine
