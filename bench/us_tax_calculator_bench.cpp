// The settlement loop asks the US calculator for a quote many times per simulated year; the
// quote must stay far cheaper than building the tax entities.

#include <benchmark/benchmark.h>

#include "engine/base/date_time.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_rule_pack_repository.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {
namespace {

const DateTime taxEvent = DateTime::utc(2026, 12, 31, 23, 59, 59, 888);

UsTaxRulePackCalculator federalCalculator() {
  TaxContext context(TaxFilingStatus::marriedFilingJointly, TaxResidency{"US"}, 2026);
  return UsTaxRulePackCalculator(context, TaxRulePackRepository(std::string(KESTROVA_RULE_PACKS)));
}

std::shared_ptr<const UsaIncomeBreakdown> workingHousehold() {
  UsaIncomeTotals totals;
  totals.ordinaryIncome = 185000;
  totals.earnedIncome = 180000;
  totals.earnedIncomeForSocialSecurity = 180000;
  totals.earnedIncomeForSocialSecurityBySource = {{"salary_a", 120000.0}, {"salary_b", 60000.0}};
  totals.earnedIncomeForMedicare = 180000;
  totals.taxableInterest = 5000;
  totals.qualifiedDividends = 4000;
  totals.preferentialIncome = 16000;
  totals.incomeTypeAmounts = {{IncomeType::salary, 180000.0}};
  return UsaIncomeBreakdown::fromTotals(totals);
}

void BM_SettlementQuote(benchmark::State& state) {
  const UsTaxRulePackCalculator calculator = federalCalculator();
  const auto base = workingHousehold();
  double extra = 0;
  for (auto _ : state) {
    // Each trial adds a different funding sale, as the settlement's iterations do.
    extra += 1.0;
    benchmark::DoNotOptimize(
        calculator.calculateSettlementQuoteFromBreakdown(base->withSettlementAdjustments(extra), taxEvent).figures);
  }
}
BENCHMARK(BM_SettlementQuote);

void BM_TaxEntities(benchmark::State& state) {
  const UsTaxRulePackCalculator calculator = federalCalculator();
  const auto base = workingHousehold();
  for (auto _ : state) benchmark::DoNotOptimize(calculator.calculateFromBreakdown(*base, taxEvent));
}
BENCHMARK(BM_TaxEntities);

}  // namespace
}  // namespace kestrova::engine
