/*
 * Tests the conversion from validation to the run's summary: which accounts are accepted, which
 * strategy acts, how the sources are drained and how the deposit is split. Most tests build a
 * small run whose plan holds the strategies, seed a state from it, fire the 2025 event and compare
 * balances, tax records and the period's derived income. The strategies have to come from the
 * run's plan, because the set-up routes those and validation throws for others. The last test goes
 * through a complete execution instead, starting from a plan in JSON.
 */
#include "engine/runner/events/roth_conversion_execution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/loop/roth_conversion_test_support.h"
#include "engine/runner/settlement/creditable_distributions.h"
#include "engine/runner/state/run_entities_test_support.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using Type = InvestmentAccountType;

// The conversion's time as it appears in the ids of the derived incomes, which end in
// `_rothConversion_` and this number.
const std::string microsText = std::to_string(conversionTime2025.microsecondsSinceEpoch());

// Two pre-tax sources, a Roth IRA to receive them, and two accounts that validation must refuse.
// The 0.25 splits the Roth's 1,000 into 750 of stock and 250 of bonds, so a deposit has two
// targets with unequal weights.
std::vector<InvestmentAccountPtr> twoIrasAndARoth() {
  return {alexAccount("ira", Type::traditionalIRA, 3000), alexAccount("k401", Type::traditional401k, 2000),
          alexAccount("roth", Type::rothIRA, 1000, 0.25), alexAccount("brokerage", Type::taxableInvestment, 500),
          alexAccount("roth401k", Type::roth401k, 500)};
}

// The year's conversion by the strategies of the run's plan.
void convert(const TestRun& run, RunState& state) {
  // Passes the plan's own strategies, the ones the set-up has routed.
  handleRothConversionEvent(*run, state,
                            RothConversionEvent(conversionTime2025, run.setup().plan().rothConversionStrategies));
}

std::vector<TaxableRecord> conversionRecords(const TestRun& run) {
  std::vector<TaxableRecord> found;
  for (const TaxableRecord& record : run->taxProcessorManager().forYear(2025).records()) {
    // Picks the conversion's records by their source name, so other tax records of the year do not
    // disturb the counts.
    if (record.metadataText("sourceName") == "rothConversion") found.push_back(record);
  }
  return found;
}

// An empty `validSources` expects the strategy to be rejected as a whole; otherwise it gives the
// accepted ids in order.
struct ValidationCase {
  const char* name;
  std::vector<std::string> sources;
  std::string destination = "roth";
  std::vector<std::string> validSources;
};

// One bad account rejects the whole strategy: valid sources beside it are not kept. Order and
// repeats are kept as listed, since the conversion later drains the sources in that order.
TEST(RothConversionExecutionTest, ValidationAcceptsPreTaxSourcesIntoARothIraAndRejectsTheStrategyForOneBadAccount) {
  const ValidationCase cases[] = {
      {.name = "two pre-tax sources in their order", .sources = {"k401", "ira"}, .validSources = {"k401", "ira"}},
      {.name = "a source listed twice counts twice", .sources = {"ira", "ira"}, .validSources = {"ira", "ira"}},
      {.name = "a Roth source after a valid one", .sources = {"ira", "roth"}},
      {.name = "a taxable source", .sources = {"brokerage"}},
      {.name = "a missing source", .sources = {"ira", "gone"}},
      {.name = "no source", .sources = {}},
      {.name = "a pre-tax destination", .sources = {"ira"}, .destination = "k401"},
      {.name = "a Roth 401(k) destination", .sources = {"ira"}, .destination = "roth401k"},
      {.name = "a missing destination", .sources = {"ira"}, .destination = "gone"},
  };
  for (const ValidationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The schedule is empty because validation looks at the accounts and not at the amounts.
    const auto strategy = scheduled(conversionParams(c.sources, c.destination), {});
    const TestRun run(conversionRun(twoIrasAndARoth(), {strategy}));
    const RunState state = seededRunState(*run, false);
    const std::optional<ValidatedRothConversion> validated = validateRothConversion(*run, state, *strategy);
    ASSERT_EQ(validated.has_value(), !c.validSources.empty());
    // A rejected case ends here; the assertion above has already confirmed that rejection was
    // expected.
    if (!validated) continue;
    std::vector<std::string> ids;
    for (const InvestmentAccountPtr& account : validated->sourceAccounts) ids.push_back(account->id);
    EXPECT_EQ(ids, c.validSources);
    // The Roth IRA's two holdings, whichever sources the case lists.
    ASSERT_EQ(validated->rothTargets.size(), 2u);
    EXPECT_EQ(validated->rothTargets[0].targetEntityId, "roth_stock_0");
    EXPECT_EQ(validated->rothTargets[1].targetEntityId, "roth_bond_1");
  }
}

