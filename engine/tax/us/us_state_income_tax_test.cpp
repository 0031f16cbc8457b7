#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::singleFilerContext;
using testing::statePackJson;
using testing::UsCalculatorFixture;

constexpr int64_t kYear = 2025;

TaxContext coloradoContext(TaxFilingStatus status = TaxFilingStatus::single) {
  return TaxContext(status, TaxResidency{.countryCode = "US", .regionCode = "CO"}, kYear);
}

// A Colorado pack with `rules` merged over the test state pack.
Json coloradoPack(const Json& rules = Json::object()) { return statePackJson("CO", kYear, rules); }

Json singleRule(const Json& rule) { return {{"filing_statuses", {{"single", rule}}}}; }

UserProfile member(std::string id, int64_t birthYear, int64_t birthMonth = 1) {
  return UserProfile{.id = std::move(id), .name = std::nullopt, .birthYear = birthYear, .birthMonth = birthMonth};
}

Json notesOf(const EntityPtr& entity) {
  return Json::parse(*dynCast<Expense>(entity)->notes);
}

// One state computation on a calculator of its own.
class StateRun {
public:
  explicit StateRun(TaxContext context = coloradoContext())
      : calculator_(fixture_.calculator(std::move(context))) {}

  const UsTaxRulePackCalculator& calculator() const { return *calculator_; }
  const TaxRulePack& federalPack() const { return *calculator_->rulePackForYear(kYear); }

  TaxEntityCalculation run(const Json& statePack, const UsaIncomeTotals& totals,
                           const FederalTaxComputation& computation = {}, bool build = true) const {
    return calculator_->calculateState(*UsaIncomeBreakdown::fromTotals(totals), computation, federalPack(), build,
                                       TaxRulePack::fromJson(statePack), DateTime::utc(kYear, 12, 31), kYear);
  }

private:
  UsCalculatorFixture fixture_{std::vector<Json>{federalPackJson(kYear)}};
  std::shared_ptr<UsTaxRulePackCalculator> calculator_;
};

UsaIncomeTotals ordinaryAndPreferential(double ordinary, double qualifiedDividends, double longTermGains = 0) {
  UsaIncomeTotals totals;
  totals.ordinaryIncome = ordinary;
  totals.qualifiedDividends = qualifiedDividends;
  totals.preferentialIncome = qualifiedDividends + longTermGains;
  return totals;
}

TEST(UsStateIncomeTaxTest, SimplePathTaxesIncomeAfterDeductionsOnTheBrackets) {
  StateRun state;
  const Json pack = coloradoPack(singleRule({{"standard_deduction", 5000}}));
  // The long-term gain reaches the state through the federal netting.
  const FederalTaxComputation federal{.federalCapitalGainOrLoss = 3000, .netLongTermCapitalGain = 3000};
  const TaxEntityCalculation result = state.run(pack, ordinaryAndPreferential(30000, 2000, 3000), federal);

  // 30,000 + 5,000 - 5,000 taxed at 5 % to 20,000 and 10 % above.
  EXPECT_DOUBLE_EQ(result.totalLiability, 2000);
  EXPECT_DOUBLE_EQ(result.stateIncomeTax, 2000);
  EXPECT_DOUBLE_EQ(result.stateTaxableIncome, 30000);
  ASSERT_EQ(result.entities.size(), 1u);
  const auto expense = dynCast<Expense>(result.entities[0]);
  EXPECT_EQ(expense->id, "usa_state_co_income_tax_single_2025");
  EXPECT_EQ(expense->name, "CO income_tax 2025");
  EXPECT_EQ(*expense->notes,
            R"({"jurisdiction":"CO State","taxableOrdinaryIncome":25000.0,"taxablePreferentialIncome":5000.0,)"
            R"("deductionUsed":5000.0,"exemptionsApplied":0.0,"additionalAdjustments":0.0,"ordinaryTax":2000.0,)"
            R"("preferentialTax":0.0,"creditsApplied":0.0})");

  const TaxEntityCalculation quick = state.run(pack, ordinaryAndPreferential(30000, 2000, 3000), federal, false);
  EXPECT_DOUBLE_EQ(quick.totalLiability, 2000);
  EXPECT_TRUE(quick.entities.empty());
}

