/*
 * Checks a locality's income tax in two ways. Most tests call calculateLocal through
 * LocalFixture::run, which hands it made-up federal and state figures, so that each rule of the
 * pipeline can be traced with simple numbers. The tests of listing and of several years instead
 * run the whole calculator on packs written to the fixture's folder, where the local expense has
 * to come last, after the state's. The final test asks isLocalJurisdictionSupported directly and
 * shows that its stored answer outlives a change of key.
 */
#include <gtest/gtest.h>

#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/tax/us/us_calculator_test_support.h"
#include "engine/tax/us/us_local_income_tax.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::StepInputs;
using testing::UsCalculatorFixture;

// Tests that run the whole calculator take the tax year from this time, so it has to lie in 2025,
// the year of the fixture's packs.
const DateTime taxEvent = DateTime::utc(2025, 12, 31, 23, 59, 59, 888);

// New York City's pack: the given pipeline, brackets of one flat `rate`; `extra` is merged over it.
Json localPackJson(const Json& pipeline, double rate, const Json& extra = Json::object()) {
  // The one bracket has no upper bound, so the tax is simply rate times taxable income.
  // Json::array keeps that bracket in a list, since a brace list holding one key and value would
  // be read as an object.
  Json pack = {
      {"country", "US"},
      {"region", "NY"},
      {"locality", "NYC"},
      {"jurisdiction_name", "New York City"},
      {"year", 2025},
      {"kind", "local"},
      {"local_pipeline", pipeline},
      {"filing_statuses", {{"single", {{"income_brackets", Json::array({{{"rate", rate}}})}}}}},
      {"expense_descriptors",
       {{"income_tax", {{"label", "New York City income tax"}, {"id_prefix", "usa_local_ny_nyc_income_tax"}}}}}};
  // A merge patch works key by key inside objects: an `extra` that sets
  // filing_statuses.single.liability_method adds it beside income_brackets instead of replacing
  // the whole status. Lists are replaced whole, and a null removes its key.
  pack.merge_patch(extra);
  return pack;
}

// The residency names the locality together with its region, NY-NYC, which is also the
// localityCode in the notes. The pack itself and the rulePackForYear call in `run` use the bare
// NYC.
TaxContext newYorkCityContext() {
  return TaxContext(TaxFilingStatus::single, TaxResidency{"US", "NY", "NY-NYC"}, 2025);
}

// A folder with the federal pack of 2025, a New York pack taxing 5 percent and the city's pack,
// listed in the manifest only when `listed`.
class LocalFixture {
 public:
  explicit LocalFixture(const Json& localPack, bool listed = true, const Json& federalExtra = Json::object())
      : fixture_(std::vector<Json>{federalPackJson(2025, federalExtra)}) {
    Json manifest = {{"current_year", 2025},
                     {"jurisdictions", Json::array({{{"country", "US"}}, {{"country", "US"}, {"region", "NY"}}})}};
    // The local pack file is written below in either case, so an unlisted locality differs by its
    // manifest entry alone.
    if (listed) {
      manifest["local_jurisdictions"] = Json::array({{{"country", "US"},
                                                      {"region", "NY"},
                                                      {"locality", "NYC"},
                                                      {"name", "New York City"},
                                                      {"locality_type", "city"}}});
    }
    fixture_.writeFile("manifest.json", manifest);
    // The state's pack starts as a copy of the city's shape with a 5 percent bracket. The keys
    // that belong to a locality are then removed, and the kind, name and expense descriptor
    // replaced.
    Json statePack = localPackJson(Json::object(), 0.05);
    statePack.erase("locality");
    statePack.erase("local_pipeline");
    statePack["kind"] = "state";
    statePack["jurisdiction_name"] = "New York";
    // A separate id_prefix gives the state's expense its own id, by which the tests tell it from
    // the city's.
    statePack["expense_descriptors"] = {
        {"income_tax", {{"label", "New York income tax"}, {"id_prefix", "usa_state_ny_income_tax"}}}};
    fixture_.writeFile("us/state/ny/2025.json", statePack);
    fixture_.writeFile("us/local/ny/nyc/2025.json", localPack);
  }

