/*
 * Tests how much one strategy converts in a year: the cap resolved against the source balances,
 * the search for the largest amount whose effective rate stays at a target, and the promise that
 * pricing leaves the run as it was. The fixture's run carries a list of strategies in its plan,
 * and `decide` picks one of them, validates it and computes its amount. Building a household
 * replaces both the run and its state, so a test sets the household first and adds the period's
 * income afterwards. The expected figures follow from a flat 10 % tax, so each can be worked out
 * by hand.
 */
#include "engine/runner/events/roth_conversion_amounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runner/events/roth_conversion_execution.h"
#include "engine/runner/loop/roth_conversion_test_support.h"
#include "engine/runner/settlement/record_period_income.h"
#include "engine/runner/state/insufficient_funds_error.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using Type = InvestmentAccountType;

// One cap and what should come of it. An empty `cap` is a strategy without a cap, and an empty
// `adjustedCap` then expects the resolution to report none either.
struct CapCase {
  const char* name;
  std::optional<double> cap;
  bool inflationAdjusted = false;
  std::optional<double> adjustedCap;
  int64_t maxCandidate;
};

// The inflated case runs 1,000 x 1.03 x 1.03 = 1,060.90, cut down to 1,060. Without a cap the
// balance of 3,200.70 decides, cut down to 3,200.
TEST(RothConversionAmountsTest, TheLargestCandidateIsTheSmallerOfCapAndSourcesInWholeDollars) {
  // Sources of 3,000.50 and 200.20 hold 3,200.70; conversion in 2027 from a start year of 2025,
  // two years of 3 % inflation.
  const CapCase cases[] = {
      {.name = "a cap above the sources", .cap = 5000, .adjustedCap = 5000, .maxCandidate = 3200},
      {.name = "no cap", .maxCandidate = 3200},
      {.name = "a cap below the sources", .cap = 1000, .adjustedCap = 1000, .maxCandidate = 1000},
      {.name = "a cap after inflation: 1,000 x 1.0609",
       .cap = 1000,
       .inflationAdjusted = true,
       .adjustedCap = 1060.9,
       .maxCandidate = 1060},
      {.name = "half a dollar", .cap = 0.5, .adjustedCap = 0.5, .maxCandidate = 0},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(c.name);
    RothConversionParams params = conversionParams({"ira", "k401"});
    // Inflation counts from January 1 of this year, which gives the cap its two years of growth by
    // 2027.
    params.startYear = 2025;
    params.inflationAdjusted = c.inflationAdjusted;
    const auto strategy = std::make_shared<const EffectiveRateRothConversion>(params, 0.2, c.cap);
    const TestRun run(
        conversionRun({alexAccount("ira", Type::traditionalIRA, 3000.50),
                       alexAccount("k401", Type::traditional401k, 200.20), alexAccount("roth", Type::rothIRA, 1000)},
                      {strategy}));
    const RunState state = seededRunState(*run, false);
    // Dereferenced unchecked: two pre-tax sources and a Roth IRA that still has its holdings pass
    // validation.
    const ValidatedRothConversion conversion = *validateRothConversion(*run, state, *strategy);
    // The date is at the end of 2027, but growth stops at January 1 of that year, so no third year
    // of inflation enters the cap.
    const RothConversionCapResolution resolution = resolveRothConversionCap(
        *run, state, DateTime::utc(2027, 12, 31, 23, 59, 59, 880), c.cap, *strategy, conversion);
    EXPECT_NEAR(resolution.sourceBalance, 3200.70, 1e-9);
    // Stops the test on a mismatch, because the next block dereferences the resolved cap whenever
    // the case expects one.
    ASSERT_EQ(resolution.inflationAdjustedCap.has_value(), c.adjustedCap.has_value());
    if (c.adjustedCap) {
      EXPECT_NEAR(*resolution.inflationAdjustedCap, *c.adjustedCap, 1e-9);
    }
    EXPECT_EQ(resolution.maxCandidate, c.maxCandidate);
  }
}