TEST(UsStateIncomeTaxTest, DeductionsSpillFromOrdinaryToPreferentialIncome) {
  StateRun state;
  const Json pack = coloradoPack(singleRule(
      {{"standard_deduction", 12000},
       {"preferential_income_brackets", Json::array({{{"up_to", 40000}, {"rate", 0.02}}, {{"rate", 0.04}}})}}));
  const TaxEntityCalculation result = state.run(pack, ordinaryAndPreferential(10000, 5000));

  EXPECT_DOUBLE_EQ(result.stateTaxableIncome, 3000);
  EXPECT_DOUBLE_EQ(result.totalLiability, 60);
  const Json notes = notesOf(result.entities.at(0));
  EXPECT_EQ(notes["taxableOrdinaryIncome"], 0.0);
  EXPECT_EQ(notes["taxablePreferentialIncome"], 3000.0);
  EXPECT_EQ(notes["preferentialTax"], 60.0);
}

TEST(UsStateIncomeTaxTest, StateIncomeAdjustmentJoinsDeductionsOrIncome) {
  struct Case {
    double adjustment;
    double taxableOrdinary, taxablePreferential;
  };
  // A positive adjustment is a deduction and so can spill onto preferential income; a
  // negative one is ordinary income.
  for (const Case c : {Case{1000, 0, 4500}, Case{-1000, 1500, 5000}}) {
    TaxContext context = coloradoContext();
    context.setStateAmounts({}, {{"CO", c.adjustment}}, {});
    const TaxEntityCalculation result = StateRun(context).run(coloradoPack(), ordinaryAndPreferential(500, 5000));
    const Json notes = notesOf(result.entities.at(0));
    EXPECT_EQ(notes["taxableOrdinaryIncome"], c.taxableOrdinary) << c.adjustment;
    EXPECT_EQ(notes["taxablePreferentialIncome"], c.taxablePreferential) << c.adjustment;
  }
}

TEST(UsStateIncomeTaxTest, EachMemberAgedSixtyFiveAddsTheAgeAddition) {
  TaxContext context = coloradoContext();
  // 66 and 64 at the end of 2025.
  context.userAccountContext = UserAccountContext{.users = {member("a", 1959), member("b", 1961)}};
  const Json pack =
      coloradoPack(singleRule({{"standard_deduction", 5000}, {"additional_standard_deduction_age_65", 1500}}));
  const TaxEntityCalculation result = StateRun(context).run(pack, ordinaryAndPreferential(30000, 0));
  EXPECT_EQ(notesOf(result.entities.at(0))["deductionUsed"], 6500.0);
  EXPECT_DOUBLE_EQ(result.stateTaxableIncome, 23500);
}

TEST(UsStateIncomeTaxTest, SocialSecurityCreditComesBeforeTheSurtaxes) {
  UsaIncomeTotals totals = ordinaryAndPreferential(30000, 0);
  totals.incomeTypeAmounts = {{IncomeType::socialSecurity, 10000.0}};
  const FederalTaxComputation federal{.socialSecurityBenefits = 10000, .taxableSocialSecurity = 10000};
  const Json credit = {{"method", "utah_credit"}, {"thresholds_by_status", {{"single", 0}}}, {"credit_rate", 1}};
  const auto surtaxAbove = [](double threshold) {
    return Json::array({{{"name", "High income"}, {"rate", 0.01}, {"threshold", threshold}}});
  };
  StateRun state;

  // The credit of 10,000 wipes out the bracket tax of 2,000; the surtax is still due.
  const TaxEntityCalculation surtaxed =
      state.run(coloradoPack({{"state_social_security", credit}, {"state_income_surtaxes", surtaxAbove(10000)}}),
                totals, federal);
  EXPECT_DOUBLE_EQ(surtaxed.totalLiability, 200);
  const Json notes = notesOf(surtaxed.entities.at(0));
  EXPECT_EQ(notes["socialSecurityCredit"], 10000.0);
  EXPECT_EQ(notes["surtaxesApplied"], 200.0);
  EXPECT_FALSE(notes.contains("socialSecuritySubtraction"));

  // Below every threshold nothing is left to pay, and no expense is built.
  const TaxEntityCalculation untaxed =
      state.run(coloradoPack({{"state_social_security", credit}, {"state_income_surtaxes", surtaxAbove(50000)}}),
                totals, federal);
  EXPECT_DOUBLE_EQ(untaxed.totalLiability, 0);
  EXPECT_DOUBLE_EQ(untaxed.stateIncomeTax, 0);
  EXPECT_DOUBLE_EQ(untaxed.stateTaxableIncome, 30000);
  EXPECT_TRUE(untaxed.entities.empty());
}