  std::shared_ptr<UsTaxRulePackCalculator> calculator(const TaxContext& context = newYorkCityContext()) const {
    return fixture_.calculator(context);
  }
  // Adds or replaces the city's pack of one year. A test that needs a further year calls this
  // before it asks for the calculator.
  void writeLocalPack(int year, const Json& pack) {
    fixture_.writeFile("us/local/ny/nyc/" + std::to_string(year) + ".json", pack);
  }

  // The local tax with the given state figures.
  TaxEntityCalculation run(UsaIncomeBreakdownPtr breakdown, const FederalTaxComputation& computation,
                           const TaxEntityCalculation& state, const TaxContext& context = newYorkCityContext()) const {
    // `this->` is needed because the new variable already hides the method of the same name. The
    // pointer is kept in a variable because the inputs and the rule pack below are both taken from
    // the calculator.
    const auto calculator = this->calculator(context);
    const StepInputs inputs(*calculator, 2025, taxEvent, std::move(breakdown), computation);
    // The state's result is the caller's and is not computed from the state pack, so a test can
    // combine any taxable income with any tax.
    return calculateLocal(inputs.evaluation(),
                          *calculator->rulePackForYear(2025, std::string("NY"), std::string("NYC")), state);
  }

 private:
  UsCalculatorFixture fixture_;
};

// One amount fills three totals, because rules can read wages as earned income, as ordinary income
// or by the income type salary.
std::shared_ptr<const UsaIncomeBreakdown> wages(double amount) {
  UsaIncomeTotals totals;
  totals.ordinaryIncome = amount;
  totals.earnedIncome = amount;
  totals.incomeTypeAmounts = {{IncomeType::salary, amount}};
  return UsaIncomeBreakdown::fromTotals(totals);
}

// The tax is set both as the total and as stateIncomeTax. The taxable income is independent of it,
// which lets a test tell which of the two a starting base reads.
TaxEntityCalculation stateResult(double taxableIncome, double tax) {
  TaxEntityCalculation state;
  state.totalLiability = tax;
  state.stateTaxableIncome = taxableIncome;
  state.stateIncomeTax = tax;
  return state;
}

// Works only for a result with a tax above 0, because a zero tax yields no expense. The
// expectation records a failure but goes on, and `at` then throws on an empty list instead of
// reading past its end.
Json notesOf(const TaxEntityCalculation& result) {
  EXPECT_EQ(result.entities.size(), 1u);
  return Json::parse(*cast<Expense>(*result.entities.at(0)).notes);
}

// A pipeline that starts from the federal AGI and has one rule, placed in the list named by
// `list`. The rule is written as an object whose amount is an expression, while other tests put
// plain numbers in the same lists.
Json singleRule(const char* list, const Json& expression) {
  return {{"starting_base", "federal_agi"}, {list, Json::array({{{"amount", {{"expression", expression}}}}})}};
}

// With the state's tax as the base, the rate applies to that tax: 0.2 of 2,000 is 400, whatever
// the AGI of 60,000 or the state taxable income of 40,000.
TEST(UsLocalIncomeTaxTest, PiggyBackTaxChargesAShareOfTheStateTax) {
  const LocalFixture fixture(localPackJson({{"starting_base", "state_income_tax"}}, 0.2));
  FederalTaxComputation computation;
  computation.federalAgi = 60000;

  const TaxEntityCalculation result = fixture.run(wages(60000), computation, stateResult(40000, 2000));
  EXPECT_DOUBLE_EQ(result.totalLiability, 400);
  // The local result leaves its own state fields at 0. The state's figures appear only in the
  // expense's notes.
  EXPECT_EQ(result.stateTaxableIncome, 0);
  EXPECT_EQ(result.stateIncomeTax, 0);
  const auto& expense = cast<Expense>(*result.entities.at(0));
  EXPECT_EQ(expense.id, "usa_local_ny_nyc_income_tax_single_2025");
  EXPECT_EQ(expense.name, "New York City income tax 2025");
  EXPECT_DOUBLE_EQ(expense.value, 400);
  // The notes are compared as text, so the order of the keys and the form of the numbers, such as
  // 2000.0, are fixed as well.
  EXPECT_EQ(*expense.notes,
            R"({"jurisdiction":"New York City","calculationMode":"local_pipeline","localityCode":"NY-NYC",)"
            R"("localBaseSource":"state_income_tax","localStartingIncome":2000.0,"subtractionsApplied":0.0,)"
            R"("exemptionsApplied":0.0,"taxableIncome":2000.0,"taxBeforeCredits":400.0,"creditsApplied":0.0,)"
            R"("stateTaxableIncome":40000.0,"stateIncomeTax":2000.0,"federalAgi":60000.0})");

  // A state tax of 0 makes the base 0, and then no expense is created at all.
  const TaxEntityCalculation none = fixture.run(wages(60000), computation, stateResult(40000, 0));
  EXPECT_EQ(none.totalLiability, 0);
  EXPECT_TRUE(none.entities.empty());
}