// A household converting from an IRA of 50,000 under the flat 10 % tax, with income the period
// has already earned and taxed as given. Tax is paid from the bank alone: Alex is 35, so the
// retirement accounts stay closed to it.
class EffectiveRateTest : public ::testing::Test {
 protected:
  // 100,000 covers the 5,000 of tax on converting the whole IRA, so by default the target rate
  // decides and not the bank.
  void SetUp() override { useHousehold(100'000); }

  // Starts over with a new run and a new state; income added before the call is gone. The priced
  // strategies go into the plan because validation throws for a strategy the set-up did not route.
  void useHousehold(double bankCash) {
    run_ = conversionRun({alexAccount("ira", Type::traditionalIRA, 50'000), alexAccount("roth", Type::rothIRA, 1000)},
                         pricedStrategies_, bankCash);
    state_ = seededRunState(*run_, false);
  }

  // Income of the period that the year's tax does not see.
  void earnedUntaxed(double amount) {
    // Goes into the period's income alone, without a tax record, so it enlarges the income the tax
    // is divided by and adds no tax.
    state_.periodDerived.push_back(std::make_shared<const Income>(IncomeParams{
        .flow =
            {.id = "gift", .name = "Gift", .value = amount, .annualAmount = amount, .frequency = Frequency::oneTime},
        .type = IncomeType::customIncome}));
  }

  // Income of the period that the year's tax counts.
  void earnedTaxed(double amount) {
    // The amount has to stand in both places: in the period's income, which the rate is measured
    // against, and in the tax records. 10,000 then bears 1,000 of tax, a rate of 10 %.
    earnedUntaxed(amount);
    recordTaxedWage(*run_, amount);
  }

  // Decides by the plan's strategy of `targetRate` and `cap`.
  RothConversionAmountDecision decide(double targetRate, std::optional<double> cap = std::nullopt) {
    // Exact comparison of doubles works because the tests pass the same literals the list was
    // built from. The cast holds because the list contains effective-rate strategies alone.
    const auto priced = std::ranges::find_if(pricedStrategies_, [&](const RothConversionStrategyPtr& strategy) {
      const auto& effectiveRate = static_cast<const EffectiveRateRothConversion&>(*strategy);
      return effectiveRate.targetEffectiveRate == targetRate && effectiveRate.maxAnnualConversion == cap;
    });
    // A new rate or cap in a test must be added to `pricedStrategies_` first; one made up here
    // would have no route in the run.
    if (priced == pricedStrategies_.end()) throw std::logic_error("no strategy of this rate and cap is priced");
    const ValidatedRothConversion conversion = *validateRothConversion(*run_, state_, **priced);
    return computeRothConversionAmount(*run_, state_, conversionTime2025, **priced, conversion);
  }

  static RothConversionStrategyPtr effectiveRate(double targetRate, std::optional<double> cap = std::nullopt) {
    return std::make_shared<const EffectiveRateRothConversion>(conversionParams({"ira"}), targetRate, cap);
  }

  // Every target rate and cap the tests price, in the run's plan, whose set-up routes them.
  const std::vector<RothConversionStrategyPtr> pricedStrategies_{effectiveRate(0.09), effectiveRate(0.09, 20'000.99),
                                                                 effectiveRate(0.05), effectiveRate(0.2)};
  TestRun run_;
  RunState state_;
};

// The two candidates are the year without a conversion and the full 50,000, which already meets
// the target. The cap of 20,000.99 is cut to 20,000, where the rate is 2,000 / 30,000 = 6.7 %, so
// the cap decides.
TEST_F(EffectiveRateTest, ConvertsTheWholeMaximumInOneTryWhenItStaysAtTheTarget) {
  // 10 % of 50,000 over 10,000 + 50,000 is 8.3 %.
  earnedUntaxed(10'000);
  const RothConversionAmountDecision decision = decide(0.09);
  EXPECT_DOUBLE_EQ(decision.amount, 50'000);
  EXPECT_EQ(decision.candidatesEvaluated, 2);
  EXPECT_DOUBLE_EQ(decide(0.09, 20'000.99).amount, 20'000);
}

// The single candidate is the year without a conversion: at 10 % against a target of 5 % it ends
// the decision before any amount is tried.
TEST_F(EffectiveRateTest, ConvertsNothingWhenTheYearIsAlreadyAboveTheTarget) {
  // 1,000 of tax on 10,000 of income is 10 %.
  earnedTaxed(10'000);
  const RothConversionAmountDecision decision = decide(0.05);
  EXPECT_DOUBLE_EQ(decision.amount, 0);
  EXPECT_EQ(decision.candidatesEvaluated, 1);
}

// The bounds accept any amount whose rate lies between 4.95 % and 5 %, so the test does not fix
// which candidates the search visits on its way.
TEST_F(EffectiveRateTest, SearchesTheLargestAmountAtTheTargetAndStopsCloseBelowIt) {
  // The rate of C is 0.1 C / (10,000 + C): 5 % at C = 10,000, 4.95 % at C = 9,801.98.
  earnedUntaxed(10'000);
  const RothConversionAmountDecision decision = decide(0.05);
  EXPECT_LE(decision.amount, 10'000);
  EXPECT_GE(decision.amount, 9'802);
  EXPECT_LE(decision.candidatesEvaluated, 12);
}

TEST_F(EffectiveRateTest, StopsAfterTwelveCandidatesWithTheLargestFundableOne) {
  // The bank's 1,000 pays the tax of at most 10,000 converted; the rate, 0.1 C / (1,000,000 + C),
  // stays far below the target, so fundability alone bounds the amount and the search runs out.
  useHousehold(1000);
  // Added after the household is replaced, or it would be lost with the old state. At 10,000
  // converted the rate is 1,000 / 1,010,000, about 0.1 %.
  earnedUntaxed(1'000'000);
  const RothConversionAmountDecision decision = decide(0.05);
  EXPECT_EQ(decision.candidatesEvaluated, 12);
  // Candidates the bank cannot pay for must not reduce the result to nothing: the best one that
  // could be paid still stands.
  EXPECT_GT(decision.amount, 0);
  EXPECT_LE(decision.amount, 10'000);
}

TEST_F(EffectiveRateTest, PricingCandidatesLeavesTheRunAsItWas) {
  earnedTaxed(10'000);
  // A copy taken after the income is added, so the comparison covers just what pricing does.
  const RunState before = state_;
  const size_t recordsBefore = run_->taxProcessorManager().forYear(2025).records().size();
  decide(0.2);
  // Equal sizes come first, since the loop below walks the old entries and would miss one that
  // pricing added.
  ASSERT_EQ(state_.entities.size(), before.entities.size());
  for (const auto& [id, entity] : before.entities) EXPECT_EQ(entityAt(state_.entities, id), entity) << id;
  EXPECT_EQ(costBasisCount(state_.entities), costBasisCount(before.entities));
  EXPECT_EQ(state_.entities.ledgerCount(), before.entities.ledgerCount());
  EXPECT_EQ(state_.periodDerived.size(), before.periodDerived.size());
  // The wage recorded above is still there and no candidate has left a tax record beside it.
  EXPECT_EQ(run_->taxProcessorManager().forYear(2025).records().size(), recordsBefore);
  EXPECT_TRUE(run_->taxProcessorManager().creditableDistributions().sums().empty());
}

// The candidates are carried out on the run's own state and taken back: every value, basis, mark
// and the entries' key revision stand as before, so pricing the year again decides the same.
TEST_F(EffectiveRateTest, PricingAgainFindsTheStateAsTheFirstPricingFoundIt) {
  earnedUntaxed(10'000);
  // Reads the state anew at each call, so the same lambda serves for the values before and after.
  const auto values = [&] {
    std::map<std::string, double> byId;
    for (const auto& [id, entity] : state_.entities) byId.emplace(id, entity->value);
    return byId;
  };
  const std::map<std::string, double> valuesBefore = values();
  const std::map<std::string, double> basesBefore = costBasesById(state_.entities);
  const std::map<std::string, DateTime> marksBefore = marksById(state_.entities);
  const uint64_t revision = state_.entities.keyRevision();
  const RothConversionAmountDecision first = decide(0.05);
  // More than two candidates means amounts between nothing and the maximum were tried, so several
  // conversions had to be taken back.
  EXPECT_GT(first.candidatesEvaluated, 2);
  EXPECT_EQ(values(), valuesBefore);
  EXPECT_EQ(costBasesById(state_.entities), basesBefore);
  EXPECT_EQ(marksById(state_.entities), marksBefore);
  EXPECT_EQ(state_.entities.keyRevision(), revision);
  const RothConversionAmountDecision again = decide(0.05);
  // Exact equality: from an identical state the search must take the same path, and even a
  // rounding remainder left behind could shift it.
  EXPECT_EQ(again.amount, first.amount);
  EXPECT_EQ(again.candidatesEvaluated, first.candidatesEvaluated);
}

// Drawing on the cash half of the IRA also brings up the interest it has earned since its last
// valuation. Pricing must not book that interest, while the real conversion must book it once.
TEST(RothConversionAmountsTest, CandidatesReportNoInterestOfTheCashTheyDrawButTheConversionDoes) {
  // Half of the IRA is cash earning 3 %, last valued at the start of the year.
  const CurrentFinancialState start =
      CurrentFinancialState::empty(testRunStart)
          .copyWith({.cashAccounts = std::vector<SavingAccountPtr>{cashAccount("bank", 100'000)},
                     .investmentAccounts = std::vector<InvestmentAccountPtr>{
                         ownedAccount("ira", Type::traditionalIRA, {{EntityType::cash, 0.5}, {EntityType::stock, 0.5}},
                                      50'000, {"alex"}),
                         alexAccount("roth", Type::rothIRA, 1000)}});
  const Json sections{{"assumptions", constantAssumptions(0.03, 0.06, 0.03)}};
  const auto strategy = std::make_shared<const EffectiveRateRothConversion>(conversionParams({"ira"}), 0.2);
  const TestRun run(std::make_unique<FinancialPlanRunner>(
      planOf(2025, 2034, sections)
          .copyWith({.rothConversionStrategies = std::vector<RothConversionStrategyPtr>{strategy}}),
      start, PlanExecutionPrecision{}, std::nullopt,
      UserAccountContext{.users = {{.id = "alex", .birthYear = 1990}}, .primaryUserId = "alex", .countryCode = "CA"}));
  RunState state = seededRunState(*run, false);
  // Leaves the interest from the start of the run to the conversion still unreported, so there is
  // something to book.
  setLastValuedOf(state.entities, "ira_cash_0", testRunStart);
  const ValidatedRothConversion conversion = *validateRothConversion(*run, state, *strategy);

  const RothConversionAmountDecision decision =
      computeRothConversionAmount(*run, state, conversionTime2025, *strategy, conversion);
  // At least one real amount was priced besides the year without a conversion; otherwise the empty
  // records below would prove nothing.
  EXPECT_GE(decision.candidatesEvaluated, 2);
  EXPECT_TRUE(run->taxProcessorManager().forYear(2025).records().empty());

  // Computes the amount again and then carries it out on the same state.
  handleRothConversionEvent(*run, state, RothConversionEvent(conversionTime2025, {strategy}));
  int interestRecords = 0;
  for (const TaxableRecord& record : run->taxProcessorManager().forYear(2025).records()) {
    if (record.entityType == EntityType::interest) ++interestRecords;
  }
  // One record for the one cash holding. Two would mean a candidate's interest was booked as well.
  EXPECT_EQ(interestRecords, 1);
}

// The year without a conversion is itself a candidate and has to be payable. When it is not, the
// error reaches the caller instead of becoming an amount of 0.
TEST_F(EffectiveRateTest, AYearWhoseTaxCannotBePaidWithoutAConversionEndsTheRun) {
  // 100,000 of tax against 1,000 in the bank.
  useHousehold(1000);
  earnedTaxed(1'000'000);
  try {
    decide(0.2);
    FAIL() << "no error";
  } catch (const InsufficientFundsError& error) {
    // Compares just the start of the message, ahead of the requested figure.
    EXPECT_TRUE(std::string(error.what()).starts_with("Insufficient funds to cover tax payment. requested="))
        << error.what();
  }
}

// The schedule does hold 1,000 for 2025, so the 0 comes from the end year of 2024 and not from a
// missing entry.
TEST(RothConversionAmountsTest, AStrategyOutsideItsYearsConvertsNothing) {
  RothConversionParams params = conversionParams({"ira"});
  params.endYear = 2024;
  const auto strategy = scheduled(params, {{2025, 1000}});
  const TestRun run(conversionRun(
      {alexAccount("ira", Type::traditionalIRA, 5000), alexAccount("roth", Type::rothIRA, 1000)}, {strategy}));
  RunState state = seededRunState(*run, false);
  // Validation takes no date, so it still returns a value for a strategy that has ended.
  const ValidatedRothConversion conversion = *validateRothConversion(*run, state, *strategy);
  EXPECT_DOUBLE_EQ(computeRothConversionAmount(*run, state, conversionTime2025, *strategy, conversion).amount, 0);
}

}  // namespace
}  // namespace kestrova::engine