TEST(UsStateIncomeTaxTest, WithoutASocialSecurityRuleTheExclusionRateSubtracts) {
  UsaIncomeTotals totals = ordinaryAndPreferential(30000, 0);
  totals.incomeTypeAmounts = {{IncomeType::socialSecurity, 10000.0}};
  const FederalTaxComputation federal{.socialSecurityBenefits = 10000, .taxableSocialSecurity = 8000};
  const TaxEntityCalculation result =
      StateRun().run(coloradoPack({{"state_social_security_exclusion_rate", 0.5}}), totals, federal);
  // 30,000 less the 2,000 of untaxed benefits, less half the taxable 8,000.
  EXPECT_DOUBLE_EQ(result.stateTaxableIncome, 24000);
  EXPECT_EQ(notesOf(result.entities.at(0))["socialSecuritySubtraction"], 4000.0);
}

TEST(UsStateIncomeTaxTest, CapitalLossNotesAppearOnlyWithAStateCapitalLossRule) {
  UsaIncomeTotals totals = ordinaryAndPreferential(30000, 0);
  totals.shortTermCapitalGains = -5000;
  const Json rule = {{"deduction_limit", 3000}, {"deductible_against", "ordinary_income"}, {"carryforward", true}};
  const TaxEntityCalculation result = StateRun().run(coloradoPack({{"state_capital_loss", rule}}), totals);
  EXPECT_DOUBLE_EQ(result.stateTaxableIncome, 27000);
  EXPECT_DOUBLE_EQ(result.stateCapitalLossCarryforwardShortTerm, 2000);
  const Json notes = notesOf(result.entities.at(0));
  EXPECT_EQ(notes["capitalLossAppliedAgainstOtherIncome"], 3000.0);
  EXPECT_EQ(notes["stateCapitalLossCarryforwardShortTerm"], 2000.0);
  EXPECT_EQ(notes["stateCapitalLossCarryforwardLongTerm"], 0.0);
}

TEST(UsStateIncomeTaxTest, PacksWithAdvancedRulesTakeTheirOwnPath) {
  StateRun state;
  const TaxEntityCalculation pipeline = state.run(
      coloradoPack({{"state_pipeline", {{"starting_base", "ordinary_plus_preferential"}}}}),
      ordinaryAndPreferential(30000, 0));
  EXPECT_EQ(notesOf(pipeline.entities.at(0))["calculationMode"], "state_pipeline");

  const Json washington = {{"washington_tax",
                            {{"capital_gain_deduction", 250000},
                             {"deduction_year", kYear},
                             {"capital_gain_rate", 0.07},
                             {"additional_capital_gain_rate", 0.029},
                             {"additional_capital_gain_threshold", 1000000},
                             {"income_tax_start_year", 2100},
                             {"income_tax_rate", 0},
                             {"income_tax_deduction", 0}}}};
  const TaxEntityCalculation excise = state.run(statePackJson("WA", kYear, washington),
                                                ordinaryAndPreferential(0, 0, 300000));
  EXPECT_DOUBLE_EQ(excise.totalLiability, 3500);
  EXPECT_TRUE(notesOf(excise.entities.at(0)).contains("capitalGainsExciseTax"));
}

