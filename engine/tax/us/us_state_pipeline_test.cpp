/*
 * Checks the state calculations end to end with rule packs written as JSON and compares
 * liabilities, taxable incomes and notes with figures worked out by hand. StateFixture stores a
 * federal and a state pack, and its run methods send a breakdown and a federal computation through
 * calculateState to a result whose single expense carries the notes as JSON. Tests about caching
 * share one calculator and one UsPipelineCaches across several runs, while the others start with
 * empty caches. Some tests also call applyTaxableAdjustments and buildStateSpecificAdjustments
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/errors.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/tax/us/us_calculator_test_support.h"
#include "engine/tax/us/us_state_income_tax.h"
#include "engine/tax/us/us_state_pipeline.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::StepInputs;
using testing::UsCalculatorFixture;
using testing::washingtonPackJson;

// Handed to each run as the moment of the tax event. The milliseconds make it distinctive, and the
// first test expects it back unchanged as the start date of the expense.
const DateTime taxEvent = DateTime::utc(2025, 12, 31, 23, 59, 59, 888);

// A Colorado pack taxing everything at 5 percent; `extra` is merged over it.
Json statePackJson(const Json& extra) {
  // The single bracket has no upper limit, so the tax is 5 percent of the taxable income at any
  // height, and most expected liabilities follow from that.
  Json pack = {{"country", "US"},
               {"region", "CO"},
               {"jurisdiction_name", "Colorado"},
               {"year", 2025},
               {"kind", "state"},
               {"filing_statuses", {{"single", {{"income_brackets", Json::array({{{"rate", 0.05}}})}}}}},
               {"expense_descriptors",
                {{"income_tax", {{"label", "Colorado income tax"}, {"id_prefix", "usa_state_co_income_tax"}}}}}};
  // A merge patch joins objects key by key but replaces arrays whole. An extra that sets only a
  // liability method for "single" therefore keeps the brackets beside it.
  pack.merge_patch(extra);
  return pack;
}

// The region matches the one in statePackJson, so the calculator finds that pack and the "CO"
// entries of the state amounts apply.
TaxContext coloradoContext() {
  return TaxContext(TaxFilingStatus::single, TaxResidency{"US", "CO"}, 2025);
}

// A folder with the federal pack of 2025 and the state pack, which is written as given.
class StateFixture {
 public:
  // The federal pack is always there because the tax year needs one beside the state's;
  // federalExtra adds to it, for example the payroll rates.
  explicit StateFixture(const Json& statePack, const Json& federalExtra = Json::object())
      : fixture_(std::vector<Json>{federalPackJson(2025, federalExtra)}) {
    std::string region = statePack.at("region").get<std::string>();
    // The folder name is the region in lower case. The cast matters because std::tolower is
    // undefined for negative char values.
    for (char& c : region) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The Colorado pack ends up in us/state/co/2025.json. It has to be written before a calculator
    // looks it up.
    fixture_.writeFile("us/state/" + region + "/2025.json", statePack);
  }

  std::shared_ptr<UsTaxRulePackCalculator> calculator(const TaxContext& context) const {
    return fixture_.calculator(context);
  }

  // Starts with empty caches on each call, so no run can lean on an earlier one. Tests about reuse
  // call runWith with caches of their own.
  TaxEntityCalculation run(const TaxContext& context, UsaIncomeBreakdownPtr breakdown,
                           const FederalTaxComputation& computation,
                           UsTaxEntityOutput output = UsTaxEntityOutput::withEntities) const {
    UsPipelineCaches caches;
    return runWith(*calculator(context), std::move(breakdown), computation, caches, output);
  }

  // Static because it needs nothing but the calculator and the caller's caches, which can then
  // serve several breakdowns in a row.
  static TaxEntityCalculation runWith(const UsTaxRulePackCalculator& calculator, UsaIncomeBreakdownPtr breakdown,
                                      const FederalTaxComputation& computation, UsPipelineCaches& caches,
                                      UsTaxEntityOutput output = UsTaxEntityOutput::withEntities) {
    // A named local, so the inputs stay alive while the calculation uses their evaluation.
    const StepInputs inputs(calculator, 2025, taxEvent, std::move(breakdown), computation, output);
    // Goes in through calculateState, so the Colorado and the Washington packs also show that the
    // right calculation is chosen for them. The pack is looked up by the region of the context's
    // residency.
    return calculateState(inputs.evaluation(),
                          *calculator.rulePackForYear(2025, calculator.context().residency.regionCode), caches);
  }

 private:
  UsCalculatorFixture fixture_;
};

// EXPECT_EQ records a wrong count but lets the test go on; at() then throws on an empty list where
// plain indexing would be undefined. The reference is good only while the result lives.
const Expense& onlyExpense(const TaxEntityCalculation& result) {
  EXPECT_EQ(result.entities.size(), 1u);
  return cast<Expense>(*result.entities.at(0));
}

// Reads the notes of an expense that must exist, so it suits only results with a tax to charge.
// The parsed object keeps its keys in written order, which the tests on the order of the notes
// rely on.
Json notesOf(const TaxEntityCalculation& result) {
  return Json::parse(*onlyExpense(result).notes);
}

// Wages of 55,000, benefits of 10,000 (8,500 federally taxable), short-term gains of 1,000,
// interest of 700, dividends of 2,000 qualified and 500 not, long-term gains of 4,000.
std::shared_ptr<const UsaIncomeBreakdown> mixedIncome() {
  UsaIncomeTotals totals;
  // Comes to 67,200 with the benefits in full. The state's base takes the benefits at 8,500 and
  // the short-term gain at 1,500 instead: 67,200 - 10,000 + 8,500 - 1,000 + 1,500 = 66,200, the
  // figure the expectations start from.
  totals.ordinaryIncome = 55000 + 10000 + 1000 + 700 + 500;
  totals.earnedIncome = 55000;
  totals.shortTermCapitalGains = 1000;
  totals.taxableInterest = 700;
  totals.qualifiedDividends = 2000;
  totals.nonQualifiedDividends = 500;
  // The qualified dividends of 2,000 and the long-term gains of 4,000 together.
  totals.preferentialIncome = 6000;
  totals.netInvestmentIncomeFromIncomes = 300;
  totals.retirementDistributions = 1200;
  totals.incomeTypeAmounts = {{IncomeType::salary, 55000.0}, {IncomeType::socialSecurity, 10000.0}};
  return UsaIncomeBreakdown::fromTotals(totals);
}

// The federal figures beside mixedIncome(); the federal netting leaves a short-term gain of 1,500.
FederalTaxComputation mixedFederal() {
  FederalTaxComputation computation;
  // The tests with a retirement deduction of "federal" expect this amount back as the state's
  // retirement adjustment.
  computation.adjustments = 2000;
  computation.qbiDeduction = 100;
  computation.federalAgi = 70000;
  computation.federalTaxableIncome = 55000;
  computation.taxableOrdinaryIncome = 49000;
  computation.taxablePreferentialIncome = 6000;
  computation.shortTermCapitalGains = 1000;
  computation.netLongTermCapitalGain = 4000;
  computation.netLongTermCapitalGainOrLoss = 4000;
  // The long-term 4,000 plus the short-term 1,500 left by the netting, not the 1,000 of the
  // breakdown.
  computation.federalCapitalGainOrLoss = 5500;
  computation.socialSecurityBenefits = 10000;
  computation.taxableSocialSecurity = 8500;
  return computation;
}

// Enough for tests that start from federal AGI, where the taxable income comes from the
// computation and not from these wages.
std::shared_ptr<const UsaIncomeBreakdown> wagesOnly(double wages) {
  UsaIncomeTotals totals;
  totals.ordinaryIncome = wages;
  totals.earnedIncome = wages;
  return UsaIncomeBreakdown::fromTotals(totals);
}

// Turns an expression into a probe: its value becomes the amount of the one addback, and
// addbacksApplied in the notes then shows what the expression saw.
Json addback(const Json& expression) {
  return {{"starting_base", "ordinary_plus_preferential"},
          {"addbacks", Json::array({{{"amount", {{"expression", expression}}}}})}};
}

TEST(UsStatePipelineTest, EmptyPipelineTaxesTheStartingIncomeWithoutAnyStandardDeduction) {
  // A standard deduction per filing status is not a constant, so the pack takes the pipeline
  // path, where only the pipeline's own lists deduct anything.
  const StateFixture fixture(statePackJson({{"filing_statuses",
                                             {{"single",
                                               {{"standard_deduction", {{"filing_status_map", {{"single", 12000}}}}},
                                                {"income_brackets", Json::array({{{"rate", 0.05}}})}}}}}}));
  TaxContext context = coloradoContext();
  // The three maps are the capital gains exclusions, the income adjustments and the itemized
  // deductions, in this order. The negative adjustment is subtracted and so adds 1,000.
  context.setStateAmounts({}, {{"CO", -1000.0}}, {});
  UsaIncomeTotals totals;
  totals.ordinaryIncome = 40000;
  totals.qualifiedDividends = 2000;
  totals.preferentialIncome = 5000;
  FederalTaxComputation computation;
  // The starting base is not a federal one here, so these two figures appear in the notes without
  // entering the tax.
  computation.federalAgi = 45000;
  computation.federalTaxableIncome = 30000;
  computation.netLongTermCapitalGain = 3000;
  computation.federalCapitalGainOrLoss = 3000;

  const TaxEntityCalculation result = fixture.run(context, UsaIncomeBreakdown::fromTotals(totals), computation);
  // Ordinary 40,000 plus dividends and gains of 5,000, plus 1,000 added back by the adjustment.
  EXPECT_DOUBLE_EQ(result.totalLiability, 2300);
  EXPECT_DOUBLE_EQ(result.stateIncomeTax, 2300);
  // The 12,000 of the standard deduction is still in this figure, since no rule names it: 40,000 +
  // 5,000 + 1,000.
  EXPECT_DOUBLE_EQ(result.stateTaxableIncome, 46000);
  const Expense& expense = onlyExpense(result);
  EXPECT_EQ(expense.id, "usa_state_co_income_tax_single_2025");
  EXPECT_EQ(expense.name, "Colorado income tax 2025");
  EXPECT_EQ(expense.startDate, taxEvent);
  // Compares the whole text, which fixes the order of the keys and also shows that a run without
  // benefits, income classes or a payroll deduction writes no keys for them.
  EXPECT_EQ(*expense.notes,
            R"({"jurisdiction":"Colorado","calculationMode":"state_pipeline","stateStartingIncome":46000.0,)"
            R"("retirementAdjustmentsApplied":0.0,"taxableIncome":46000.0,"subtractionsApplied":0.0,)"
            R"("deductionsApplied":0.0,"exemptionsApplied":0.0,"addbacksApplied":0.0,"ordinaryTax":2300.0,)"
            R"("preferentialTax":0.0,"pipelineCreditsApplied":0.0,"externalCreditsApplied":0.0,)"
            R"("surtaxesApplied":0.0,"federalAgi":45000.0,"federalTaxableIncome":30000.0})");
}

// Runs the same income through each starting base, so the cases differ only in what the base holds
// and in whether the retirement adjustment comes off.
TEST(UsStatePipelineTest, FederalStartingBasesSkipTheRetirementAdjustmentButNotTheSocialSecuritySubtraction) {
  struct Case {
    const char* base;
    double startingIncome, retirementAdjustment;
  };
  // State ordinary income 57,700 (benefits only as federally taxable, the state's short-term
  // gain of 1,500), preferential 6,000, Social Security subtraction 8,500, adjustment 2,000.
  const Case cases[] = {
      {"federal_agi", 70000 - 8500, 0},
      {"federal_taxable_income", 55000 - 8500, 0},
      {"ordinary_income_only", 66200 - 8500 - 2000, 2000},
      // The subtraction alone exceeds the preferential income of 6,000.
      {"preferential_income_only", 0, 2000},
      {"ordinary_plus_preferential", 66200 + 6000 - 8500 - 2000, 2000},
  };
  for (const Case& c : cases) {
    // An exclusion rate of 1.0 takes the full 8,500 of taxable benefits off, and "federal" makes
    // the state follow the federal adjustments of 2,000.
    const StateFixture fixture(statePackJson({{"state_pipeline", {{"starting_base", c.base}}},
                                              {"state_social_security_exclusion_rate", 1.0},
                                              {"state_retirement_deduction", "federal"}}));
    const TaxEntityCalculation result = fixture.run(coloradoContext(), mixedIncome(), mixedFederal());
    EXPECT_DOUBLE_EQ(result.stateTaxableIncome, c.startingIncome) << c.base;
    EXPECT_DOUBLE_EQ(result.totalLiability, 0.05 * c.startingIncome) << c.base;
    // Without an expense there are no notes to read, so this case ends after its two figures.
    if (c.startingIncome == 0) {
      EXPECT_TRUE(result.entities.empty()) << "a tax of 0 emits nothing";
      continue;
    }
    const Json notes = notesOf(result);
    EXPECT_DOUBLE_EQ(notes.at("stateStartingIncome").get<double>(), c.startingIncome) << c.base;
    EXPECT_DOUBLE_EQ(notes.at("retirementAdjustmentsApplied").get<double>(), c.retirementAdjustment) << c.base;
    // These packs have no deduction list, so the total consists of the retirement adjustment it
    // starts with.
    EXPECT_DOUBLE_EQ(notes.at("deductionsApplied").get<double>(), c.retirementAdjustment) << c.base;
    EXPECT_DOUBLE_EQ(notes.at("socialSecuritySubtraction").get<double>(), 8500) << c.base;
  }
}

TEST(UsStatePipelineTest, ExpressionsSeeTheStateFigures) {
  struct Case {
    Json expression;
    double value;
  };
  const auto ref = [](const char* name) { return Json{{"ref", name}}; };
  // The derived values: one of the two users is 65 or older, so the standard deduction is 4,000 +
  // 1,500. The gain of 4,000 loses the exclusion of 1,500. The last two entries both give 62,100,
  // because no rule has run before the addback that reads them.
  const Case cases[] = {
      {ref("ordinary_income"), 66200 - 8500},
      {ref("preferential_income"), 6000},
      {ref("federal_agi"), 70000},
      {ref("federal_taxable_income"), 55000},
      {ref("taxable_social_security"), 8500},
      {ref("qbi_deduction"), 100},
      {ref("standard_deduction"), 4000 + 1500},
      {ref("itemized_deductions"), 0},
      {ref("dependent_count"), 0},
      {ref("additional_adjustments"), 2000},
      {{{"age_count", {{"at_least", 65}}}}, 1},
      {{{"age_count", {{"at_least", 40}}}}, 2},
      {{{"income_type", "salary"}}, 55000},
      {ref("earned_income"), 55000},
      {{{"tax_component", "taxable_interest"}}, 700},
      {{{"tax_component", "short_term_capital_gains"}}, 1500},
      {{{"tax_component", "long_term_capital_gains"}}, 6000},
      {{{"tax_component", "qualified_dividends"}}, 2000},
      {{{"tax_component", "nonqualified_dividends"}}, 500},
      {{{"tax_component", "federal_capital_gain_or_loss"}}, 5500},
      {ref("net_capital_gain"), 4000 - 1500},
      {ref("state_itemized_deduction"), 3000},
      {ref("federal_itemizes"), 0},
      {ref("net_investment_income"), 700 + 2000 + 500 + 300 + 5500},
      {ref("retirement_distributions"), 1200},
      {ref("state_starting_income"), 66200 + 6000 - 8500 - 2000 + 400},
      {ref("taxable_income_before_current_rule"), 66200 + 6000 - 8500 - 2000 + 400},
  };
  TaxContext context = coloradoContext();
  // An exclusion of 1,500, an adjustment of -400 that raises the income, and itemized deductions
  // of 3,000. Three different sizes make a mix-up between the maps visible.
  context.setStateAmounts({{"CO", 1500.0}}, {{"CO", -400.0}}, {{"CO", 3000.0}});
  UserAccountContext household;
  // In 2025 the two turn 70 and 45: one reaches 65 and both reach 40, which gives the age counts
  // of 1 and 2.
  household.users = {UserProfile{.id = "a", .birthYear = 1955}, UserProfile{.id = "b", .birthYear = 1980}};
  context.userAccountContext = household;
  for (const Case& c : cases) {
    // Each expression gets a pack and a calculator of its own, so no figure can come from the case
    // before.
    const StateFixture fixture(statePackJson({{"filing_statuses",
                                               {{"single",
                                                 {{"standard_deduction", 4000},
                                                  {"additional_standard_deduction_age_65", 1500},
                                                  {"income_brackets", Json::array({{{"rate", 0.05}}})}}}}},
                                              {"state_pipeline", addback(c.expression)},
                                              {"state_social_security_exclusion_rate", 1.0},
                                              {"state_retirement_deduction", "federal"}}));
    const Json notes = notesOf(fixture.run(context, mixedIncome(), mixedFederal()));
    EXPECT_DOUBLE_EQ(notes.at("addbacksApplied").get<double>(), c.value) << c.expression.dump();
  }
}

TEST(UsStatePipelineTest, ListsRunInOrderAndReportTheirFullAmounts) {
  // 60,000 less a subtraction of 10,000, deductions of 20,000 and 45,000 (floored at 0), an
  // exemption of 1,000, then an addback of 2,000 of what the rules before left.
  const StateFixture fixture(statePackJson(
      {{"state_pipeline",
        {{"starting_base", "federal_agi"},
         {"subtractions", Json::array({10000})},
         {"deductions", Json::array({20000, {{"name", "rest"}, {"amount", 45000}}})},
         {"exemptions", Json::array({1000})},
         {"addbacks",
          Json::array({{{"amount",
                         {{"expression",
                           {{"add", Json::array({{{"ref", "taxable_income_before_current_rule"}}, 2000})}}}}}}})}}}}));
  FederalTaxComputation computation;
  computation.federalAgi = 60000;
  const Json notes = notesOf(fixture.run(coloradoContext(), wagesOnly(60000), computation));
  // The amount goes 60,000, 50,000, 30,000, 0, 0 and then 2,000. Floored just once at the end, it
  // would have been 0.
  EXPECT_DOUBLE_EQ(notes.at("taxableIncome").get<double>(), 2000);
  EXPECT_DOUBLE_EQ(notes.at("subtractionsApplied").get<double>(), 10000);
  // Both deductions count in full, although only 30,000 was left for the 45,000.
  EXPECT_DOUBLE_EQ(notes.at("deductionsApplied").get<double>(), 65000);
  EXPECT_DOUBLE_EQ(notes.at("exemptionsApplied").get<double>(), 1000);
  // The rule adds 2,000 to the running amount it sees, so exactly 2,000 shows that it read the 0
  // left by the exemption and not an earlier amount.
  EXPECT_DOUBLE_EQ(notes.at("addbacksApplied").get<double>(), 2000);
  EXPECT_DOUBLE_EQ(notes.at("ordinaryTax").get<double>(), 100);
}

TEST(UsStatePipelineTest, IncomeClassesTaxTheirSlicesAndReportTheExcessAsSurtax) {
  // The liability of 68,000 on 1,200,000 exceeds the base rate's 60,000 by 8,000. A class of
  // 200,000 at 7 percent is reported as preferential; a class asking for more than is left
  // takes the rest; the residual is what no class took.
  const Json flat7 = {{"type", "flat_rate"}, {"rate", 0.07}};
  // The second class names no reporting, so its tax counts in the liability and in its own detail
  // but not in preferentialTax.
  const Json pipeline = {{"starting_base", "federal_agi"},
                         {"income_classes",
                          {{"base_rate", 0.05},
                           {"residual", {{"taxable_detail", "residualIncome"}, {"tax_detail", "residualTax"}}},
                           {"classes", Json::array({{{"name", "gains"},
                                                     {"amount", 200000},
                                                     {"liability_method", flat7},
                                                     {"taxable_detail", "gainsIncome"},
                                                     {"tax_detail", "gainsTax"},
                                                     {"reporting", "preferential"}},
                                                    {{"name", "interest"},
                                                     {"amount", 100000},
                                                     {"liability_method", flat7},
                                                     {"taxable_detail", "interestIncome"},
                                                     {"tax_detail", "interestTax"}}})}}}};
  // 5 percent of the first 1,000,000 is 50,000 and 9 percent of the other 200,000 is 18,000,
  // together the 68,000.
  const Json method = {{"type", "progressive_brackets"},
                       {"brackets", Json::array({{{"up_to", 1000000}, {"rate", 0.05}}, {{"rate", 0.09}}})}};
  const StateFixture fixture(
      statePackJson({{"filing_statuses", {{"single", {{"liability_method", method}}}}}, {"state_pipeline", pipeline}}));
  FederalTaxComputation computation;
  computation.federalAgi = 1200000;
  const TaxEntityCalculation result = fixture.run(coloradoContext(), wagesOnly(1200000), computation);
  const Json notes = notesOf(result);
  // The pipeline has no surtax list, so this figure is the excess alone.
  EXPECT_DOUBLE_EQ(notes.at("surtaxesApplied").get<double>(), 8000);
  EXPECT_DOUBLE_EQ(notes.at("preferentialTax").get<double>(), 14000);
  // The residual is 1,200,000 less the classes of 200,000 and 100,000.
  EXPECT_DOUBLE_EQ(notes.at("ordinaryTax").get<double>(), 0.05 * 900000);
  // Residual, gains, interest and excess add up to 74,000, which is 6,000 above the liability of
  // 68,000 because the classes pay 7 percent on 300,000 where the base rate is 5.
  EXPECT_DOUBLE_EQ(result.totalLiability, 45000 + 14000 + 7000 + 8000);
  std::vector<std::string> keys;
  for (const auto& [key, value] : notes.items()) keys.push_back(key);
  // The class details stand between the surtaxes and the federal figures, in the pack's order,
  // with the taxable part before its tax and the residual last.
  const std::vector<std::string> tail = {"surtaxesApplied", "gainsIncome", "gainsTax",
                                         "interestIncome",  "interestTax", "residualIncome",
                                         "residualTax",     "federalAgi",  "federalTaxableIncome"};
  EXPECT_EQ(std::vector<std::string>(keys.end() - static_cast<std::ptrdiff_t>(tail.size()), keys.end()), tail);
  EXPECT_DOUBLE_EQ(notes.at("interestTax").get<double>(), 7000);

  // A class asking for more than remains takes only the remainder.
  Json greedy = pipeline;
  // Index 1 is the interest class; the gains class before it has already taken 200,000 of the
  // 1,200,000.
  greedy["income_classes"]["classes"][1]["amount"] = 5000000;
  const StateFixture greedyFixture(
      statePackJson({{"filing_statuses", {{"single", {{"liability_method", method}}}}}, {"state_pipeline", greedy}}));
  const Json greedyNotes = notesOf(greedyFixture.run(coloradoContext(), wagesOnly(1200000), computation));
  EXPECT_DOUBLE_EQ(greedyNotes.at("interestIncome").get<double>(), 1000000);
  // Reported even at 0, since the residual details are written whatever is left.
  EXPECT_DOUBLE_EQ(greedyNotes.at("residualIncome").get<double>(), 0);
}

TEST(UsStatePipelineTest, CreditsAreCappedAtTheTaxAndSurtaxesFollowThem) {
  // A tax of 1,000; a negative credit does nothing, a credit of 5,000 absorbs only the 1,000,
  // and a surtax of 300 afterwards makes the tax positive again.
  const StateFixture fixture(statePackJson({{"state_pipeline",
                                             {{"starting_base", "federal_agi"},
                                              {"credits", Json::array({-50, 5000, 70})},
                                              {"surtaxes", Json::array({300, -20})}}}}));
  FederalTaxComputation computation;
  computation.federalAgi = 20000;
  // The tax goes from 1,000 to 0 with the second credit, the third finds nothing to reduce, the
  // surtax lifts it to 300, and the surtax of -20 counts as 0.
  const TaxEntityCalculation result = fixture.run(coloradoContext(), wagesOnly(20000), computation);
  EXPECT_DOUBLE_EQ(result.totalLiability, 300);
  const Json notes = notesOf(result);
  // The sum of what was really taken off, not the 5,070 that the two positive credits ask for.
  EXPECT_DOUBLE_EQ(notes.at("pipelineCreditsApplied").get<double>(), 1000);
  EXPECT_DOUBLE_EQ(notes.at("surtaxesApplied").get<double>(), 300);
}

TEST(UsStatePipelineTest, ANanTaxIsChargedNotDroppedAsNoTax) {
  // A flat rate on a federal AGI that is not a number: the tax is NaN, and it is charged, so the
  // broken figure shows instead of passing for a tax of 0.
  const StateFixture fixture(
      statePackJson({{"filing_statuses", {{"single", {{"liability_method", {{"type", "flat_rate"}, {"rate", 0.05}}}}}}},
                     {"state_pipeline", {{"starting_base", "federal_agi"}}}}));
  FederalTaxComputation computation;
  // Not a number survives the floors on its way through the pipeline, which is what the test
  // depends on.
  computation.federalAgi = std::numeric_limits<double>::quiet_NaN();
  const TaxEntityCalculation result = fixture.run(coloradoContext(), wagesOnly(0), computation);
  // isnan is needed because a NaN compares unequal to everything, itself included.
  EXPECT_TRUE(std::isnan(result.totalLiability));
  EXPECT_TRUE(std::isnan(result.stateIncomeTax));
  EXPECT_TRUE(std::isnan(onlyExpense(result).value));
}

TEST(UsStatePipelineTest, EachCreditAndSurtaxSeesTheTaxTheRulesBeforeItLeft) {
  // A tax of 1,000; half of it is 500 off, half of the 500 left 250 off; a tenth of the 250 left
  // adds 25, a tenth of the 275 then 27.5.
  const auto shareOfTheTax = [](double rate) {
    // The rule multiplies the rate by the tax in the facts at that moment, so its amount reveals
    // which tax it was shown.
    return Json{{"amount", {{"expression", {{"multiply", {rate, {{"ref", "tax_before_current_adjustment"}}}}}}}}};
  };
  // With two equal halves the order shows: if both saw the 1,000, they would take the whole tax
  // and the surtaxes would add nothing.
  const Json half = shareOfTheTax(0.5);
  const Json tenth = shareOfTheTax(0.1);
  const StateFixture fixture(statePackJson({{"state_pipeline",
                                             {{"starting_base", "federal_agi"},
                                              {"credits", Json::array({half, half})},
                                              {"surtaxes", Json::array({tenth, tenth})}}}}));
  FederalTaxComputation computation;
  computation.federalAgi = 20000;
  const TaxEntityCalculation result = fixture.run(coloradoContext(), wagesOnly(20000), computation);
  EXPECT_DOUBLE_EQ(result.totalLiability, 250 + 25 + 27.5);
  const Json notes = notesOf(result);
  EXPECT_DOUBLE_EQ(notes.at("pipelineCreditsApplied").get<double>(), 500 + 250);
  // The second surtax works on 275, so it adds 27.5 and not another 25.
  EXPECT_DOUBLE_EQ(notes.at("surtaxesApplied").get<double>(), 25 + 27.5);
}

TEST(UsStatePipelineTest, RetirementDistributionsAreTheEvaluationsOwnUnderSharedCaches) {
  // One calculator and one set of caches, as a settlement's trials share them: each evaluation
  // subtracts its own distributions from the starting income of 20,000.
  const StateFixture fixture(statePackJson(
      {{"state_pipeline",
        {{"starting_base", "federal_agi"},
         {"subtractions", Json::array({{{"amount", {{"expression", {{"ref", "retirement_distributions"}}}}}}})}}}}));
  FederalTaxComputation computation;
  computation.federalAgi = 20000;
  // Made once outside the loop, because a new calculator or new caches for each case would hide a
  // figure carried over from the run before.
  const auto calculator = fixture.calculator(coloradoContext());
  UsPipelineCaches caches;
  struct Case {
    double distributions;
    double taxable;
  };
  // The return to 1,200 after 3,000 and the final 0 would both fail if a run were served the
  // distributions of the one before.
  for (const Case c : {Case{1200, 18800}, Case{3000, 17000}, Case{1200, 18800}, Case{0, 20000}}) {
    UsaIncomeTotals totals;
    totals.ordinaryIncome = 20000;
    totals.retirementDistributions = c.distributions;
    const TaxEntityCalculation result =
        StateFixture::runWith(*calculator, UsaIncomeBreakdown::fromTotals(totals), computation, caches);
    EXPECT_DOUBLE_EQ(result.stateTaxableIncome, c.taxable) << c.distributions;
  }
}

TEST(UsStatePipelineTest, ZeroTaxBuildsNoExpenseAndLooksUpNoDescriptor) {
  // Without an "income_tax" descriptor only building the expense of a positive tax fails.
  Json pack = statePackJson({{"state_pipeline", {{"starting_base", "federal_agi"}}}});
  // Assigned after the merge because a patch would have added the key and kept "income_tax" beside
  // it; the assignment replaces the whole object.
  pack["expense_descriptors"] = {{"early_distribution_tax", {{"label", "Early"}, {"id_prefix", "usa_state_co_early"}}}};
  const StateFixture fixture(pack);
  FederalTaxComputation computation;
  // The computation still has its default federal AGI of 0, so the starting income and the tax are
  // 0.
  const TaxEntityCalculation zero = fixture.run(coloradoContext(), wagesOnly(0), computation);
  EXPECT_EQ(zero.totalLiability, 0);
  EXPECT_TRUE(zero.entities.empty());
  computation.federalAgi = 1000;
  // The same positive tax goes through without entities: 5 percent of 1,000 is returned and the
  // absent descriptor is never needed.
  EXPECT_DOUBLE_EQ(
      fixture.run(coloradoContext(), wagesOnly(1000), computation, UsTaxEntityOutput::figuresOnly).totalLiability, 50);
  // With entities the expense has to be built, and the lookup of its descriptor fails.
  EXPECT_THROW(fixture.run(coloradoContext(), wagesOnly(1000), computation), StateError);
}

TEST(UsStatePipelineTest, PayrollTaxDeductionIsANamedValueKeptWhileTheWagesStay) {
  // The 6.2 % rate and the 2025 wage base (Social Security Administration, 2025 COLA fact sheet).
  const Json federalPayroll = {{"payroll", {{"social_security", {{"rate", 0.062}, {"wage_base", 176100}}}}}};
  const StateFixture fixture(
      statePackJson(
          {{"payroll_tax_deduction", {{"components", Json::array({"social_security"})}, {"cap_per_person", 5000}}},
           {"state_pipeline",
            {{"starting_base", "federal_agi"},
             {"subtractions", Json::array({{{"amount", {{"expression", {{"ref", "payroll_tax_deduction"}}}}}}})}}}}),
      federalPayroll);
  UsaIncomeTotals totals;
  totals.ordinaryIncome = 50000;
  totals.earnedIncome = 50000;
  totals.earnedIncomeForSocialSecurity = 50000;
  totals.earnedIncomeForSocialSecurityByOwner = {{"a", 50000.0}};
  // The wages are attributed to an owner and a source, so the deduction can be worked out per
  // person and needs no fallback for unattributed income.
  totals.earnedIncomeForSocialSecurityByOwnerAndSource = {{"a", {{"job", 50000.0}}}};
  const auto breakdown = UsaIncomeBreakdown::fromTotals(totals);
  FederalTaxComputation computation;
  computation.federalAgi = 50000;

  const TaxContext context = coloradoContext();
  const auto calculator = fixture.calculator(context);
  UsPipelineCaches caches;
  // This run also fills the caches, which the direct calls further down go on using.
  const TaxEntityCalculation result = StateFixture::runWith(*calculator, breakdown, computation, caches);
  // 6.2 percent of 50,000 is 3,100, under the cap; it is subtracted because a rule names it.
  EXPECT_DOUBLE_EQ(result.stateTaxableIncome, 50000 - 3100);
  const Json notes = notesOf(result);
  EXPECT_DOUBLE_EQ(notes.at("payrollTaxDeductionApplied").get<double>(), 3100);
  EXPECT_EQ(notes.at("payrollTaxDeductionSource"), "derived_from_owner_attributed_income");
  // The key is left out altogether when the fallback was not used, so its absence is checked and
  // not a value of false.
  EXPECT_FALSE(notes.contains("payrollTaxDeductionConservativeOwnerFallback"));
  const std::vector<std::string> keys = [&] {
    std::vector<std::string> all;
    for (const auto& [key, value] : notes.items()) all.push_back(key);
    return all;
  }();
  // The payroll details come just before the two federal figures that close the notes.
  EXPECT_EQ(std::vector<std::string>(keys.end() - 4, keys.end()),
            (std::vector<std::string>{"payrollTaxDeductionApplied", "payrollTaxDeductionSource", "federalAgi",
                                      "federalTaxableIncome"}));

  // Without a region the lookup gives the federal pack, with one the state's. The cache key
  // compares the addresses of both packs.
  const TaxRulePack& federalPack = *calculator->rulePackForYear(2025);
  const TaxRulePack& statePack = *calculator->rulePackForYear(2025, std::string("CO"));
  StateSpecificAdjustmentsCache& cache = caches.stateSpecificAdjustments;
  const auto first = buildStateSpecificAdjustments(context, *breakdown, federalPack, statePack, cache);
  // A different breakdown object with 1,000 of distributions added. It shares the wage maps of the
  // original, so the key stays equal and the very same pointer comes back.
  const auto trial = breakdown->withSettlementAdjustments(1000);
  EXPECT_EQ(buildStateSpecificAdjustments(context, *trial, federalPack, statePack, cache), first)
      << "a settlement trial keeps the wage maps, so the last result is served";
  // The totals are equal but the maps are new objects. The temporary breakdown outlives this
  // statement only because the cache keeps it.
  const auto other =
      buildStateSpecificAdjustments(context, *UsaIncomeBreakdown::fromTotals(totals), federalPack, statePack, cache);
  // first is still held by the test, so the new object cannot sit at its address and the
  // comparison of pointers is meaningful.
  EXPECT_NE(other, first) << "other wage maps are built afresh";
  EXPECT_DOUBLE_EQ(other->payrollTaxDeduction->applied, 3100);
}

TEST(UsStatePipelineTest, RetirementDistributionsAndThePayrollTaxDeductionStayApartUnderSharedCaches) {
  // The 6.2 % Social Security rate and the 2025 wage base (Social Security Administration, 2025
  // COLA fact sheet). One set of caches, as a settlement's trials share them: each evaluation
  // subtracts its own wages' deduction and its own distributions from the federal AGI of 60,000,
  // whether the wages are those of the evaluation before or new ones.
  const Json federalPayroll = {{"payroll", {{"social_security", {{"rate", 0.062}, {"wage_base", 176100}}}}}};
  const auto subtractionOf = [](const char* name) { return Json{{"amount", {{"expression", {{"ref", name}}}}}}; };
  const StateFixture fixture(
      statePackJson(
          {{"payroll_tax_deduction", {{"components", Json::array({"social_security"})}, {"cap_per_person", 5000}}},
           {"state_pipeline",
            {{"starting_base", "federal_agi"},
             {"subtractions",
              Json::array({subtractionOf("payroll_tax_deduction"), subtractionOf("retirement_distributions")})}}}}),
      federalPayroll);
  // The wages go into every figure the Social Security part reads, so one argument decides both
  // the deduction and the cache key.
  const auto breakdownOf = [](double wages) {
    UsaIncomeTotals totals;
    totals.ordinaryIncome = wages;
    totals.earnedIncome = wages;
    totals.earnedIncomeForSocialSecurity = wages;
    totals.earnedIncomeForSocialSecurityByOwner = {{"a", wages}};
    totals.earnedIncomeForSocialSecurityByOwnerAndSource = {{"a", {{"job", wages}}}};
    return UsaIncomeBreakdown::fromTotals(totals);
  };
  // Built once and reused, so cases with the same wages also share the same maps.
  const auto higherWages = breakdownOf(50000);
  const auto lowerWages = breakdownOf(20000);
  FederalTaxComputation computation;
  computation.federalAgi = 60000;
  const auto calculator = fixture.calculator(coloradoContext());
  UsPipelineCaches caches;
  struct Case {
    const UsaIncomeBreakdownPtr& wages;
    double distributions;
    double taxable;
  };
  // 6.2 % of 50,000 is 3,100; of 20,000, 1,240. A trial keeps the wages' maps and adds the
  // distributions.
  const Case cases[] = {
      {higherWages, 1200, 60000 - 3100 - 1200}, {higherWages, 3000, 60000 - 3100 - 3000},
      {lowerWages, 3000, 60000 - 1240 - 3000},  {lowerWages, 0, 60000 - 1240},
      {higherWages, 1200, 60000 - 3100 - 1200},
  };
  // The order covers both outcomes of the cache: the second and fourth cases keep the wages and
  // hit, the third and fifth change them and miss. The fifth has to compute again, because only
  // the last entry is kept.
  for (const Case& c : cases) {
    // The distributions differ between the first two cases while the wage maps do not, so a hit
    // must still not bring back the earlier distributions.
    const auto breakdown = c.wages->withSettlementAdjustments(c.distributions);
    const TaxEntityCalculation result = StateFixture::runWith(*calculator, breakdown, computation, caches);
    EXPECT_DOUBLE_EQ(result.stateTaxableIncome, c.taxable) << c.distributions;
  }
}

TEST(UsStatePipelineTest, StatesWithoutAnEnabledPayrollTaxDeductionShareTheEmptyAdjustments) {
  // One pack has no payroll rule at all, the other has a complete one that is switched off; both
  // must take the same early return.
  for (const Json& extra :
       {Json::object(),
        Json{{"payroll_tax_deduction",
              {{"enabled", false}, {"components", Json::array({"medicare"})}, {"cap_per_person", 100}}}}}) {
    const StateFixture fixture(statePackJson(extra));
    const auto calculator = fixture.calculator(coloradoContext());
    StateSpecificAdjustmentsCache cache;
    const auto adjustments =
        buildStateSpecificAdjustments(calculator->context(), *wagesOnly(1000), *calculator->rulePackForYear(2025),
                                      *calculator->rulePackForYear(2025, std::string("CO")), cache);
    // Compares pointers, so an equal but separately built empty object would fail.
    EXPECT_EQ(adjustments, StateSpecificAdjustments::none());
    EXPECT_FALSE(adjustments->payrollTaxDeduction);
  }
}

// Washington: 7 percent on gains above a deduction of 250,000 (set for 2024), 2.9 percent more
// above 1,000,000; from 2025 an income tax of 10 percent above 20,000 that credits the excise.
TEST(UsStatePipelineTest, WashingtonChargesTheExciseAndFromItsStartYearTheIncomeTaxWithACredit) {
  // The gains are the only preferential income here, and the federal AGI is the gains plus 100,000
  // of ordinary income.
  struct Case {
    const char* name;
    int64_t startYear;
    double longTermGains, agi, excise, incomeTax, taxableIncome;
  };
  // With 2 percent inflation the deduction of 2025 is 255,000.
  const Case cases[] = {
      {"excise only before the start year", 2026, 1355000, 1455000, 0.07 * 1100000 + 0.029 * 100000, 0, 0},
      {"income tax alone without gains above the deduction", 2025, 200000, 300000, 0, 0.1 * 80000, 80000},
      // The gains that bore the excise join the income tax base beside the other income.
      {"credit of the excise against the income tax", 2025, 355000, 455000, 0.07 * 100000, 0.1 * 435000, 435000},
  };
  for (const Case& c : cases) {
    // The fourth argument is the inflation rate. One year of it lifts the deduction set for 2024
    // from 250,000 to 255,000.
    TaxContext context(TaxFilingStatus::single, TaxResidency{"US", "WA"}, 2025, 0.02);
    // A start year of 2026 leaves 2025 with the excise alone, while 2025 itself is already
    // included.
    const StateFixture fixture(washingtonPackJson(c.startYear));
    UsaIncomeTotals totals;
    totals.ordinaryIncome = 100000;
    totals.preferentialIncome = c.longTermGains;
    FederalTaxComputation computation;
    computation.federalAgi = c.agi;
    // Taken out of the federal AGI for the income tax base, so it has to match the gains for the
    // expected 80,000 and 435,000 to come out.
    computation.netLongTermCapitalGainOrLoss = c.longTermGains;
    const TaxEntityCalculation result = fixture.run(context, UsaIncomeBreakdown::fromTotals(totals), computation);
    // The credit is the smaller tax: 0 in the first two cases, where one of the taxes is 0, and
    // the excise of 7,000 in the third.
    const double credit = std::min(c.excise, c.incomeTax);
    // The inflated deduction and the rates are not exact in binary, so the sums are compared
    // within a small tolerance.
    EXPECT_NEAR(result.totalLiability, c.excise + c.incomeTax - credit, 1e-6) << c.name;
    EXPECT_DOUBLE_EQ(result.stateTaxableIncome, c.taxableIncome) << c.name;
    const Json notes = notesOf(result);
    EXPECT_NEAR(notes.at("capitalGainsExciseTax").get<double>(), c.excise, 1e-6) << c.name;
    EXPECT_NEAR(notes.at("incomeTaxBeforeCredit").get<double>(), c.incomeTax, 1e-6) << c.name;
    EXPECT_NEAR(notes.at("capitalGainsIncomeTaxCredit").get<double>(), credit, 1e-6) << c.name;
    EXPECT_NEAR(notes.at("capitalGainsDeduction").get<double>(), 255000, 1e-6) << c.name;
    // The deduction was set for 2024, before the tax year, and so counts as an estimate in all the
    // cases.
    EXPECT_EQ(notes.at("capitalGainsDeductionEstimated"), true) << c.name;
  }
}

TEST(UsStatePipelineTest, WashingtonGainsExcludeCarriedLossesExclusionsAndDividends) {
  TaxContext context(TaxFilingStatus::single, TaxResidency{"US", "WA"}, 2025, 0.02);
  // The short-term 9,999 is there to show that it is ignored; if it entered, the round figures
  // below would no longer come out.
  context.capitalLossCarryforward = CapitalLossCarryforward{.longTerm = 30000, .shortTerm = 9999};
  context.setStateAmounts({{"WA", 20000.0}}, {{"WA", 5000.0}}, {});
  const StateFixture fixture(washingtonPackJson(2025));
  UsaIncomeTotals totals;
  totals.qualifiedDividends = 40000;
  // Written as dividends plus gains, since the dividends must drop out again before the excise is
  // worked out.
  totals.preferentialIncome = 40000 + 405000;
  FederalTaxComputation computation;
  computation.federalAgi = 500000;
  computation.netLongTermCapitalGainOrLoss = 405000;
  const TaxEntityCalculation result = fixture.run(context, UsaIncomeBreakdown::fromTotals(totals), computation);
  // Gains 405,000 - 30,000 - 20,000 = 355,000; taxable 100,000 above the deduction.
  const Json notes = notesOf(result);
  EXPECT_NEAR(notes.at("capitalGainsTaxableIncome").get<double>(), 100000, 1e-6);
  // 500,000 - 405,000 + 355,000 - 20,000 - 5,000.
  EXPECT_NEAR(notes.at("taxableIncome").get<double>(), 425000, 1e-6);
  // The 30,000 carried in has reduced the gains and is not passed on to the next year.
  EXPECT_DOUBLE_EQ(result.stateCapitalLossCarryforward.longTerm, 0);
}

TEST(UsStatePipelineTest, TaxableAdjustmentsRunOverTheRunningAmount) {
  // Mixes two plain numbers with an expression that takes half of the running amount, so the
  // middle value tells which amount was visible to it.
  const Json rules = Json::array(
      {3000,
       {{"amount", {{"expression", {{"multiply", {{{"ref", "taxable_income_before_current_rule"}}, 0.5}}}}}}},
       10000});
  const auto adjustments = parseAdjustmentList(&rules, "subtractions");
  std::vector<double> seen;
  const auto record = [&](double amount) { seen.push_back(amount); };
  // Left at its defaults: the one figure these rules read is written by applyTaxableAdjustments
  // itself before each rule.
  TaxDerivedFacts facts;

  // 10,000 - 3,000 = 7,000; half of it is 3,500; the last rule floors the amount at 0 yet
  // reports its full 10,000.
  EXPECT_DOUBLE_EQ(applyTaxableAdjustments(adjustments, facts, record, TaxableAdjustmentDirection::subtract, 10000), 0);
  // The middle 3,500 is half of 7,000, which shows that the second rule saw the amount after the
  // first.
  EXPECT_EQ(seen, (std::vector<double>{3000, 3500, 10000}));

  seen.clear();
  // 1,000 + 3,000 = 4,000, half of which is 2,000, and then 10,000 more make 16,000. The facts
  // still hold a value from the run before, which does no harm because it is overwritten before
  // the first rule.
  EXPECT_DOUBLE_EQ(applyTaxableAdjustments(adjustments, facts, record, TaxableAdjustmentDirection::add, 1000),
                   1000 + 3000 + 2000 + 10000);
  EXPECT_EQ(seen, (std::vector<double>{3000, 2000, 10000}));
}

TEST(UsStatePipelineTest, IncomeAmountsByTypeAreTheEvaluationsOwnUnderSharedCaches) {
  // One calculator and one set of caches, as a settlement's trials share them: each evaluation
  // subtracts its own custom income from federal AGI of 30,000, a trial's added income included.
  const StateFixture fixture(statePackJson(
      {{"state_pipeline",
        {{"starting_base", "federal_agi"},
         {"subtractions", Json::array({{{"amount", {{"expression", {{"income_type", "customIncome"}}}}}}})}}}}));
  FederalTaxComputation computation;
  computation.federalAgi = 30000;
  const auto calculator = fixture.calculator(coloradoContext());
  UsPipelineCaches caches;
  UsaIncomeTotals totals;
  totals.ordinaryIncome = 21000;
  totals.incomeTypeAmounts = {{IncomeType::salary, 20000.0}, {IncomeType::customIncome, 1000.0}};
  const auto base = UsaIncomeBreakdown::fromTotals(totals);
  struct Case {
    // Holds the pointer by value because some of the breakdowns are created inside the list and
    // have no other owner.
    UsaIncomeBreakdownPtr breakdown;
    double taxable;
  };
  // 30,000 less 1,000 is 29,000; the trial adds 500 to the custom income, so 1,500 come off; then
  // the base again must give 29,000, and a breakdown without amounts by type takes nothing off.
  for (const Case& c : {Case{base, 29000}, Case{base->withSettlementAdjustments(500), 28500}, Case{base, 29000},
                        Case{UsaIncomeBreakdown::fromTotals(UsaIncomeTotals{}), 30000}}) {
    const TaxEntityCalculation result = StateFixture::runWith(*calculator, c.breakdown, computation, caches);
    EXPECT_DOUBLE_EQ(result.stateTaxableIncome, c.taxable) << c.taxable;
  }
}

}  // namespace
}  // namespace kestrova::engine
