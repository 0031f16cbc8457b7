// The settlement loop asks the US calculator for a quote many times per simulated year; the
// quote must stay far cheaper than building the tax entities.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/state/user_account_context.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_rule_pack_repository.h"
#include "engine/tax/tax_year_context.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"
#include "engine/tax/us/usa_income_breakdown.h"
#include "source_paths.h"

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

// The reference household (married, California) in 2050, both retired and past 65: a Roth
// conversion up to the top of the 22% bracket, the holdings' interest and dividends, a sale, and
// a Medicare surcharge from the income of two years before.
UsTaxRulePackCalculator referenceHouseholdCalculator() {
  std::ifstream file(std::string(KESTROVA_TOOLS_EXAMPLES) + "/household.json");
  const TaxContext household = TaxContext::fromUserAccountContext(UserAccountContext::fromJson(Json::parse(file)));
  const TaxContext year =
      taxContextForYear(household, {.year = 2050,
                                    .irmaaLookback = IrmaaLookback{TaxFilingStatus::marriedFilingJointly, 420000, 2048},
                                    .taxInflationRate = 0.025});
  return UsTaxRulePackCalculator(year, TaxRulePackRepository(std::string(KESTROVA_RULE_PACKS)));
}

std::shared_ptr<const UsaIncomeBreakdown> convertingRetirees() {
  UsaIncomeTotals totals;
  totals.addIncome(IncomeType::customIncome, 390000, "", "sam", std::nullopt);
  totals.retirementDistributions = 390000;
  totals.addInterest(9000);
  totals.addDividend(28000, false, false);
  totals.addDividend(3000, true, false);
  totals.addRealizedGain(24000, false);
  return UsaIncomeBreakdown::fromTotals(totals);
}

void BM_SettlementQuoteConvertingRetirees(benchmark::State& state) {
  const UsTaxRulePackCalculator calculator = referenceHouseholdCalculator();
  const auto base = convertingRetirees();
  const DateTime yearEnd = DateTime::utc(2050, 12, 31, 23, 59, 59, 888);
  double sold = 0;
  for (auto _ : state) {
    // Each trial sells a little more of the taxable account to pay the tax, as the settlement's
    // iterations do.
    sold += 1.0;
    benchmark::DoNotOptimize(calculator
                                 .calculateSettlementQuoteFromBreakdown(
                                     base->withSettlementAdjustments(0, {.longTermCapitalGain = sold}), yearEnd)
                                 .figures);
  }
}
BENCHMARK(BM_SettlementQuoteConvertingRetirees);

void BM_TaxEntities(benchmark::State& state) {
  const UsTaxRulePackCalculator calculator = federalCalculator();
  const auto base = workingHousehold();
  for (auto _ : state) benchmark::DoNotOptimize(calculator.calculateFromBreakdown(*base, taxEvent));
}
BENCHMARK(BM_TaxEntities);

}  // namespace
}  // namespace kestrova::engine
