/*
 * Works out ahead of the runs what each changing income, expense and fixed-amount investment comes
 * to per year. prepare reads the terms of each source, drops those whose amount stays the same,
 * and stores the rest under the address of the plan's own object, which is how find looks them up
 * later. Amounts that follow inflation are filled in only when no generator could draw or throw;
 * otherwise the entry holds just its years and slot.
 */
#include "engine/runner/setup/flow_annual_amounts.h"

#include <cmath>

#include "engine/runner/setup/annual_amount_terms.h"
#include "engine/runner/setup/run_assumptions.h"
#include "engine/runner/setup/year_step_product_cache.h"
#include "engine/state/casting.h"

namespace kestrova::engine {

namespace {

bool changesFromYearToYear(const AnnualAmountTerms& terms) {
  // A growth rate of exactly 0 counts as no growth, so such a source gets no entry and find
  // answers null for it.
  return terms.isInflationAdjusted || (terms.annualGrowthRate && *terms.annualGrowthRate != 0);
}

}  // namespace

FlowAnnualAmounts FlowAnnualAmounts::prepare(const FinancialPlan& plan,
                                             const std::vector<IncomePtr>& effectiveIncomes) {
  // Unless every generator is pure, asking one could draw from the random source or throw: the
  // runs ask for themselves then.
  RunAssumptions assumptions(plan.assumptionGenerators, false);
  const bool inflationIsFixed = assumptions.allGeneratorsPure();
  YearStepProductCache inflationScales;
  YearStepProductCache growthFactors;
  const AnnualAmountFactors factors{plan.startDate, assumptions, inflationScales, growthFactors};
  // Occurrences fall from the plan's start to its end, read in UTC or in the local zone.
  const int64_t firstYear = plan.startDate.toUtc().year() - 1;
  // One spare year on each side covers the zone shift: a plan from 2030 to 2032 in UTC gets 2029
  // to 2033, a yearCount of 5.
  const int64_t lastYear = plan.endDate.toUtc().year() + 1;

  FlowAnnualAmounts prepared;
  const auto keep = [&](auto& bySource, const auto& source) {
    const AnnualAmountTerms terms = AnnualAmountTerms::of(source);
    if (!changesFromYearToYear(terms)) return;
    // The slot is taken only after the test above, so constant sources use up no number.
    Amounts amounts{.followsInflation = terms.isInflationAdjusted,
                    .firstYear = firstYear,
                    .yearCount = lastYear - firstYear + 1,
                    .byYear = {},
                    .slot = prepared.slotCount_++};
    // Growth alone needs no generator, so those amounts are filled in either way. A skipped source
    // keeps byYear empty, and preparedIn then answers null for every year.
    if (!terms.isInflationAdjusted || inflationIsFixed) {
      for (int64_t year = firstYear; year <= lastYear; ++year) {
        amounts.byYear.push_back(annualAmountInYear(factors, terms, year));
      }
    }
    bySource.insert_or_assign(&source, std::move(amounts));
  };
  for (const IncomePtr& income : effectiveIncomes) keep(prepared.byFlow_, *income);
  for (const ExpensePtr& expense : plan.expenses) keep(prepared.byFlow_, *expense);
  for (const AutoInvestmentPtr& investment : plan.autoInvestments) {
    if (const auto* fixed = dynCast<FixedAmountAutoInvestment>(investment.get())) keep(prepared.byRule_, *fixed);
  }
  return prepared;
}

}  // namespace kestrova::engine