TEST(UsLocalIncomeTaxTest, StartingBaseChoosesTheTaxedIncome) {
  struct Case {
    const char* base;
    double earned, startingIncome;
  };
  // Traditional 401(k) contributions of 30,000 defer at most the limit of 23,000.
  const Case cases[] = {
      {"state_taxable_income", 50000, 40000},
      {"state_income_tax", 50000, 2000},
      {"earned_income", 50000, 50000},
      {"earned_income_after_payroll_deferrals", 50000, 27000},
      {"earned_income_after_payroll_deferrals", 20000, 0},
      {"federal_agi", 50000, 61000},
  };
  // The figures differ from base to base, so a wrong choice shows in the tax. After deferrals,
  // 50,000 less 23,000 leaves 27,000 and a tax of 270, while 20,000 less 23,000 is floored at 0.
  TaxContext context = newYorkCityContext();
  context.perUserRetirementContributions = {{"u1", {{RetirementContributionType::traditional401k, 30000.0}}}};
  for (const Case& c : cases) {
    const LocalFixture fixture(localPackJson({{"starting_base", c.base}}, 0.01), true,
                               {{"retirement", {{"traditional_401k", {{"limit", 23000}}}}}});
    FederalTaxComputation computation;
    computation.federalAgi = 61000;
    const TaxEntityCalculation result = fixture.run(wages(c.earned), computation, stateResult(40000, 2000), context);
    EXPECT_DOUBLE_EQ(result.totalLiability, 0.01 * c.startingIncome) << c.base;
    EXPECT_EQ(result.entities.size(), c.startingIncome > 0 ? 1u : 0u) << c.base;
  }
}

// Each expression is the only subtraction of a pipeline, so subtractionsApplied in the notes shows
// its value directly.
TEST(UsLocalIncomeTaxTest, ExpressionsSeeTheFederalAndStateFigures) {
  struct Case {
    Json expression;
    double value;
  };
  const auto ref = [](const char* name) { return Json{{"ref", name}}; };
  // Each value stays below the AGI of 100,000, so some income is left to tax and the expense with
  // its notes exists. That is why state_starting_income, itself 100,000, is halved: subtracting
  // all of it would leave nothing to read.
  const Case cases[] = {
      {ref("ordinary_income"), 49000},
      {ref("preferential_income"), 6000},
      {ref("standard_deduction"), 0},
      {ref("additional_adjustments"), 0},
      {ref("taxable_social_security"), 8500},
      {{{"tax_component", "short_term_capital_gains"}}, 1000},
      {{{"tax_component", "long_term_capital_gains"}}, 6000},
      {{{"tax_component", "federal_capital_gain_or_loss"}}, 5500},
      {{{"income_type", "salary"}}, 55000},
      {ref("net_capital_gain"), 4000 - 1000},
      {ref("state_itemized_deduction"), 2500},
      {ref("state_taxable_income"), 40000},
      {ref("state_income_tax"), 2000},
      {ref("retirement_distributions"), 1200},
      {{{"multiply", Json::array({ref("state_starting_income"), 0.5})}}, 50000},
      {ref("net_investment_income"), 5500},
  };
  // Ordinary income here is 56,000 but the federal computation's taxable part is 49,000, so the
  // ordinary_income case shows that the name reads the computation and not the breakdown.
  UsaIncomeTotals totals;
  totals.ordinaryIncome = 56000;
  totals.earnedIncome = 55000;
  totals.shortTermCapitalGains = 1000;
  totals.preferentialIncome = 6000;
  totals.retirementDistributions = 1200;
  totals.incomeTypeAmounts = {{IncomeType::salary, 55000.0}};
  const auto breakdown = UsaIncomeBreakdown::fromTotals(totals);
  FederalTaxComputation computation;
  computation.federalAgi = 100000;
  computation.taxableOrdinaryIncome = 49000;
  computation.taxablePreferentialIncome = 6000;
  computation.taxableSocialSecurity = 8500;
  computation.netLongTermCapitalGain = 4000;
  computation.federalCapitalGainOrLoss = 5500;
  TaxContext context = newYorkCityContext();
  // The last map holds New York's 2,500, the value expected of state_itemized_deduction.
  context.setStateAmounts({{"NY", 1000.0}}, {}, {{"NY", 2500.0}});
  for (const Case& c : cases) {
    const LocalFixture fixture(localPackJson(singleRule("subtractions", c.expression), 0.01));
    const Json notes = notesOf(fixture.run(breakdown, computation, stateResult(40000, 2000), context));
    EXPECT_DOUBLE_EQ(notes.at("subtractionsApplied").get<double>(), c.value) << c.expression.dump();
  }
}

