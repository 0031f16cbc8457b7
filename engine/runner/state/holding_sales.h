#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/run_state.h"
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
// The id and name of that gain; the id is "<holding id>_<realisedGainIdEnding(shortTerm)>".
std::string realisedGainId(const Entity& holding, bool shortTerm);
std::string_view realisedGainIdEnding(bool shortTerm);
std::string realisedGainName(const Entity& holding, bool shortTerm);

// Sells up to `amount` of the holding under `holding` in `state`, never more than its value:
// lowers its value and cost basis and, when `usesLedger`, takes the proceeds out of its
// holding-period ledger, long-term value first. A holding sold without its ledger counts as held
// long-term. Books nothing; a sale of 0.01 or less does not happen.
HoldingSale sellFromHolding(RunState& state, EntityHandle holding, const DateTime& time, double amount,
                            bool usesLedger);

// A sale of this much or less does not happen.
inline constexpr double holdingSaleTolerance = 0.01;

// A holding offered for sale, with its kind and value as they stood when the offer was listed.
struct SaleCandidate {
  EntityHandle handle;
  EntityType type;
  double value;
};

// The candidate the entry under `handle` makes now.
inline SaleCandidate saleCandidate(const RunEntities& entities, EntityHandle handle) {
  return {handle, entities.fields(handle).entityType(), entities.value(handle)};
}

// Sells `candidates` kind by kind in `sellOrder`, each kind in proportion to the values the
// candidates held when listed, until `remaining` is `stopAt` or less. `sell(handle, amount)` sells
// up to an amount of the holding under `handle` in `entities` and returns the proceeds, which
// lower `remaining`. A sale adds no entity to `entities` and removes none.
template <typename Sell>
void sellByKindInProportion(const RunEntities& entities, std::span<const SaleCandidate> candidates,
                            const std::vector<EntityType>& sellOrder, double& remaining, double stopAt, Sell&& sell) {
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
      if (!entities.holds(candidate.handle)) continue;
      const double value = entities.value(candidate.handle);
      if (dynCast<BasicEntity>(&entities.fields(candidate.handle)) == nullptr || !(value > 0)) continue;
      const double share = last ? left : std::clamp(value / sum * target, 0.0, left);
      if (share <= holdingSaleTolerance) continue;
      const double proceeds = sell(candidate.handle, share);
      if (proceeds > 0) {
        remaining -= proceeds;
        left = std::max(0.0, left - proceeds);
      }
    }
  }
}

}  // namespace kestrova::engine
