#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/auto_investment.h"
#include "engine/results/bucket_amounts.h"
#include "engine/results/period_flow_figures.h"
#include "engine/results/period_holding_yield.h"
#include "engine/results/period_tax_figures.h"
#include "engine/runner/state/period_yield_sources.h"
#include "engine/runner/state/run_entities.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// Money set aside by incomes for one income-percentage automatic investment and not yet
// invested.
struct AutoInvestmentContext {
  std::shared_ptr<const IncomePercentageAutoInvestment> investment;
  double pendingContribution = 0;
};

// The working state of one run. The execution owns it; the event handlers change it in place.
struct RunState {
  // Every runtime entity (assets, debts, holdings and the entities made during the run) with the
  // cost basis, holding-period ledger and last valuation of each.
  RunEntities entities;
  // The entities derived and the tax entities of the current period; filled while keepDetail
  // holds.
  std::vector<EntityPtr> periodDerived;
  std::vector<EntityPtr> periodTaxEntities;
  // The tax expenses of the current period kept as figures, in their places among
  // periodTaxEntities, and the first federal computation kept so; filled while keepDetail and
  // yieldsAsFigures hold, by the run's tax events alone: no preview's copy has them.
  std::vector<PeriodTaxFigure> periodTaxes;
  std::optional<PeriodFederalComputation> periodFederalComputation;
  // The holdings' yields of the current period that the lean valuation kept as figures, in their
  // places among periodDerived; filled while keepDetail and yieldsAsFigures hold.
  std::vector<PeriodHoldingYield> periodYields;
  // Their sources, kept for the whole run: a holding's sources serve its yields of every year.
  PeriodYieldSources yieldSources;
  // The paid expenses of the current period kept as figures, in their places among periodDerived;
  // filled while keepDetail and yieldsAsFigures hold.
  std::vector<PeriodExpenseFigure> periodExpenses;
  // The same for the incomes paid.
  std::vector<PeriodIncomeFigure> periodIncomes;
  // Withdrawals of the current period by withdrawal bucket; filled only while keepDetail holds.
  BucketAmounts withdrawalAccumulator;
  // The run keeps yearly snapshots or summaries, so handlers keep what they derive.
  bool keepDetail = false;
  // The run keeps yearly snapshots, which show the details of the tax entities as their notes.
  bool keepEntityDetails = false;
  // Nothing the run keeps reads the entities a checkpoint derives, only their figures: the lean
  // valuation runs even while keepDetail holds, and keeps the figures in periodYields.
  bool yieldsAsFigures = false;
  // Set on a settlement preview's copy of the run's holdings when it is made (the run never takes
  // the copy over): the interest booked on its cash reaches no tax year, or the year would count
  // it once more when the run books it.
  bool previewCopy = false;
};

}  // namespace kestrova::engine