TEST(UsLocalIncomeTaxTest, AdjustmentsFloorTheIncomeAndCreditsAreCappedAtTheTax) {
  struct Case {
    const char* name;
    Json credits;
    double tax, creditsApplied;
  };
  // 50,000 less a subtraction of 30,000 and an exemption of 5,000, taxed at 3 percent by the
  // liability method in place of the brackets.
  const Case cases[] = {
      {"negative credit does nothing", Json::array({-10, 100}), 450 - 100, 100},
      {"credit capped at the tax left", Json::array({100, 10000}), 0, 450},
  };
  // Taxable income is 15,000 and the tax 450; the pack's bracket of 0.5 would have given 7,500. In
  // the first case -10 is ignored and 100 leaves 350. In the second, 100 leaves 350 and the credit
  // of 10,000 is cut to that, which brings the tax to 0.
  for (const Case& c : cases) {
    const Json pipeline = {{"starting_base", "federal_agi"},
                           {"subtractions", Json::array({30000})},
                           {"exemptions", Json::array({5000})},
                           {"credits", c.credits}};
    const LocalFixture fixture(localPackJson(
        pipeline, 0.5,
        {{"filing_statuses", {{"single", {{"liability_method", {{"type", "flat_rate"}, {"rate", 0.03}}}}}}}}));
    FederalTaxComputation computation;
    computation.federalAgi = 50000;
    const TaxEntityCalculation result = fixture.run(wages(50000), computation, stateResult(0, 0));
    EXPECT_DOUBLE_EQ(result.totalLiability, c.tax) << c.name;
    // Credits that use up the whole tax leave no expense, and so no notes to compare.
    if (c.tax == 0) {
      EXPECT_TRUE(result.entities.empty()) << c.name;
      continue;
    }
    const Json notes = notesOf(result);
    EXPECT_DOUBLE_EQ(notes.at("taxableIncome").get<double>(), 15000) << c.name;
    EXPECT_DOUBLE_EQ(notes.at("taxBeforeCredits").get<double>(), 450) << c.name;
    EXPECT_DOUBLE_EQ(notes.at("creditsApplied").get<double>(), c.creditsApplied) << c.name;
  }

  // A further exemption of 40,000 floors the taxable income at 0.
  const Json floored = {{"starting_base", "federal_agi"},
                        {"subtractions", Json::array({30000})},
                        {"exemptions", Json::array({5000, 40000})}};
  const LocalFixture fixture(localPackJson(floored, 0.5));
  FederalTaxComputation computation;
  computation.federalAgi = 50000;
  // 50,000 less 30,000 and 45,000 would be -25,000; the floor keeps the bracket from turning that
  // into a negative tax.
  EXPECT_EQ(fixture.run(wages(50000), computation, stateResult(0, 0)).totalLiability, 0);
}