TEST(UsStateIncomeTaxTest, AStatusWithoutARuleFails) {
  StateRun state(coloradoContext(TaxFilingStatus::marriedFilingJointly));
  try {
    state.run(coloradoPack(), ordinaryAndPreferential(30000, 0));
    FAIL() << "expected a StateError";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "No filing status rule for married_filing_jointly in US-CO 2025");
  }
}

TEST(UsStateIncomeTaxTest, EarlyDistributionExpenseNamesRateAndAmount) {
  StateRun state;
  UsaIncomeTotals totals;
  totals.earlyDistributionIncome = 10000;
  const TaxRulePack pack = TaxRulePack::fromJson(coloradoPack({{"early_distribution_tax", {{"rate", 0.025}}}}));
  const auto expense = dynCast<Expense>(state.calculator().stateEarlyDistributionExpense(
      *UsaIncomeBreakdown::fromTotals(totals), pack, DateTime::utc(kYear, 12, 31), kYear, 250));
  EXPECT_EQ(expense->id, "usa_state_co_early_distribution_tax_single_2025");
  EXPECT_EQ(expense->name, "CO early_distribution_tax 2025");
  EXPECT_DOUBLE_EQ(expense->value, 250);
  EXPECT_EQ(*expense->notes, R"({"jurisdiction":"CO State","rate":0.025,"earlyDistributions":10000.0})");
}

TEST(UsStateIncomeTaxTest, ResidentsOfAStateOweItsTaxAfterTheFederalTax) {
  UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(kYear)});
  fixture.writeFile("manifest.json", {{"current_year", kYear},
                                      {"jurisdictions", Json::array({{{"country", "US"}}, {{"country", "US"}, {"region", "CO"}}})}});
  fixture.writeFile("us/state/co/2025.json", coloradoPack({{"early_distribution_tax", {{"rate", 0.1}}}}));
  UsaIncomeTotals totals = ordinaryAndPreferential(30000, 0);
  totals.earlyDistributionIncome = 1000;
  const auto breakdown = UsaIncomeBreakdown::fromTotals(totals);

  const auto resident = fixture.calculator(coloradoContext());
  const UsTaxCalculationResult withState = resident->evaluateFromBreakdown(*breakdown, true, DateTime::utc(kYear, 6, 1));
  const auto nonResident = fixture.calculator(singleFilerContext(kYear));
  const UsTaxCalculationResult withoutState =
      nonResident->evaluateFromBreakdown(*breakdown, true, DateTime::utc(kYear, 6, 1));

  // 2,000 of income tax on 30,000 and 10 % of the early distributions.
  EXPECT_DOUBLE_EQ(withState.figures.totalLiability - withoutState.figures.totalLiability, 2100);
  ASSERT_EQ(withState.entities.size(), withoutState.entities.size() + 2);
  EXPECT_EQ(withState.entities[withState.entities.size() - 2]->id, "usa_state_co_early_distribution_tax_single_2025");
  EXPECT_EQ(withState.entities.back()->id, "usa_state_co_income_tax_single_2025");
}

// ---- The shared state steps ----

