#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/runner/holding_handles.h"
#include "engine/runner/preview_accrual_profiles.h"
#include "engine/runner/run_state.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/entity.h"
#include "engine/state/entity_type.h"
#include "engine/state/income.h"

// Selling holdings in a run's state and the entities a sale derives, shared by withdrawals, the
// cash policy and the tax funding.

namespace kestrova::engine {

// What one sale realised: the proceeds and the gain over the cost basis sold, split into its
// short- and long-term parts.
struct HoldingSale {
  double proceeds = 0;
  double shortTermGain = 0;
  double longTermGain = 0;
};

// A one-time income of `amount` drawn out of `source` at `time`, as a distribution out of a
// tax-deferred account is reported.
std::shared_ptr<const Income> distributionIncome(const EntityPtr& source, std::string id, std::string name,
                                                 double amount, const DateTime& time, std::string sourceName);

// The entities a sale of `holding` derives: the cash it raised, and its short- or long-term gain
// (a loss is negative).
BasicEntity saleCashEntity(const EntityPtr& holding, double proceeds);
BasicEntity realisedGainEntity(const EntityPtr& holding, double gain, bool shortTerm);
// The id and name of that gain.
std::string realisedGainId(const Entity& holding, bool shortTerm);
std::string realisedGainName(const Entity& holding, bool shortTerm);

// Sells up to `amount` of the holding in `entry`, never more than its value: lowers its value and
// cost basis in `state` and, when `usesLedger`, takes the proceeds out of its holding-period
// ledger, long-term value first. A holding sold without its ledger counts as held long-term.
// `entry` is the holding's slot in the entities map of `state`, or a copy of it; afterwards the
// slot holds the sold holding. The holding's entity changes in place when `leanProfiles` (the
// run's) lets it, else the slot gets a changed copy. Books nothing; a sale of 0.01 or less does
// not happen.
HoldingSale sellFromHolding(RunState& state, const EntityPtr& entry, const DateTime& time, double amount,
                            bool usesLedger, PreviewAccrualProfiles* leanProfiles = nullptr);

// A holding's own entry in the entities map of a run's state, with the handle of its id in the
// state's holding table once it has one.
struct HeldEntry {
  EntityPtr& slot;
  std::optional<HoldingHandle>& handle;
};

// sellFromHolding on the holding in `held`, which finds its cost basis, ledger and profile by
// handle and so hashes no id once the handle is known; a sale that needs a handle it lacks gives
// `held` the one the table has or makes.
HoldingSale sellFromHolding(RunState& state, HeldEntry held, const DateTime& time, double amount, bool usesLedger,
                            PreviewAccrualProfiles* leanProfiles = nullptr);

// A sale of this much or less does not happen.
inline constexpr double holdingSaleTolerance = 0.01;

// A holding offered for sale, with its kind and value as they stood when the offer was listed.
// `id` points to a string that outlives the list, such as the key of the holding's map entry.
// `position` is where the holding stood in the entities map when listed, if the lister knew it;
// it counts only while the key there is the string `id` points to.
struct SaleCandidate {
  const std::string* id;
  EntityType type;
  double value;
  size_t position = std::numeric_limits<size_t>::max();
};

// The candidate `entity` makes now, its id read from `id`.
inline SaleCandidate saleCandidate(const std::string& id, const Entity& entity) {
  return {&id, entity.entityType(), entity.value};
}
// The candidate of the entry at `position` of an entities map, its id read from the entry's key.
inline SaleCandidate saleCandidate(size_t position, const std::pair<std::string, EntityPtr>& entry) {
  return {&entry.first, entry.second->entityType(), entry.second->value, position};
}

// The holding `candidate` names in `entities`, or null: found at the candidate's position while
// its key is still there, else by id.
inline const EntityPtr* findCandidate(const OrderedMap<std::string, EntityPtr>& entities,
                                      const SaleCandidate& candidate) {
  if (candidate.position < entities.size()) {
    const auto& entry = entities.begin()[static_cast<std::ptrdiff_t>(candidate.position)];
    if (&entry.first == candidate.id) return &entry.second;
  }
  return entities.find(*candidate.id);
}

// Sells `candidates` kind by kind in `sellOrder`, each kind in proportion to the values the
// candidates held when listed, until `remaining` is `stopAt` or less. `sell(entry, amount)` sells
// up to an amount of the holding in `entry`, the holding's slot in `entities`, and returns the
// proceeds, which lower `remaining`. A sale adds no entity to `entities` and removes none.
template <typename Sell>
void sellByKindInProportion(const OrderedMap<std::string, EntityPtr>& entities,
                            const std::vector<SaleCandidate>& candidates, const std::vector<EntityType>& sellOrder,
                            double& remaining, double stopAt, Sell&& sell) {
  for (const EntityType kind : sellOrder) {
    if (kind == EntityType::cash || remaining <= holdingSaleTolerance) continue;
    // The listed values, not the current ones: each candidate stays in its kind's group however
    // the sales go.
    const auto inGroup = [kind](const SaleCandidate& candidate) {
      return candidate.type == kind && candidate.value > 0;
    };
    size_t groupSize = 0;
    double sum = 0.0;
    for (const SaleCandidate& candidate : candidates) {
      if (!inGroup(candidate)) continue;
      ++groupSize;
      sum += candidate.value;
    }
    if (groupSize == 0 || sum <= holdingSaleTolerance) continue;
    const double target = std::min(remaining, sum);
    double left = target;
    size_t position = 0;
    for (const SaleCandidate& candidate : candidates) {
      if (!inGroup(candidate)) continue;
      const bool last = ++position == groupSize;
      if (remaining <= stopAt || left <= stopAt) break;
      const EntityPtr* current = findCandidate(entities, candidate);
      if (current == nullptr || dynCast<BasicEntity>(current->get()) == nullptr || !((*current)->value > 0)) {
        continue;
      }
      const double share = last ? left : std::clamp((*current)->value / sum * target, 0.0, left);
      if (share <= holdingSaleTolerance) continue;
      const double proceeds = sell(*current, share);
      if (proceeds > 0) {
        remaining -= proceeds;
        left = std::max(0.0, left - proceeds);
      }
    }
  }
}

}  // namespace kestrova::engine
