#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/financial_assumption.h"
#include "engine/plan/withdrawal_account_bucket.h"
#include "engine/results/bucket_amounts.h"
#include "engine/results/compact_period_summaries.h"
#include "engine/results/period_flow_figures.h"
#include "engine/results/period_holding_yield.h"
#include "engine/results/period_tax_figures.h"
#include "engine/results/plan_projection_snapshot.h"
#include "engine/results/projection_period_summary.h"
#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/state/owner_net_worth.h"
#include "engine/runner/state/period_yield_sources.h"
#include "engine/runner/state/run_entities.h"
#include "engine/state/entity.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/state/financial_snapshot.h"

namespace kestrova::engine {

// What a run hands over to close one period.
struct PeriodCloseInputs {
  DateTime eventTime;
  // The run's entities with their cost bases.
  const RunEntities* entities = nullptr;
  const std::vector<EntityPtr>* derivedEntities = nullptr;
  const std::vector<EntityPtr>* taxEntities = nullptr;
  // The tax expenses and the federal computation kept as figures, in their places among the tax
  // entities; may be null.
  const std::vector<PeriodTaxFigure>* taxFigures = nullptr;
  const PeriodFederalComputation* federalComputation = nullptr;
  // The holdings' yields kept as figures, in their places among the derived entities; may be null.
  const std::vector<PeriodHoldingYield>* holdingYields = nullptr;
  // Their sources; null when they are.
  const PeriodYieldSources* yieldSources = nullptr;
  // The paid expenses kept as figures, in their places among the derived entities; may be null.
  const std::vector<PeriodExpenseFigure>* expenseFigures = nullptr;
  // The same for the paid incomes.
  const std::vector<PeriodIncomeFigure>* incomeFigures = nullptr;
  // January 1 of the period's year.
  DateTime periodStart;
  // The sum of the entity values when the period began.
  double periodStartValue = 0;
  double inflationIndex = 1;
  std::vector<FinancialAssumption> assumptions;
  bool keepSnapshots = false;
  bool keepSummaries = false;
  // Withdrawals of the period by bucket name.
  const BucketAmounts* withdrawalsByBucket = nullptr;
  // Build the year-end financial snapshot even without detailed snapshots.
  bool captureFinancialSnapshot = false;
  std::vector<PlanProjectionSnapshot>* snapshots = nullptr;
  CompactPeriodSummaries* summaries = nullptr;
};

struct PeriodCloseResult {
  double endValue = 0;
  DateTime nextPeriodStart;
  std::optional<FinancialSnapshot> projectedSnapshot;
};

// Closes a run's period: turns its working entities back into accounts, assets and debts,
// records the year's projection snapshot and summary, and starts the next period. One per
// run; it keeps nothing between periods but the buckets of the holdings' yields and where the
// net worth's holdings stand.
class SnapshotEventHandler {
 public:
  using OwnerLookup = OwnerNetWorth::OwnerLookup;
  using OwnersRevision = OwnerNetWorth::OwnersRevision;

  // The start snapshot belongs to the runner's set-up, `resolver`, the owner lookup and its
  // revision to the run; all of them outlive the handler.
  SnapshotEventHandler(const FinancialSnapshot& startSnapshot, EntityAccountResolver& resolver, OwnerLookup ownerLookup,
                       OwnersRevision ownersRevision = {});

  PeriodCloseResult handleSnapshotEvent(const PeriodCloseInputs& inputs) const;
  // The withdrawal bucket of the account holding `entity`, or none.
  std::optional<WithdrawalAccountBucket> resolveBucketForEntity(const Entity& entity) const;
  // The same for the entities of a yield source.
  std::optional<WithdrawalAccountBucket> resolveBucketForYield(const PeriodYieldSource& source) const;

 private:
  using EntityMap = RunEntities;
  using AmountsByType = OrderedMap<EntityType, double>;

  // The holdings the run made inside accounts, by account id and type; tiny amounts are left out.
  OrderedMap<std::string, AmountsByType> buildRuntimeExtrasByAccount(const EntityMap& entities) const;
  // The start snapshot's accounts, assets and debts as they stand at `time`.
  FinancialSnapshot buildProjectedFinancialSnapshot(const DateTime& time, const EntityMap& entities) const;

  const FinancialSnapshot& startSnapshot_;
  EntityAccountResolver& resolver_;
  OwnerLookup ownerLookup_;
  OwnersRevision ownersRevision_;
  std::unordered_set<std::string> snapshotHoldingIds_;
  // The bucket of a holding's yields of one id ending, by holding key. The resolver remembers its
  // answer for an entity id until a holding is entered, which changes its tables' revision, and
  // the yields of one holding and ending share their id: the answer holds for the revision.
  struct KnownYieldBucket {
    std::string_view idEnding;
    std::optional<uint64_t> revision;
    std::optional<WithdrawalAccountBucket> bucket;
  };
  mutable std::vector<std::vector<KnownYieldBucket>> yieldBuckets_;
  // Made at the first year end that needs it: runs that keep no summary never do.
  mutable std::optional<OwnerNetWorth> ownerNetWorth_;
};

}  // namespace kestrova::engine