TEST(UsStateIncomeTaxTest, StateCapitalNettingReachesOtherIncomeInTheStatedOrder) {
  struct Case {
    const char* name;
    const char* against;
    double limit;
    bool carryforward;
    double shortTerm, longTerm;
    std::optional<StateCapitalLossCarryforward> carried;
    StateCapitalResult expected;
  };
  const Case cases[] = {
      {"gains pass through", "ordinary_income", 3000, true, 100, 200, std::nullopt, {100, 200, 0, 0, 0}},
      {"short-term loss reaches income before the long-term gain", "ordinary_income", 3000, true, -5000, 4000,
       std::nullopt, {0, 2000, 3000, 0, 0}},
      {"long-term loss offsets the short-term gain first", "ordinary_income", 3000, true, 4000, -5000, std::nullopt,
       {0, 0, 1000, 0, 0}},
      {"nothing deducted against none", "none", 0, true, -5000, -1000, std::nullopt, {0, 0, 0, 5000, 1000}},
      {"no carry-forward drops the rest", "ordinary_income", 3000, false, -10000, 0, std::nullopt, {0, 0, 3000, 0, 0}},
      // Interest 1,000 and dividends 500 + 200 cap the deduction below the limit.
      {"interest and dividends cap", "interest_and_dividends", 3000, true, -5000, 0, std::nullopt,
       {0, 0, 1700, 3300, 0}},
      {"carry-forward turns a gain into a loss", "ordinary_income", 3000, true, 1000, 500,
       StateCapitalLossCarryforward{.longTerm = 0, .regionCode = "CO", .shortTerm = 3000}, {0, 500, 2000, 0, 0}},
  };
  UsaIncomeTotals totals;
  totals.taxableInterest = 1000;
  totals.qualifiedDividends = 500;
  totals.nonQualifiedDividends = 200;
  const auto breakdown = UsaIncomeBreakdown::fromTotals(totals);
  StateRun state;
  for (const Case& c : cases) {
    const StateCapitalLossRule rule = StateCapitalLossRule::fromJson(
        {{"deduction_limit", c.limit}, {"deductible_against", c.against}, {"carryforward", c.carryforward}});
    const StateCapitalResult result =
        state.calculator().netStateCapitalGainOrLoss(*breakdown, c.carried, rule, c.longTerm, c.shortTerm);
    EXPECT_DOUBLE_EQ(result.netShortTermGain, c.expected.netShortTermGain) << c.name;
    EXPECT_DOUBLE_EQ(result.netLongTermGain, c.expected.netLongTermGain) << c.name;
    EXPECT_DOUBLE_EQ(result.lossAppliedAgainstOtherIncome, c.expected.lossAppliedAgainstOtherIncome) << c.name;
    EXPECT_DOUBLE_EQ(result.carryforwardShortTerm, c.expected.carryforwardShortTerm) << c.name;
    EXPECT_DOUBLE_EQ(result.carryforwardLongTerm, c.expected.carryforwardLongTerm) << c.name;
  }
}

TEST(UsStateIncomeTaxTest, OnlyTheCarryforwardOfTheSameRegionIsUsed) {
  TaxContext context = coloradoContext();
  context.stateCapitalLossCarryforward = StateCapitalLossCarryforward{.longTerm = 1, .regionCode = "CO", .shortTerm = 2};
  StateRun state(context);
  ASSERT_TRUE(state.calculator().stateCarryforwardFor(std::string("CO")).has_value());
  EXPECT_DOUBLE_EQ(state.calculator().stateCarryforwardFor(std::string("CO"))->shortTerm, 2);
  EXPECT_FALSE(state.calculator().stateCarryforwardFor(std::string("co")).has_value());
  EXPECT_FALSE(state.calculator().stateCarryforwardFor(std::string("UT")).has_value());
  EXPECT_FALSE(state.calculator().stateCarryforwardFor(std::nullopt).has_value());
}

TEST(UsStateIncomeTaxTest, WithoutAStateRuleCapitalFollowsTheFederalNetting) {
  StateRun state;
  const TaxRulePack pack = TaxRulePack::fromJson(coloradoPack());
  const auto breakdown = UsaIncomeBreakdown::fromTotals({});
  const StateCapitalResult gain = state.calculator().resolveStateCapital(
      *breakdown, {.federalCapitalGainOrLoss = 5000, .netLongTermCapitalGain = 4000}, pack);
  EXPECT_DOUBLE_EQ(gain.netShortTermGain, 1000);
  EXPECT_DOUBLE_EQ(gain.netLongTermGain, 4000);
  EXPECT_DOUBLE_EQ(gain.lossAppliedAgainstOtherIncome, 0);
  const StateCapitalResult loss =
      state.calculator().resolveStateCapital(*breakdown, {.federalCapitalGainOrLoss = -3000}, pack);
  EXPECT_DOUBLE_EQ(loss.netShortTermGain, 0);
  EXPECT_DOUBLE_EQ(loss.lossAppliedAgainstOtherIncome, 3000);
}