TEST(UsLocalIncomeTaxTest, ListedLocalityIsTaxedAfterTheStateEvenWithoutStateTax) {
  const Json earned = localPackJson({{"starting_base", "earned_income"}}, 0.01);
  const LocalFixture listed(earned);
  const auto calculator = listed.calculator();
  const auto entities = calculator->calculateFromBreakdown(*wages(50000), taxEvent);
  // Stops the test on a shorter list, where size() - 2 would wrap round to a huge index.
  ASSERT_GE(entities.size(), 2u);
  EXPECT_EQ(entities[entities.size() - 2]->id, "usa_state_ny_income_tax_single_2025");
  EXPECT_EQ(entities.back()->id, "usa_local_ny_nyc_income_tax_single_2025");
  EXPECT_DOUBLE_EQ(entities.back()->value, 500);

  // A state pack that taxes nothing leaves the local tax on earned income in place.
  TaxContext noStateTax = newYorkCityContext();
  // The 1e9 in the second map far exceeds the wages and brings the state's tax to 0, while the
  // city's base, earned income, is untouched by it.
  noStateTax.setStateAmounts({}, {{"NY", 1e9}}, {});
  const auto quote = listed.calculator(noStateTax)->calculateSettlementQuoteFromBreakdown(wages(50000), taxEvent);
  // A residency of the country alone gives the federal liability on the same wages. Subtracting it
  // leaves the state and local part, which is just the city's 1 percent of 50,000.
  const auto federalOnly = listed.calculator(TaxContext(TaxFilingStatus::single, TaxResidency{"US"}, 2025))
                               ->calculateSettlementQuoteFromBreakdown(wages(50000), taxEvent);
  EXPECT_DOUBLE_EQ(quote.figures.totalLiability - federalOnly.figures.totalLiability, 500);

  // The city's pack still exists in the folder, but without its manifest entry the state's expense
  // is the last one.
  const LocalFixture unlisted(earned, false);
  const auto unlistedEntities = unlisted.calculator()->calculateFromBreakdown(*wages(50000), taxEvent);
  EXPECT_EQ(unlistedEntities.back()->id, "usa_state_ny_income_tax_single_2025") << "no local tax";
}

TEST(UsLocalIncomeTaxTest, OneCalculatorTaxesEachYearByThatYearsLocalPack) {
  const Json earned = {{"starting_base", "earned_income"}};
  LocalFixture fixture(localPackJson(earned, 0.01));
  fixture.writeLocalPack(2026, localPackJson(earned, 0.02, {{"year", 2026}}));
  // This context names no year, so the time passed to each calculation decides which local pack
  // applies.
  const auto calculator = fixture.calculator(TaxContext(TaxFilingStatus::single, TaxResidency{"US", "NY", "NY-NYC"}));
  struct Case {
    DateTime time;
    const char* id;
    double tax;
  };
  // The year 2025 comes again after 2026 to show that nothing kept from one calculation leaks into
  // the next: 1 percent gives 500, 2 percent gives 1,000, then 500 again.
  const Case cases[] = {{taxEvent, "usa_local_ny_nyc_income_tax_single_2025", 500},
                        {DateTime::utc(2026, 12, 31, 23, 59, 59, 888), "usa_local_ny_nyc_income_tax_single_2026", 1000},
                        {taxEvent, "usa_local_ny_nyc_income_tax_single_2025", 500}};
  for (const Case& c : cases) {
    const auto entities = calculator->calculateFromBreakdown(*wages(50000), c.time);
    ASSERT_FALSE(entities.empty());
    EXPECT_EQ(entities.back()->id, c.id);
    EXPECT_DOUBLE_EQ(entities.back()->value, c.tax) << c.id;
  }
}

// NYC is listed and BUF is not. The first call stores true in `decided`, so BUF also gets true
// from it, while a fresh optional asks the repository and gets false. One optional must therefore
// never serve two localities.
TEST(UsLocalIncomeTaxTest, SupportIsDecidedOnceForTheCalculator) {
  const LocalFixture fixture(localPackJson({{"starting_base", "earned_income"}}, 0.01));
  const auto calculator = fixture.calculator();
  const TaxRulePackRepository& repository = calculator->repository();
  std::optional<bool> decided;
  EXPECT_TRUE(isLocalJurisdictionSupported(repository, TaxJurisdictionKey::normalized("US", "NY", "NYC"), decided));
  EXPECT_TRUE(isLocalJurisdictionSupported(repository, TaxJurisdictionKey::normalized("US", "NY", "BUF"), decided))
      << "the first answer stands";
  std::optional<bool> undecided;
  EXPECT_FALSE(isLocalJurisdictionSupported(repository, TaxJurisdictionKey::normalized("US", "NY", "BUF"), undecided));
}

}  // namespace
}  // namespace kestrova::engine
