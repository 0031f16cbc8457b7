#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/plan/financial_assumption.h"
#include "engine/plan/period.h"
#include "engine/results/bucket_amounts.h"
#include "engine/results/compact_period_summaries.h"
#include "engine/results/owner_amount.h"
#include "engine/results/period_flow_figures.h"
#include "engine/results/period_holding_yield.h"
#include "engine/results/period_tax_figures.h"
#include "engine/results/projection_period_summary.h"
#include "engine/results/projection_tax_key.h"
#include "engine/state/financial_snapshot.h"
#include "engine/tax/tax_expense_figure.h"

namespace kestrova::engine {

// Turns one finished period of a run into its summary. Stateless; reads only its inputs.
struct ProjectionPeriodSummaryBuilder {
  // `networthByOwner` wins when given; otherwise it is built from `projectedSnapshot`, and
  // without either the build throws ArgumentError. `holdingYields` count as the derived entities
  // they stand for, each in its place among `derivedEntities`, and so do `expenseFigures` and `incomeFigures`;
  // each yield's source is one of `yieldSources`, whose buckets `resolveYieldBucket` answers once a build.
  // `taxFigures` and `federalComputation` count as the tax entities they stand for, in their places
  // among `taxEntities`; the positions of the figures' keys are those of `kept`'s table.
  static ProjectionPeriodSummary build(
      const std::optional<OrderedMap<std::string, double>>& networthByOwner, const Period& period,
      const std::vector<FinancialAssumption>& assumptions, const std::vector<EntityPtr>& derivedEntities,
      const std::vector<EntityPtr>& taxEntities, double networthChange, double relativeInflationIndex,
      const BucketAmounts& withdrawalAccumulator, const std::optional<FinancialSnapshot>& projectedSnapshot,
      const BucketResolver& resolveBucket, std::span<const PeriodHoldingYield> holdingYields = {},
      std::span<const PeriodYieldSource> yieldSources = {}, const YieldBucketResolver& resolveYieldBucket = {},
      std::span<const PeriodExpenseFigure> expenseFigures = {}, std::span<const PeriodIncomeFigure> incomeFigures = {});
  // The same summary kept as the next one of `kept`, whose maps are never built.
  static void keep(CompactPeriodSummaries& kept, const std::optional<std::span<const OwnerAmount>>& networthByOwner,
                   const Period& period, const std::vector<FinancialAssumption>& assumptions,
                   const std::vector<EntityPtr>& derivedEntities, const std::vector<EntityPtr>& taxEntities,
                   double networthChange, double relativeInflationIndex, const BucketAmounts& withdrawalAccumulator,
                   const std::optional<FinancialSnapshot>& projectedSnapshot, const BucketResolver& resolveBucket,
                   std::span<const PeriodHoldingYield> holdingYields, std::span<const PeriodYieldSource> yieldSources,
                   const YieldBucketResolver& resolveYieldBucket, std::span<const PeriodExpenseFigure> expenseFigures,
                   std::span<const PeriodIncomeFigure> incomeFigures, std::span<const PeriodTaxFigure> taxFigures = {},
                   const PeriodFederalComputation* federalComputation = nullptr);

  // The category of a tax entity id: federal, payroll, state ("usa_state_ca_..."), local
  // ("usa_local_ny_nyc_income_tax..."), withholding, else other keeping the raw id.
  static ProjectionTaxKey taxKeyFromId(std::string_view id);
  // The same for the id of the entity `figure` stands for.
  static ProjectionTaxKey taxKeyOf(const TaxExpenseFigure& figure);
};

}  // namespace kestrova::engine