TEST(UsStateIncomeTaxTest, OrdinaryBaseKeepsTaxableBenefitsAndTheStateShortTermGain) {
  UsaIncomeTotals totals;
  totals.ordinaryIncome = 40000;  // with 20,000 of benefits and 3,000 of short-term gains
  const FederalTaxComputation federal{
      .shortTermCapitalGains = 3000, .socialSecurityBenefits = 20000, .taxableSocialSecurity = 8500};
  const auto base = [&](const StateCapitalResult& capital) {
    return StateRun().calculator().stateOrdinaryIncomeBase(*UsaIncomeBreakdown::fromTotals(totals), federal, capital);
  };
  EXPECT_DOUBLE_EQ(base({.netShortTermGain = 1000}), 26500);
  EXPECT_DOUBLE_EQ(base({.lossAppliedAgainstOtherIncome = 30000}), 0);
}

TEST(UsStateIncomeTaxTest, RetirementAdjustmentFollowsTheStatePolicy) {
  UsCalculatorFixture fixture(
      std::vector<Json>{federalPackJson(kYear, {{"retirement", {{"traditional_401k", {{"limit", 23000}}}}}})});
  TaxContext context = coloradoContext();
  context.perUserRetirementContributions = {{"u", {{RetirementContributionType::traditional401k, 30000.0}}}};
  const auto calculator = fixture.calculator(context);
  const FederalTaxComputation federal{.adjustments = 7000};
  struct Case {
    const char* policy;
    double expected;
  };
  for (const Case c : {Case{"payroll_only", 23000}, Case{"federal", 7000}, Case{"none", 0}}) {
    const TaxRulePack pack = TaxRulePack::fromJson(coloradoPack({{"state_retirement_deduction", c.policy}}));
    EXPECT_DOUBLE_EQ(
        calculator->stateRetirementAdjustment(pack, *calculator->rulePackForYear(kYear), kYear, federal), c.expected)
        << c.policy;
  }
}

TEST(UsStateIncomeTaxTest, TaxableAdjustmentsRunOverTheRunningAmount) {
  const Json rules = Json::array(
      {3000, {{"amount", {{"expression", {{"multiply", {{{"ref", "taxable_income_before_current_rule"}}, 0.5}}}}}}},
       10000});
  const auto adjustments = parseAdjustmentList(&rules, "subtractions");
  StateRun state;
  std::vector<double> seen;
  const auto record = [&](double amount) { seen.push_back(amount); };

  // 10,000 - 3,000 = 7,000; half of it is 3,500; the last rule floors the amount at 0 yet
  // reports its full 10,000.
  EXPECT_DOUBLE_EQ(state.calculator().applyTaxableAdjustments(adjustments, TaxDerivedFacts{}, record, true, 10000), 0);
  EXPECT_EQ(seen, (std::vector<double>{3000, 3500, 10000}));

  seen.clear();
  EXPECT_DOUBLE_EQ(state.calculator().applyTaxableAdjustments(adjustments, TaxDerivedFacts{}, record, false, 1000),
                   1000 + 3000 + 2000 + 10000);
  EXPECT_EQ(seen, (std::vector<double>{3000, 2000, 10000}));
}

TEST(UsStateIncomeTaxTest, IncomeAmountsByTypeAreSharedWhileTheMapStaysTheSame) {
  StateRun state;
  const UsaIncomeTypeAmounts first{{IncomeType::salary, 100.0}};
  const auto named = state.calculator().namedIncomeTypeAmounts(first);
  EXPECT_EQ(state.calculator().namedIncomeTypeAmounts(first), named);
  const auto changed = state.calculator().namedIncomeTypeAmounts({{IncomeType::salary, 200.0}});
  EXPECT_NE(changed, named);
  EXPECT_EQ(*changed->find(IncomeType::salary), 200.0);
}

}  // namespace
}  // namespace kestrova::engine
