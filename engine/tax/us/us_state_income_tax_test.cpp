/*
 * Runs the state income tax from JSON packs and given federal figures, and checks totals, taxable
 * income and the notes stored on the expense. StateRun does the setup for most tests: it holds a
 * fixture and a calculator, turns totals into evaluation inputs and parses the pack for each run.
 * Further tests cover the tax on early distributions directly, and the last one goes through the
 * whole calculator with pack files to check that state taxes are added to the federal ones. The
 * expected amounts rest on the test pack's brackets of 5 % up to 20,000 and 10 % above.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/tax/us/us_calculator_test_support.h"
#include "engine/tax/us/us_payroll_deductions.h"
#include "engine/tax/us/us_state_income_tax.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::singleFilerContext;
using testing::statePackJson;
using testing::StepInputs;
using testing::UsCalculatorFixture;

constexpr int64_t kYear = 2025;

TaxContext coloradoContext(TaxFilingStatus status = TaxFilingStatus::single) {
  return TaxContext(status, TaxResidency{.countryCode = "US", .regionCode = "CO"}, kYear);
}

// A Colorado pack with `rules` merged over the test state pack.
Json coloradoPack(const Json& rules = Json::object()) {
  return statePackJson("CO", kYear, rules);
}

// The test pack's brackets still apply when a test passes a rule with nothing but a deduction, so
// the merge has to reach inside the status rule instead of replacing it.
Json singleRule(const Json& rule) {
  return {{"filing_statuses", {{"single", rule}}}};
}

UserProfile member(std::string id, int64_t birthYear, int64_t birthMonth = 1) {
  return UserProfile{.id = std::move(id), .name = std::nullopt, .birthYear = birthYear, .birthMonth = birthMonth};
}

// Notes are stored as JSON text. The helper dereferences both the cast and the notes, so it needs
// an expense that has notes; tests without an expense check for empty entities instead.
Json notesOf(const EntityPtr& entity) {
  return Json::parse(*dynCast<Expense>(entity)->notes);
}

// One state computation on a calculator of its own.
class StateRun {
 public:
  // The calculator comes from fixture_, which works because fixture_ is declared first and members
  // are initialised in the order of declaration.
  explicit StateRun(TaxContext context = coloradoContext()) : calculator_(fixture_.calculator(std::move(context))) {}

  // The inputs of an evaluation of `totals` with the federal figures `computation`.
  StepInputs inputs(const UsaIncomeTotals& totals, const FederalTaxComputation& computation = {},
                    UsTaxEntityOutput output = UsTaxEntityOutput::withEntities) const {
    return StepInputs(*calculator_, kYear, DateTime::utc(kYear, 12, 31), UsaIncomeBreakdown::fromTotals(totals),
                      computation, output);
  }

  TaxEntityCalculation run(const Json& statePack, const UsaIncomeTotals& totals,
                           const FederalTaxComputation& computation = {},
                           UsTaxEntityOutput output = UsTaxEntityOutput::withEntities) const {
    // Fresh caches for each run keep one computation from influencing the next on the same
    // StateRun.
    UsPipelineCaches caches;
    // The inputs and the parsed pack are temporaries that live until calculateState has returned,
    // which is long enough for the references it takes.
    return calculateState(inputs(totals, computation, output).evaluation(), TaxRulePack::fromJson(statePack), caches);
  }

 private:
  // Must stay above calculator_: it is needed to create the calculator and is destroyed after this
  // object's pointer to it is released.
  UsCalculatorFixture fixture_{std::vector<Json>{federalPackJson(kYear)}};
  std::shared_ptr<UsTaxRulePackCalculator> calculator_;
};

UsaIncomeTotals ordinaryAndPreferential(double ordinary, double qualifiedDividends, double longTermGains = 0) {
  UsaIncomeTotals totals;
  totals.ordinaryIncome = ordinary;
  totals.qualifiedDividends = qualifiedDividends;
  // Preferential income has to contain the dividends, because the state's netting subtracts them
  // again to find the long-term gain.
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
  // The exact text also fixes the order of the keys and shows which ones are left out: without a
  // surtax, a social security rule or a capital loss rule there are no notes for them. The
  // preferential tax is 0 because the pack has no preferential brackets and the 5,000 was taxed on
  // the ordinary ones.
  EXPECT_EQ(*expense->notes,
            R"({"jurisdiction":"CO State","taxableOrdinaryIncome":25000.0,"taxablePreferentialIncome":5000.0,)"
            R"("deductionUsed":5000.0,"exemptionsApplied":0.0,"additionalAdjustments":0.0,"ordinaryTax":2000.0,)"
            R"("preferentialTax":0.0,"creditsApplied":0.0})");

  // The same input with figures alone must give the same tax, but no expense.
  const TaxEntityCalculation quick =
      state.run(pack, ordinaryAndPreferential(30000, 2000, 3000), federal, UsTaxEntityOutput::figuresOnly);
  EXPECT_DOUBLE_EQ(quick.totalLiability, 2000);
  EXPECT_TRUE(quick.entities.empty());
}

TEST(UsStateIncomeTaxTest, DeductionsSpillFromOrdinaryToPreferentialIncome) {
  StateRun state;
  const Json pack = coloradoPack(singleRule(
      {{"standard_deduction", 12000},
       {"preferential_income_brackets", Json::array({{{"up_to", 40000}, {"rate", 0.02}}, {{"rate", 0.04}}})}}));
  // The deduction of 12,000 uses up the 10,000 of ordinary income, and the remaining 2,000 lowers
  // the dividends to 3,000. At 2 % that makes 60.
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
    // The key must equal the region of the pack, since the adjustment is looked up by it.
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
  // One member has reached 65, so 1,500 is added once to the 5,000, and 30,000 less 6,500 leaves
  // 23,500.
  EXPECT_EQ(notesOf(result.entities.at(0))["deductionUsed"], 6500.0);
  EXPECT_DOUBLE_EQ(result.stateTaxableIncome, 23500);
}

TEST(UsStateIncomeTaxTest, SocialSecurityCreditComesBeforeTheSurtaxes) {
  UsaIncomeTotals totals = ordinaryAndPreferential(30000, 0);
  totals.incomeTypeAmounts = {{IncomeType::socialSecurity, 10000.0}};
  // The benefits are fully taxable, so no untaxed part is taken out and the state's income stays
  // at 30,000.
  const FederalTaxComputation federal{.socialSecurityBenefits = 10000, .taxableSocialSecurity = 10000};
  // A rate of 1 makes the credit 10,000, far above the bracket tax, so a credit taken after the
  // surtaxes would wipe them out too and the test would notice.
  const Json credit = {{"method", "utah_credit"}, {"thresholds_by_status", {{"single", 0}}}, {"credit_rate", 1}};
  const auto surtaxAbove = [](double threshold) {
    return Json::array({{{"name", "High income"}, {"rate", 0.01}, {"threshold", threshold}}});
  };
  StateRun state;

  // The credit of 10,000 wipes out the bracket tax of 2,000; the surtax is still due.
  const TaxEntityCalculation surtaxed =
      state.run(coloradoPack({{"state_social_security", credit}, {"state_income_surtaxes", surtaxAbove(10000)}}),
                totals, federal);
  // The surtax is 1 % of the 20,000 above the threshold.
  EXPECT_DOUBLE_EQ(surtaxed.totalLiability, 200);
  const Json notes = notesOf(surtaxed.entities.at(0));
  EXPECT_EQ(notes["socialSecurityCredit"], 10000.0);
  EXPECT_EQ(notes["surtaxesApplied"], 200.0);
  // This rule gives a credit, so the note for a subtraction must be missing.
  EXPECT_FALSE(notes.contains("socialSecuritySubtraction"));

  // Below every threshold nothing is left to pay, and no expense is built.
  const TaxEntityCalculation untaxed =
      state.run(coloradoPack({{"state_social_security", credit}, {"state_income_surtaxes", surtaxAbove(50000)}}),
                totals, federal);
  EXPECT_DOUBLE_EQ(untaxed.totalLiability, 0);
  EXPECT_DOUBLE_EQ(untaxed.stateIncomeTax, 0);
  // Taxable income is still reported when no tax is due, because the credit reduces the tax and
  // not the income.
  EXPECT_DOUBLE_EQ(untaxed.stateTaxableIncome, 30000);
  EXPECT_TRUE(untaxed.entities.empty());
}

TEST(UsStateIncomeTaxTest, WithoutASocialSecurityRuleTheExclusionRateSubtracts) {
  UsaIncomeTotals totals = ordinaryAndPreferential(30000, 0);
  totals.incomeTypeAmounts = {{IncomeType::socialSecurity, 10000.0}};
  // The taxable part differs from the full benefits so that the base of the rate shows: half of
  // 8,000 is 4,000, while half of 10,000 would be 5,000.
  const FederalTaxComputation federal{.socialSecurityBenefits = 10000, .taxableSocialSecurity = 8000};
  const TaxEntityCalculation result =
      StateRun().run(coloradoPack({{"state_social_security_exclusion_rate", 0.5}}), totals, federal);
  // 30,000 less the 2,000 of untaxed benefits, less half the taxable 8,000.
  EXPECT_DOUBLE_EQ(result.stateTaxableIncome, 24000);
  EXPECT_EQ(notesOf(result.entities.at(0))["socialSecuritySubtraction"], 4000.0);
}

TEST(UsStateIncomeTaxTest, CapitalLossNotesAppearOnlyWithAStateCapitalLossRule) {
  UsaIncomeTotals totals = ordinaryAndPreferential(30000, 0);
  // The loss sits in the breakdown and not in the federal figures, because a pack with its own
  // rule nets the breakdown's gains.
  totals.shortTermCapitalGains = -5000;
  const Json rule = {{"deduction_limit", 3000}, {"deductible_against", "ordinary_income"}, {"carryforward", true}};
  const TaxEntityCalculation result = StateRun().run(coloradoPack({{"state_capital_loss", rule}}), totals);
  // The limit lets 3,000 of the 5,000 loss reduce the 30,000 of income, and the other 2,000 is
  // carried forward as short-term.
  EXPECT_DOUBLE_EQ(result.stateTaxableIncome, 27000);
  EXPECT_DOUBLE_EQ(result.stateCapitalLossCarryforward.shortTerm, 2000);
  const Json notes = notesOf(result.entities.at(0));
  EXPECT_EQ(notes["capitalLossAppliedAgainstOtherIncome"], 3000.0);
  EXPECT_EQ(notes["stateCapitalLossCarryforwardShortTerm"], 2000.0);
  EXPECT_EQ(notes["stateCapitalLossCarryforwardLongTerm"], 0.0);
}

TEST(UsStateIncomeTaxTest, PacksWithAdvancedRulesTakeTheirOwnPath) {
  StateRun state;
  const TaxEntityCalculation pipeline =
      state.run(coloradoPack({{"state_pipeline", {{"starting_base", "ordinary_plus_preferential"}}}}),
                ordinaryAndPreferential(30000, 0));
  // The mode in the notes tells the pipeline apart from the bracket path, whose notes have no such
  // key.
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
  // The calculator still has a Colorado resident; the choice of path depends on the pack alone.
  const TaxEntityCalculation excise =
      state.run(statePackJson("WA", kYear, washington), ordinaryAndPreferential(0, 0, 300000));
  // The deduction of 250,000 leaves 50,000 of the gain, and 7 % of that is 3,500. The gain stays
  // below the additional threshold, and the income tax starts long after the tax year.
  EXPECT_DOUBLE_EQ(excise.totalLiability, 3500);
  EXPECT_TRUE(notesOf(excise.entities.at(0)).contains("capitalGainsExciseTax"));
}

TEST(UsStateIncomeTaxTest, AStatusWithoutARuleFails) {
  // Created outside the try block, so an error while setting up would not pass for the expected
  // one. The test pack has a rule for single filers, but none for this status.
  StateRun state(coloradoContext(TaxFilingStatus::marriedFilingJointly));
  try {
    state.run(coloradoPack(), ordinaryAndPreferential(30000, 0));
    FAIL() << "expected a StateError";
  } catch (const StateError& error) {
    // The message names the status, the region and the year of the pack, which is what someone
    // needs to find the gap in the rules.
    EXPECT_STREQ(error.what(), "No filing status rule for married_filing_jointly in US-CO 2025");
  }
}

TEST(UsStateIncomeTaxTest, EarlyDistributionExpenseNamesRateAndAmount) {
  StateRun state;
  UsaIncomeTotals totals;
  totals.earlyDistributionIncome = 10000;
  const TaxRulePack pack = TaxRulePack::fromJson(coloradoPack({{"early_distribution_tax", {{"rate", 0.025}}}}));
  // This tax is called on its own and needs no pipeline caches. At a rate of 0.025, distributions
  // of 10,000 cost 250.
  const TaxEntityCalculation tax = calculateStateEarlyDistributionTax(state.inputs(totals).evaluation(), pack);
  ASSERT_EQ(tax.entities.size(), 1u);
  const auto expense = dynCast<Expense>(tax.entities[0]);
  // The id is built from the region, the kind of tax, the filing status and the year, so this
  // expense does not clash with the income tax of the same state.
  EXPECT_EQ(expense->id, "usa_state_co_early_distribution_tax_single_2025");
  EXPECT_EQ(expense->name, "CO early_distribution_tax 2025");
  EXPECT_DOUBLE_EQ(expense->value, 250);
  EXPECT_EQ(*expense->notes, R"({"jurisdiction":"CO State","rate":0.025,"earlyDistributions":10000.0})");
}

TEST(UsStateIncomeTaxTest, EarlyDistributionTaxNeedsTheStatesRuleAndDistributions) {
  struct Case {
    const char* name;
    Json rules;
    double earlyDistributions;
    UsTaxEntityOutput output;
    double tax;
    size_t entities;
  };
  const Json rule = {{"early_distribution_tax", {{"rate", 0.025}}}};
  // The first row keeps the liability of 250 but builds no expense. The other rows ask for
  // entities and still get none, because without a rule or a positive amount there is no tax to
  // record.
  const Case cases[] = {
      {"figures only", rule, 10000, UsTaxEntityOutput::figuresOnly, 250, 0},
      {"no rule", Json::object(), 10000, UsTaxEntityOutput::withEntities, 0, 0},
      {"no distributions", rule, 0, UsTaxEntityOutput::withEntities, 0, 0},
      {"negative distributions", rule, -1000, UsTaxEntityOutput::withEntities, 0, 0},
  };
  StateRun state;
  for (const Case& c : cases) {
    UsaIncomeTotals totals;
    totals.earlyDistributionIncome = c.earlyDistributions;
    const TaxEntityCalculation tax = calculateStateEarlyDistributionTax(state.inputs(totals, {}, c.output).evaluation(),
                                                                        TaxRulePack::fromJson(coloradoPack(c.rules)));
    EXPECT_DOUBLE_EQ(tax.totalLiability, c.tax) << c.name;
    EXPECT_EQ(tax.entities.size(), c.entities) << c.name;
  }
}

TEST(UsStateIncomeTaxTest, ResidentsOfAStateOweItsTaxAfterTheFederalTax) {
  UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(kYear)});
  // The calculators here find the state's rules through the manifest and the pack file, so both
  // are written before the calculators are created.
  fixture.writeFile("manifest.json",
                    {{"current_year", kYear},
                     {"jurisdictions", Json::array({{{"country", "US"}}, {{"country", "US"}, {"region", "CO"}}})}});
  fixture.writeFile("us/state/co/2025.json", coloradoPack({{"early_distribution_tax", {{"rate", 0.1}}}}));
  UsaIncomeTotals totals = ordinaryAndPreferential(30000, 0);
  totals.earlyDistributionIncome = 1000;
  const auto breakdown = UsaIncomeBreakdown::fromTotals(totals);

  const DateTime time = DateTime::utc(kYear, 6, 1);
  const auto resident = fixture.calculator(coloradoContext());
  // The same filer without a Colorado residence serves as the baseline. Subtracting one result
  // from the other cancels the federal tax, so its amount need not be known here.
  const auto nonResident = fixture.calculator(singleFilerContext(kYear));

  // 2,000 of income tax on 30,000 and 10 % of the early distributions.
  EXPECT_DOUBLE_EQ(resident->calculateSettlementQuoteFromBreakdown(breakdown, time).figures.totalLiability -
                       nonResident->calculateSettlementQuoteFromBreakdown(breakdown, time).figures.totalLiability,
                   2100);
  const std::vector<EntityPtr> withState = resident->calculateFromBreakdown(*breakdown, time);
  const std::vector<EntityPtr> withoutState = nonResident->calculateFromBreakdown(*breakdown, time);
  // The state adds exactly two expenses at the end of the list, the early distribution tax first
  // and the income tax last.
  ASSERT_EQ(withState.size(), withoutState.size() + 2);
  EXPECT_EQ(withState[withState.size() - 2]->id, "usa_state_co_early_distribution_tax_single_2025");
  EXPECT_EQ(withState.back()->id, "usa_state_co_income_tax_single_2025");
}

// ---- The shared state steps ----

}  // namespace
}  // namespace kestrova::engine