// The route is made once at set-up, while holdings can leave the state later, so each validation
// filters the targets again.
TEST(RothConversionExecutionTest, ValidationKeepsOnlyTheTargetsTheRunStillHoldsAndRejectsADestinationWithNone) {
  const auto strategy = scheduled(conversionParams({"ira"}), {});
  const TestRun run(conversionRun(twoIrasAndARoth(), {strategy}));
  RunState state = seededRunState(*run, false);
  // Removes the holding after the set-up has routed the strategy; the route itself still leads to
  // the Roth IRA.
  eraseEntry(state.entities, "roth_stock_0");
  const std::optional<ValidatedRothConversion> validated = validateRothConversion(*run, state, *strategy);
  ASSERT_TRUE(validated.has_value());
  ASSERT_EQ(validated->rothTargets.size(), 1u);
  EXPECT_EQ(validated->rothTargets[0].targetEntityId, "roth_bond_1");

  // With the second holding gone too, no target is left to receive money, and the strategy fails
  // as if its destination were invalid.
  eraseEntry(state.entities, "roth_bond_1");
  EXPECT_FALSE(validateRothConversion(*run, state, *strategy).has_value());
}

TEST(RothConversionExecutionTest, SourcesAreDrainedInOrderAndTheTotalLandsInTheRothByItsWeights) {
  // 3,000 from the IRA, the last 1,000 from the 401(k); the Roth's holdings of 750 and 250 weigh
  // 3 to 1, so they receive 3,000 and 1,000.
  const TestRun run(conversionRun(twoIrasAndARoth(), {scheduled(conversionParams({"ira", "k401"}), {{2025, 4000}})}));
  RunState state = seededRunState(*run, false);
  convert(run, state);

  // The remainder falls from 4,000 to 1,000 after the IRA is emptied, and to 0 after the 401(k),
  // which keeps 1,000.
  EXPECT_NEAR(valueOf(state, "ira_stock_0"), 0, 1e-9);
  EXPECT_NEAR(valueOf(state, "k401_stock_0"), 1000, 1e-9);
  EXPECT_NEAR(valueOf(state, "roth_stock_0"), 750 + 3000, 1e-9);
  EXPECT_NEAR(valueOf(state, "roth_bond_1"), 250 + 1000, 1e-9);
  // The bank neither funds the conversion nor pays its tax at this point.
  EXPECT_NEAR(valueOf(state, "bank_cash"), 100'000, 1e-9);
  // The deposit is a purchase: new basis and a new short-term lot.
  EXPECT_NEAR(*costBasisOf(state.entities, "roth_stock_0"), 3000, 1e-9);
  // The lot holds just the deposit of 3,000, although the holding is now worth 3,750.
  EXPECT_NEAR(ledgerAt(state.entities, "roth_stock_0").shortTermValue(), 3000, 1e-9);
}

// Covers what the draws leave for the year's tax: ordinary taxable income, no early-distribution
// penalty despite Alex's age, and no credit toward the minimum distribution.
TEST(RothConversionExecutionTest, EachDrawIsTaxableConversionIncomeWithoutThePenaltyMarkAndCountsNotTowardTheMinimum) {
  // Alex is 35: an expense could not touch these accounts, a conversion can.
  const TestRun run(conversionRun(twoIrasAndARoth(), {scheduled(conversionParams({"ira", "k401"}), {{2025, 4000}})}));
  RunState state = seededRunState(*run, false);
  convert(run, state);

  // The year's records merge both draws into one taxable income.
  const std::vector<TaxableRecord> records = conversionRecords(run);
  // Checked before the record is indexed. Draws of 3,000 and 1,000 appear as a single record of
  // 4,000.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NEAR(records[0].amount, 4000, 1e-9);
  EXPECT_EQ(records[0].category, PlanActionCategory::income);
  EXPECT_EQ(records[0].taxTreatment, TaxTreatment::taxable);
  EXPECT_EQ(records[0].metadataText("incomeType"), "customIncome");
  // The mark must be absent altogether; a flag present but set to false would fail here.
  EXPECT_FALSE(records[0].metadataFlag("earlyDistribution").has_value());
  EXPECT_DOUBLE_EQ(run->taxProcessorManager().forYear(2025).earlyDistributionTotal(), 0);
  const auto& credited = run->taxProcessorManager().creditableDistributions().sums();
  // Looks at sums of the conversion's year alone, where a credited draw would show up.
  EXPECT_TRUE(std::none_of(credited.begin(), credited.end(),
                           [](const CreditableDistributions::Sum& sum) { return sum.year == 2025; }));

  // One income per holding drawn, kept for the period's conversion income even by a run that
  // keeps no detail.
  const std::pair<std::string, double> draws[] = {{"ira_stock_0", 3000}, {"k401_stock_0", 1000}};
  // Unlike the tax records, the derived incomes stay separate for each holding.
  for (const auto& [holdingId, amount] : draws) {
    SCOPED_TRACE(holdingId);
    // The cast gives null both for a missing id and for an entry that is not an income, so the
    // assertion below catches either.
    const auto* income = dynamic_cast<const Income*>(derivedWithId(state, holdingId + "_rothConversion_" + microsText));
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(income->name, "Roth IRA Conversion from Stock");  // the holding's name
    EXPECT_EQ(income->sourceName, "rothConversion");
    EXPECT_NEAR(income->value, amount, 1e-9);
  }
}

// A draw made for the conversion books its income and keeps it for the period; a candidate's draw
// takes the same out of the account alone and books and keeps nothing.
TEST(RothConversionExecutionTest, ACandidatesDrawTakesWhatTheConversionsDoesAndBooksAndKeepsNothing) {
  // Both cases expect the same balances; the tax effects decide just the number of tax records and
  // whether the income is kept.
  struct DrawCase {
    const char* name;
    ConversionTaxEffects taxEffects;
    size_t records;
    bool keepsIncome;
  };
  const DrawCase cases[] = {
      {"the conversion", ConversionTaxEffects::record, 1, true},
      {"a candidate", ConversionTaxEffects::ignore, 0, false},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A run without strategies is enough, since the withdrawal is given its account directly and
    // needs no route.
    const TestRun run(conversionRun(twoIrasAndARoth()));
    RunState state = seededRunState(*run, false);
    // Taken before the draw, to show later that a candidate adds nothing to the period's income
    // under any id.
    const size_t derivedBefore = state.periodDerived.size();
    const InvestmentAccount& ira = **run->accounts().investmentAccountsById.find("ira");

    // 1,200 of the IRA's 3,000; the bank, which a withdrawal draws on first, and the 401(k) give nothing.
    EXPECT_NEAR(withdrawFromAccountForConversion(*run, state, ira, conversionTime2025, 1200, c.taxEffects), 1200, 1e-9);
    EXPECT_NEAR(valueOf(state, "ira_stock_0"), 1800, 1e-9);
    // The other pre-tax account stays whole, so the draw is confined to the account it was given.
    EXPECT_NEAR(valueOf(state, "k401_stock_0"), 2000, 1e-9);
    EXPECT_NEAR(valueOf(state, "bank_cash"), 100'000, 1e-9);
    EXPECT_EQ(conversionRecords(run).size(), c.records);
    // Looks for the exact id a real draw leaves behind, and expects it to be missing for a
    // candidate.
    EXPECT_EQ(derivedWithId(state, "ira_stock_0_rothConversion_" + microsText) != nullptr, c.keepsIncome);
    if (!c.keepsIncome) {
      EXPECT_EQ(state.periodDerived.size(), derivedBefore);
    }
  }
}

// `converted` is what should move from the IRA to the Roth IRA; 0 means the event changes neither.
struct StrategyPickCase {
  const char* name;
  std::vector<std::shared_ptr<const RothConversionStrategy>> strategies;
  double converted;
};

// An empty start or end year leaves that side open. Each strategy has an entry for 2025, so when
// it converts nothing its years or the disabled mark are the reason.
std::shared_ptr<const RothConversionStrategy> withYears(std::optional<int64_t> startYear,
                                                        std::optional<int64_t> endYear, bool disabled, double amount) {
  RothConversionParams params = conversionParams({"ira"});
  params.startYear = startYear;
  params.endYear = endYear;
  params.disabled = disabled;
  return scheduled(std::move(params), {{2025, amount}});
}

// The amounts differ between the strategies of a case, so the converted figure tells which of them
// acted. An end year of 2025 still includes 2025, and the request for 5,000 stops at the 3,000 of
// the one listed source without reaching for the 401(k).
TEST(RothConversionExecutionTest, OnlyTheFirstStrategyActiveInTheYearActsAndAFailedValidationStopsTheRest) {
  // A 401(k) as destination makes the strategy invalid while it remains active, which is what
  // blocks the one after it.
  const auto invalid = scheduled(conversionParams({"ira"}, "k401"), {{2025, 100}});
  const StrategyPickCase cases[] = {
      {"the first of two active strategies", {withYears(2025, 2025, false, 100), withYears({}, {}, false, 200)}, 100},
      {"disabled, ended and not yet started ones are passed over",
       {withYears({}, {}, true, 100), withYears({}, 2024, false, 200), withYears(2026, {}, false, 300),
        withYears({}, 2025, false, 400)},
       400},
      {"an end year before the start year never acts", {withYears(2025, 2024, false, 100)}, 0},
      {"an invalid first active strategy stops a valid second one", {invalid, withYears({}, {}, false, 200)}, 0},
      {"no entry for the year", {scheduled(conversionParams({"ira"}), {{2026, 100}})}, 0},
      {"the first entry of the year", {scheduled(conversionParams({"ira"}), {{2025, 150}, {2025, 250}})}, 150},
      {"a cent is not converted", {withYears({}, {}, false, 0.01)}, 0},
      {"two cents are", {withYears({}, {}, false, 0.02)}, 0.02},
      {"more than the sources hold converts what they hold", {withYears({}, {}, false, 5000)}, 3000},
  };
  for (const StrategyPickCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TestRun run(
        conversionRun({alexAccount("ira", Type::traditionalIRA, 3000), alexAccount("k401", Type::traditional401k, 2000),
                       alexAccount("roth", Type::rothIRA, 1000)},
                      c.strategies));
    RunState state = seededRunState(*run, false);
    convert(run, state);
    // The same figure is checked on both sides, so money lost or created on the way from source to
    // Roth would fail.
    EXPECT_NEAR(valueOf(state, "ira_stock_0"), 3000 - c.converted, 1e-9);
    EXPECT_NEAR(valueOf(state, "roth_stock_0"), 1000 + c.converted, 1e-9);
  }
}

TEST(RothConversionExecutionTest, AScheduledAmountGrowsWithInflationFromTheStartYear) {
  // 10,000 from 2025, converted in 2027 after two years of 3 % inflation: 10,000 x 1.03 x 1.03.
  const DateTime time2027 = DateTime::utc(2027, 12, 31, 23, 59, 59, 880);
  // The run without adjustment is the control: same years and same entry, but the amount stays at
  // 10,000.
  for (const bool inflationAdjusted : {true, false}) {
    SCOPED_TRACE(inflationAdjusted);
    RothConversionParams params = conversionParams({"ira"});
    params.startYear = 2025;
    params.inflationAdjusted = inflationAdjusted;
    const TestRun run(
        conversionRun({alexAccount("ira", Type::traditionalIRA, 50'000), alexAccount("roth", Type::rothIRA, 1000)},
                      {scheduled(std::move(params), {{2027, 10'000}})}));
    RunState state = seededRunState(*run, false);
    // Fires the event directly, because `convert` is fixed to 2025.
    handleRothConversionEvent(*run, state, RothConversionEvent(time2027, run.setup().plan().rothConversionStrategies));
    // Subtracts the Roth's opening 1,000, which leaves the deposit alone.
    EXPECT_NEAR(valueOf(state, "roth_stock_0") - 1000, inflationAdjusted ? 10'609 : 10'000, 1e-6);
  }
}

// In the last case the first share is 10 x 1 / 1,000 = 0.01, a cent, so it is skipped and the
// second target receives the full 10 instead of 9.99.
TEST(RothConversionExecutionTest, ADepositSplitsByWeightEquallyWithoutWeightsAndGivesTheLastTargetTheExactRest) {
  struct DepositCase {
    const char* name;
    std::vector<double> weights;
    double amount;
    std::vector<double> received;
  };
  // Kept as a double and reused in the expectation, so the last share, 100 less two thirds,
  // carries the same rounding as the code's own remainder.
  const double third = 100.0 / 3;
  const DepositCase cases[] = {
      {"weights 3 and 1", {3, 1}, 1000, {750, 250}},
      {"weights 0 and 0 share equally", {0, 0}, 1000, {500, 500}},
      {"thirds: the last takes what is left", {1, 1, 1}, 100, {third, third, 100 - third - third}},
      {"a share of a cent is skipped and left to the later targets", {1, 999}, 10, {0, 10}},
  };
  for (const DepositCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The deposit works on a state alone, so no run or plan is built here.
    RunState state;
    std::vector<AutoInvestmentTarget> targets;
    for (size_t i = 0; i < c.weights.size(); ++i) {
      const std::string id = "roth_stock_" + std::to_string(i);
      // Each holding starts at 0, so its value afterwards is exactly what it received.
      enterById(state.entities, id, holding(EntityType::stock, id, 0));
      targets.push_back({.targetEntityId = id,
                         .targetWeight = c.weights[i],
                         .targetEntityType = EntityType::stock,
                         .setUpHandle = state.entities.handles().setUpHandleOf(id)});
    }
    depositIntoRothAccount(state, conversionTime2025, targets, c.amount);
    double total = 0;
    for (size_t i = 0; i < c.received.size(); ++i) {
      const double value = valueOf(state, targets[i].targetEntityId);
      EXPECT_DOUBLE_EQ(value, c.received[i]);
      total += value;
    }
    // Exact, unlike the comparison of single shares above: because the last target takes the
    // remainder, rounding in the earlier shares must not change the total.
    EXPECT_EQ(total, c.amount);
  }
}

// Follows a strategy from the plan's JSON through the set-up's routing and the yearly loop to the
// summary, where the other tests call the event's handler themselves.
TEST(RothConversionExecutionTest, AYearsConversionIsPartOfTheRunAndOfItsSummary) {
  const Json sections = Json::parse(R"({"rothConversions": [{"id": "r1", "name": "Ladder", "strategy": "scheduled",
    "sourceAccountIds": ["ira"], "destinationAccountId": "roth", "schedule": [{"year": 2025, "amount": 4000}]}]})");
  const CurrentFinancialState start =
      CurrentFinancialState::empty(testRunStart)
          .copyWith({.cashAccounts = std::vector<SavingAccountPtr>{cashAccount("bank", 10'000)},
                     .investmentAccounts = std::vector<InvestmentAccountPtr>{
                         alexAccount("ira", Type::traditionalIRA, 50'000), alexAccount("roth", Type::rothIRA, 1000)}});
  FinancialPlanRunner runner(planOf(2025, 2025, sections), start, {}, std::nullopt, std::nullopt);
  // The set-up routed the plan's strategy once: its source, and the Roth IRA by its place.
  const RothConversionRoute* route = runner.rothConversionRouteFor(*runner.plan().rothConversionStrategies.at(0));
  // Stops here on a missing route, since the next lines dereference it.
  ASSERT_NE(route, nullptr);
  ASSERT_EQ(route->sourceAccounts.size(), 1u);
  EXPECT_EQ(route->sourceAccounts[0]->id, "ira");
  // The route keeps the destination as a place among the accounts and not as an id, so the
  // expected place is looked up the same way.
  EXPECT_EQ(route->destinationPlace, HoldingAccounts::placeIn(runner.accounts().accountTypeById, "roth"));
  // Same accounts, year and amount, but not a strategy of this plan, so the set-up has no route
  // for it.
  EXPECT_EQ(runner.rothConversionRouteFor(*scheduled(conversionParams({"ira"}), {{2025, 4000}})), nullptr);
  // Summaries are requested explicitly because the last check reads one.
  const auto execution = runner.createExecution({.emitSummaries = true});
  execution->processAll();
  // The plan covers 2025 alone, so there is one yearly event and one summary.
  EXPECT_EQ(execution->stats().rothConversionEvents, 1);
  ASSERT_EQ(execution->summaries().size(), 1u);
  // The full scheduled 4,000, well within the IRA's 50,000.
  EXPECT_NEAR(execution->summaries()[0].rothConversionIncome, 4000, 1e-9);
}

}  // namespace
}  // namespace kestrova::engine
