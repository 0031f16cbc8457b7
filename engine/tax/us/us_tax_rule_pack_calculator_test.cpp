/*
 * Checks the calculator on small packs whose taxes can be worked out by hand. The plain federal
 * pack taxes a single filer 10 % to 10,000, 20 % to 40,000 and 30 % above, without a deduction,
 * and a test adds the rules it is about. Packs go into a fixture, which makes a calculator for a
 * context, and incomes are mostly given straight as totals instead of records. The later tests
 * compare the ways to the same taxes (detailed entities, bare entities, expense figures and
 * quotes), and the last one prices trials from records through the settlement interface.
 */
#include "engine/tax/us/us_tax_rule_pack_calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/tax/federal_tax_computation_entity.h"
#include "engine/tax/us/us_calculator_test_support.h"
#include "engine/tax/us/us_federal_income_tax.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::singleFilerContext;
using testing::taxYearOf;
using testing::UsCalculatorFixture;

// The last moment of 2025. Contexts that name another tax year are still taxed in their own year
// when given this time.
const DateTime taxEvent = DateTime::utc(2025, 12, 31, 23, 59, 59, 888);

std::shared_ptr<const UsaIncomeBreakdown> breakdownOf(const UsaIncomeTotals& totals) {
  return UsaIncomeBreakdown::fromTotals(totals);
}

// Only the ordinary income is set. The wage totals that payroll taxes are worked out from keep
// their defaults, so no payroll tax blurs the expected amounts.
UsaIncomeTotals ordinary(double amount) {
  UsaIncomeTotals totals;
  totals.ordinaryIncome = amount;
  return totals;
}

// Finds an entity by the start of its id, so that callers can leave out the filing status and
// year: "usa_federal_income_tax" finds "usa_federal_income_tax_single_2025". The first match wins.
double amountOf(const std::vector<EntityPtr>& entities, const std::string& idPrefix) {
  for (const auto& entity : entities) {
    // rfind with position 0 can match at the start of the id only, which makes it a prefix test.
    if (entity->id.rfind(idPrefix, 0) == 0) return entity->value;
  }
  // NaN equals nothing and is near nothing, so a tax that is missing fails the comparison instead
  // of passing for a zero.
  return std::nan("");
}

TEST(UsTaxRulePackCalculatorTest, IncomeTaxIsAlwaysEmittedAndTheComputationEntityFollowsIt) {
  UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(2025)});
  auto calculator = fixture.calculator(singleFilerContext(2025));

  // calculate returns early for an empty list, while the empty totals below go through the whole
  // evaluation and give both entities.
  EXPECT_TRUE(calculator->calculate(taxEvent, {}).empty());

  const auto nothing = calculator->calculateFromBreakdown(*breakdownOf({}), taxEvent);
  ASSERT_EQ(nothing.size(), 2u);
  EXPECT_EQ(nothing[0]->id, "usa_federal_income_tax_single_2025");
  EXPECT_EQ(nothing[0]->name, "Federal income_tax 2025");
  EXPECT_EQ(nothing[0]->value, 0.0);
  EXPECT_EQ(nothing[1]->id, "usa_federal_tax_computation_single_2025");

  const auto taxed = calculator->calculateFromBreakdown(*breakdownOf(ordinary(50000)), taxEvent);
  ASSERT_EQ(taxed.size(), 2u);
  EXPECT_DOUBLE_EQ(taxed[0]->value, 10000);  // 1,000 + 6,000 + 3,000
  const auto& expense = cast<Expense>(*taxed[0]);
  // Keys in their order; parsed, as the carry-forward may read -0.0.
  EXPECT_EQ(
      Json::parse(*expense.notes),
      Json::parse(
          R"({"jurisdiction":"United States","taxableOrdinaryIncome":50000.0,"deductionUsed":0.0,)"
          R"("adjustmentsApplied":0.0,"ordinaryTaxBeforeCredits":10000.0,"creditsApplied":0.0,)"
          R"("capitalLossApplied":0.0,"capitalLossCarryforwardShortTerm":0.0,"capitalLossCarryforwardLongTerm":0.0,)"
          R"("qbiDeductionApplied":0.0,"seniorDeductionApplied":0.0,"childTaxCreditApplied":0.0,)"
          R"("otherDependentCreditApplied":0.0,"socialSecurityBenefits":0.0,"taxableSocialSecurity":0.0,)"
          R"("socialSecurityProvisionalIncome":0.0,"federalAgi":50000.0,"federalTaxableIncome":50000.0})"));
  const auto& computation = cast<FederalTaxComputationEntity>(*taxed[1]);
  // 50,000 lies above the 40,000 where the 20 % bracket ends, so the next dollar is taxed at 30 %.
  EXPECT_DOUBLE_EQ(computation.fields.marginalOrdinaryRate, 0.3);
  EXPECT_FALSE(computation.fields.marginalPreferentialRate);
}

TEST(UsTaxRulePackCalculatorTest, PreferentialTaxSplitsByTheDividendShare) {
  // One open bracket on each side keeps the sums short. The ordinary rate is well above the
  // preferential one, so the limit to the ordinary schedule plays no part: 10 % of 3,000 is 300,
  // against 900 at 30 %.
  const Json pack = federalPackJson(
      2025,
      {{"filing_statuses",
        {{"single", {{"income_brackets", {{{"rate", 0.3}}}}, {"preferential_income_brackets", {{{"rate", 0.1}}}}}}}}});
  UsCalculatorFixture fixture(std::vector<Json>{pack});
  auto calculator = fixture.calculator(singleFilerContext(2025));
  UsaIncomeTotals totals;
  // The dividends are part of the preferential income set next, not an addition to it.
  totals.qualifiedDividends = 1000;
  totals.preferentialIncome = 3000;  // dividends plus 2,000 of long-term gains
  const auto taxes = calculator->calculateFromBreakdown(*breakdownOf(totals), taxEvent);
  // The 300 of tax is shared out by the dividends' part of the income: 1,000 of 3,000 carries 100,
  // and the gains carry the other 200.
  EXPECT_DOUBLE_EQ(amountOf(taxes, "usa_federal_capital_gains_tax"), 200);
  EXPECT_DOUBLE_EQ(amountOf(taxes, "usa_federal_qualified_dividend_tax"), 100);
}

// The last line of the qualified dividends and capital gain tax worksheet: the tax is the smaller
// of the split computation and the ordinary schedule on the whole taxable income.
TEST(UsTaxRulePackCalculatorTest, PreferentialIncomeNeverPaysMoreThanTheOrdinarySchedule) {
  // 2025 single (Rev. Proc. 2024-40): 10 % to 11,925, 12 % to 48,475; 0 % on preferential
  // income to 48,350, then 15 %.
  const Json pack = federalPackJson(
      2025, {{"filing_statuses",
              {{"single",
                {{"income_brackets",
                  {{{"up_to", 11925}, {"rate", 0.1}}, {{"up_to", 48475}, {"rate", 0.12}}, {{"rate", 0.22}}}},
                 {"preferential_income_brackets",
                  {{{"up_to", 48350}, {"rate", 0.0}}, {{"up_to", 533400}, {"rate", 0.15}}, {{"rate", 0.2}}}}}}}}});
  UsCalculatorFixture fixture(std::vector<Json>{pack});
  auto calculator = fixture.calculator(singleFilerContext(2025));
  // Both cases have 48,475 of taxable income, on which the ordinary schedule alone gives 1,192.50
  // + 12 % of 36,550 = 5,578.50. The split computation gives 5,582.25 in the first case, which is
  // more and so is cut back, and 4,580.25 in the second, which stands.
  const struct {
    double ordinary;
    double gains;
    double ordinaryTax;
    double gainsTax;
  } cases[] = {
      // 125 of gains between 48,350 and 48,475: 15 % split (18.75) against 12 % ordinary (15.00).
      // Ordinary tax on 48,350: 1,192.50 + 12 % of 36,425 = 5,563.50.
      {48350, 125, 5563.50, 15.00},
      // 8,475 of gains from 40,000: 8,350 at 0 % and 125 at 15 % = 18.75, below 12 % of 8,475.
      // Ordinary tax on 40,000: 1,192.50 + 12 % of 28,075 = 4,561.50.
      {40000, 8475, 4561.50, 18.75},
  };
  for (const auto& c : cases) {
    UsaIncomeTotals totals;
    totals.ordinaryIncome = c.ordinary;
    totals.preferentialIncome = c.gains;
    const auto taxes = calculator->calculateFromBreakdown(*breakdownOf(totals), taxEvent);
    EXPECT_NEAR(amountOf(taxes, "usa_federal_income_tax"), c.ordinaryTax, 1e-9) << c.ordinary;
    // The cut comes off the tax on the gains, from 18.75 to 15.00 in the first case, while the tax
    // on the ordinary income stays at its full amount.
    EXPECT_NEAR(amountOf(taxes, "usa_federal_capital_gains_tax"), c.gainsTax, 1e-9) << c.ordinary;
  }
}

TEST(UsTaxRulePackCalculatorTest, PayrollTaxesCapEachPersonAtTheWageBaseAndAddTheAdditionalMedicareRate) {
  // 2025: 6.2 % up to the wage base of 176,100 (SSA, 89 FR 85276).
  const Json pack = federalPackJson(
      2025, {{"payroll",
              {{"social_security", {{"rate", 0.062}, {"wage_base", 176100}}},
               {"medicare",
                {{"rate", 0.0145}, {"additional_rate", 0.009}, {"thresholds_by_status", {{"single", 200000}}}}}}}});
  UsCalculatorFixture fixture(std::vector<Json>{pack});
  auto calculator = fixture.calculator(singleFilerContext(2025));
  // Reads the one tax out of a full evaluation. A missing tax comes back as NaN and fails the
  // check.
  const auto socialSecurityTax = [&](const UsaIncomeTotals& totals) {
    return amountOf(calculator->calculateFromBreakdown(*breakdownOf(totals), taxEvent),
                    "usa_federal_social_security_tax");
  };

  // One person with two jobs of 120,000: both employers withhold on 120,000, and the return
  // credits back what lies above the wage base: 176,100 x 6.2 % = 10,918.20.
  UsaIncomeTotals twoJobs;
  // The same wages are stated as a sum, by job, by owner, and by owner and job. The variants below
  // change the owner maps and leave the sum and the jobs alone, so a different tax can come from
  // ownership only.
  twoJobs.earnedIncomeForSocialSecurity = 240000;
  twoJobs.earnedIncomeForSocialSecurityBySource = {{"job1", 120000.0}, {"job2", 120000.0}};
  twoJobs.earnedIncomeForSocialSecurityByOwner = {{"a", 240000.0}};
  twoJobs.earnedIncomeForSocialSecurityByOwnerAndSource = {{"a", {{"job1", 120000.0}, {"job2", 120000.0}}}};
  // Uncapped, the two jobs would give 2 x 7,440 = 14,880; the 63,900 above the base take 3,961.80
  // off.
  EXPECT_NEAR(socialSecurityTax(twoJobs), 10918.20, 1e-9);

  // Two people, each below the base, pay on all their wages.
  UsaIncomeTotals twoPeople = twoJobs;
  twoPeople.earnedIncomeForSocialSecurityByOwner = {{"a", 120000.0}, {"b", 120000.0}};
  twoPeople.earnedIncomeForSocialSecurityByOwnerAndSource = {{"a", {{"job1", 120000.0}}}, {"b", {{"job2", 120000.0}}}};
  // The same 240,000 as before, but each owner's 120,000 is below 176,100, so nothing is cut:
  // 240,000 x 6.2 % = 14,880.
  EXPECT_NEAR(socialSecurityTax(twoPeople), 14880, 1e-9);

  // Wages without an owner are capped income by income, as their employers withhold.
  UsaIncomeTotals unowned = twoJobs;
  unowned.earnedIncomeForSocialSecurityByOwner = {};
  unowned.earnedIncomeForSocialSecurityByOwnerAndSource = {};
  // The sum of 240,000 is above the base, but no single job is, so the cap doesn't bite and the
  // tax is again 14,880. A cap on the sum would give 10,918.20.
  EXPECT_NEAR(socialSecurityTax(unowned), 14880, 1e-9);

  UsaIncomeTotals medicare;
  medicare.earnedIncomeForMedicare = 250000;
  const auto taxes = calculator->calculateFromBreakdown(*breakdownOf(medicare), taxEvent);
  // The additional rate applies to what lies above the threshold: 250,000 - 200,000 = 50,000, at
  // 0.9 %.
  EXPECT_NEAR(amountOf(taxes, "usa_federal_additional_medicare_tax"), 450, 1e-9);
  // The regular rate has no cap and covers all 250,000, which makes 3,625. The additional tax is
  // an entity of its own and isn't part of this amount.
  EXPECT_NEAR(amountOf(taxes, "usa_federal_medicare_tax"), 250000 * 0.0145, 1e-9);
}

TEST(UsTaxRulePackCalculatorTest, LaterYearsUseTheNewestPackProjectedWhenItSaysSo) {
  const Json limits = {{"retirement", {{"traditional_401k", {{"limit", 20000}}}}}};
  Json projected = federalPackJson(2025, limits);
  // Projection is switched on part by part, here for the brackets and for the contribution limits.
  projected["future_year_projection"] = {{"income_brackets", true}, {"retirement_contribution_limits", true}};
  UsCalculatorFixture projecting(std::vector<Json>{projected});
  // Two years past the pack at 10 % a year make a factor of 1.1 x 1.1 = 1.21.
  TaxContext context = singleFilerContext(2027).copyWith({.taxInflationRate = 0.1});
  auto calculator = projecting.calculator(context);
  EXPECT_NEAR(*calculator->retirementContributionLimitFor(40, 2027), 20000 * 1.21, 1e-6);
  // The first bracket's top moves from 10,000 to 12,100, so the whole income is taxed at 10 %.
  // Under the unprojected brackets the tax would be 1,000 + 20 % of 2,100 = 1,420. The event lies
  // in 2025, but the context's year of 2027 decides.
  EXPECT_NEAR(calculator->calculateFromBreakdown(*breakdownOf(ordinary(12100)), taxEvent)[0]->value, 1210, 1e-6);

  // The same pack without the projection entry: it still serves 2027, but with its amounts of
  // 2025, whatever the context's inflation.
  UsCalculatorFixture fixed(std::vector<Json>{federalPackJson(2025, limits)});
  calculator = fixed.calculator(context);
  EXPECT_DOUBLE_EQ(*calculator->retirementContributionLimitFor(40, 2027), 20000);
  // A pack that says nothing of a limit gives an empty optional, not a limit of zero.
  EXPECT_FALSE(UsCalculatorFixture(std::vector<Json>{federalPackJson(2025)})
                   .calculator(context)
                   ->retirementContributionLimitFor(40, 2027));
}

TEST(UsTaxRulePackCalculatorTest, ACalculatorUnderAnotherCalculatorsLawTakesItsPacksOnlyUnderTheSameInflation) {
  Json projected = federalPackJson(2025, {{"retirement", {{"traditional_401k", {{"limit", 20000}}}}}});
  projected["future_year_projection"] = {{"retirement_contribution_limits", true}};
  UsCalculatorFixture fixture(std::vector<Json>{projected});
  const TaxContext tenPercent = singleFilerContext(2027).copyWith({.taxInflationRate = 0.1});
  // Nothing kept by the shared packs: each projection would be a new pack.
  const UsTaxRulePackCalculator first(tenPercent, TaxRulePackRepository(fixture.path()),
                                      std::make_shared<ProjectedTaxRulePacks>(0));
  EXPECT_NEAR(*first.retirementContributionLimitFor(40, 2027), 20000 * 1.21, 1e-6);

  // The filing status differs on purpose: a projection depends on the inflation and not on the
  // status, so the law can still be shared.
  const UsTaxRulePackCalculator sameInflation(
      tenPercent.copyWith({.filingStatus = TaxFilingStatus::marriedFilingJointly}), first.law());
  EXPECT_EQ(sameInflation.context().filingStatus, TaxFilingStatus::marriedFilingJointly);
  // Compares pointers, not contents. As the shared packs keep nothing, the same address shows that
  // both calculators use one law.
  EXPECT_EQ(sameInflation.rulePackForYear(2027), first.rulePackForYear(2027));
  EXPECT_NEAR(*sameInflation.retirementContributionLimitFor(40, 2027), 20000 * 1.21, 1e-6);

  // At 20 % the first calculator's law doesn't fit and a new one is made from the same sources: a
  // different pack, with a limit of 20,000 x 1.2 x 1.2 = 28,800.
  const UsTaxRulePackCalculator otherInflation(tenPercent.copyWith({.taxInflationRate = 0.2}), first.law());
  EXPECT_NE(otherInflation.rulePackForYear(2027), first.rulePackForYear(2027));
  EXPECT_NEAR(*otherInflation.retirementContributionLimitFor(40, 2027), 20000 * 1.44, 1e-6);
}

// A year's calculator made in place from the base, the year's facts and household: the context
// taxContextForYear gives, under a law of the facts' inflation whatever law it is handed.
TEST(UsTaxRulePackCalculatorTest, AYearsCalculatorHasTheYearsContextAndTheLawOfItsInflation) {
  Json projected = federalPackJson(2025, {{"retirement", {{"traditional_401k", {{"limit", 20000}}}}}});
  projected["future_year_projection"] = {{"retirement_contribution_limits", true}};
  UsCalculatorFixture fixture(std::vector<Json>{projected});
  // The base differs from the expected year in its status, its year and the spelling of its
  // country, so the checks below would catch a constructor that just copied it.
  TaxContext base = singleFilerContext(2025).copyWith({.filingStatus = TaxFilingStatus::marriedFilingJointly});
  base.residency = {" us "};
  const UsTaxRulePackCalculator tenPercent(base.copyWith({.taxInflationRate = 0.1}),
                                           TaxRulePackRepository(fixture.path()));
  // A household of one user, which is why the year's context is expected to be single although the
  // base is married filing jointly.
  const std::optional<UserAccountContext> widow = UserAccountContext{.users = {{.id = "sam", .birthYear = 1960}}};
  const TaxYearContextFacts facts{
      .year = 2027, .capitalLossCarryforward = CapitalLossCarryforward{.longTerm = 300}, .taxInflationRate = 0.2};

  // The law handed in is one of 10 % while the facts say 20 %, so the constructor has to replace
  // it after the facts are applied. The null household year leaves the household's figures to be
  // worked out.
  const UsTaxRulePackCalculator year(base, facts, widow, tenPercent.law(), nullptr);
  // Made by the separate function that the constructor claims to match, so the two ways are
  // compared with each other as well as with fixed values.
  const TaxContext expected = taxContextForYear(base, facts, widow);
  EXPECT_EQ(year.context().taxYear, 2027);
  EXPECT_EQ(year.context().residency.countryCode, "US");
  EXPECT_EQ(year.context().userAccountContext, widow);
  EXPECT_EQ(year.context().filingStatus, TaxFilingStatus::single);
  EXPECT_EQ(year.context().capitalLossCarryforward, expected.capitalLossCarryforward);
  EXPECT_EQ(year.context().taxInflation(), expected.taxInflation());
  EXPECT_EQ(year.law()->inflation(), expected.taxInflation());
  // 1.44 is 1.2 squared, for the two years from 2025 to 2027. Had the law of 10 % been kept, the
  // factor would be 1.21.
  EXPECT_NEAR(*year.retirementContributionLimitFor(40, 2027), 20000 * 1.44, 1e-6);
}

TEST(UsTaxRulePackCalculatorTest, ContributionLimitsAreReachedThroughTheTaxCalculatorInterface) {
  UsCalculatorFixture fixture(
      std::vector<Json>{federalPackJson(2025, {{"retirement", {{"traditional_401k", {{"limit", 23500}}}}}})});
  const auto calculator = fixture.calculator(singleFilerContext(2025));
  // Seen through the base class, so that the limits are reached by the virtual call and not by the
  // calculator's own method.
  const TaxCalculator& asTaxCalculator = *calculator;
  const RetirementContributionLimitSource* limits = asTaxCalculator.contributionLimits();
  ASSERT_NE(limits, nullptr);
  // The addresses are compared: the source must be the calculator itself and not a copy with an
  // equal context.
  EXPECT_EQ(&limits->context(), &calculator->context());
  EXPECT_EQ(limits->retirementContributionLimitFor(40, 2025), 23500.0);
}

TEST(UsTaxRulePackCalculatorTest, SettlementQuoteMatchesTheBuiltEntities) {
  UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(2025)});
  auto calculator = fixture.calculator(singleFilerContext(2025));
  const auto quote = calculator->calculateSettlementQuoteFromBreakdown(breakdownOf(ordinary(50000)), taxEvent);
  EXPECT_DOUBLE_EQ(quote.figures.totalLiability, 10000);
  EXPECT_DOUBLE_EQ(quote.figures.federalAgi, 50000);
  // The quote was priced without entities and builds them now: the income tax and the computation
  // entity.
  EXPECT_EQ(quote.materialize(true).size(), 2u);
}

TEST(UsTaxRulePackCalculatorTest, BareEntitiesDifferFromDetailedOnesOnlyInTheirNotes) {
  UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(2025)});
  auto calculator = fixture.calculator(singleFilerContext(2025));
  const auto breakdown = breakdownOf(ordinary(50000));
  const auto quote = calculator->calculateSettlementQuoteFromBreakdown(breakdown, taxEvent);
  const std::vector<EntityPtr> detailed = quote.materialize(true);
  // False leaves out the details, which for an expense means that its notes are unset.
  const std::vector<EntityPtr> bare = quote.materialize(false);
  // The third way to the same entities, built directly without a quote; its notes must equal those
  // of the detailed ones.
  const std::vector<EntityPtr> computed = calculator->calculateFromBreakdown(*breakdown, taxEvent);
  ASSERT_EQ(bare.size(), detailed.size());
  ASSERT_EQ(computed.size(), detailed.size());
  int expenses = 0;
  for (size_t i = 0; i < bare.size(); ++i) {
    EXPECT_EQ(bare[i]->id, detailed[i]->id);
    EXPECT_EQ(bare[i]->name, detailed[i]->name);
    EXPECT_EQ(bare[i]->value, detailed[i]->value);
    EXPECT_EQ(bare[i]->entityType(), detailed[i]->entityType());
    const auto* detailedExpense = dynCast<Expense>(detailed[i].get());
    // The computation entity is no Expense and has no notes to compare, so it is left after the
    // common fields.
    if (detailedExpense == nullptr) continue;
    ++expenses;
    ASSERT_TRUE(detailedExpense->notes.has_value());
    EXPECT_TRUE(Json::parse(*detailedExpense->notes).contains("taxableOrdinaryIncome"));
    EXPECT_EQ(detailedExpense->notes, dynCast<Expense>(computed[i].get())->notes);
    EXPECT_FALSE(dynCast<Expense>(bare[i].get())->notes.has_value());
  }
  // Guards the loop itself: if no entity were an Expense, the checks on notes would be skipped
  // without a failure.
  EXPECT_EQ(expenses, 1);
}

// Kept as figures, a settlement's expenses are its bare entities one for one: their ids, amounts
// and types, federal and state; the federal computation's fields come in place of its entity.
TEST(UsTaxRulePackCalculatorTest, ExpenseFiguresStandForTheBareEntitiesOneForOne) {
  UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(2025)});
  // A state pack beside the federal one makes the evaluation go on past its federal part, so the
  // figures of two steps have to be joined in the right order.
  fixture.writeFile("us/state/co/2025.json", testing::statePackJson("CO", 2025));
  const auto calculator = fixture.calculator(TaxContext(TaxFilingStatus::single, TaxResidency{"US", "CO"}, 2025));
  const auto breakdown = breakdownOf(ordinary(50000));
  const UsTaxCalculationResult bare = calculator->calculateSettlementFromBreakdown(*breakdown, taxEvent);
  const UsTaxCalculationResult kept =
      calculator->calculateSettlementFromBreakdown(*breakdown, taxEvent, UsTaxEntityOutput::withExpenseFigures);
  // The same figures by a second way: a quote priced without them, which works them out
  // afterwards. Both go through the loop below.
  const TaxExpenseFigures quoted =
      calculator->calculateSettlementQuoteFromBreakdown(breakdown, taxEvent).materializeFigures();
  EXPECT_TRUE(kept.entities.empty());
  // Compared exactly, since the choice of output must not change the arithmetic.
  EXPECT_EQ(kept.figures.totalLiability, bare.figures.totalLiability);

  for (const TaxExpenseFigures* figures : {&kept.expenseFigures, &quoted}) {
    // The count includes the federal computation: two expenses and the computation stand for three
    // entities.
    ASSERT_EQ(figures->entityCount(), bare.entities.size());
    ASSERT_TRUE(figures->federalComputation);
    // Moves on for expenses only. The computation entity sits between the federal and the state
    // tax, so the index of an entity and that of its figure drift apart.
    size_t next = 0;
    for (const EntityPtr& entity : bare.entities) {
      if (const auto* computation = dynCast<FederalTaxComputationEntity>(entity.get())) {
        EXPECT_EQ(figures->federalComputation->federalAgi, computation->fields.federalAgi);
        EXPECT_EQ(figures->federalComputation->taxableOrdinaryIncome, computation->fields.taxableOrdinaryIncome);
        EXPECT_EQ(figures->federalComputation->marginalOrdinaryRate, computation->fields.marginalOrdinaryRate);
        continue;
      }
      // at() throws when there are fewer figures than expenses, which ends the test instead of
      // reading past the end.
      const TaxExpenseFigure& figure = figures->expenses.at(next++);
      EXPECT_EQ(figure.id(), entity->id);
      EXPECT_EQ(figure.amount, entity->value);
      EXPECT_EQ(figure.type, dynCast<Expense>(entity.get())->type);
    }
  }
  // 10 % of 10,000, 20 % of 30,000 and 30 % of 10,000; the state's tax follows the federal one.
  ASSERT_EQ(kept.expenseFigures.expenses.size(), 2u);
  EXPECT_EQ(kept.expenseFigures.expenses[0].id(), "usa_federal_income_tax_single_2025");
  EXPECT_DOUBLE_EQ(kept.expenseFigures.expenses[0].amount, 10000);
  EXPECT_EQ(kept.expenseFigures.expenses[1].id(), "usa_state_co_income_tax_single_2025");
  EXPECT_EQ(kept.expenseFigures.federalComputation->federalAgi, 50000);
}

// A pack without the descriptor of a component it taxes fails the same way whether the expense is
// built or kept as a figure.
TEST(UsTaxRulePackCalculatorTest, AMissingDescriptorFailsAlikeForEntitiesAndFigures) {
  UsCalculatorFixture fixture(
      std::vector<Json>{federalPackJson(2025, {{"expense_descriptors", {{"income_tax", nullptr}}}})});
  const auto calculator = fixture.calculator(singleFilerContext(2025));
  const auto breakdown = breakdownOf(ordinary(50000));
  for (const UsTaxEntityOutput output : {UsTaxEntityOutput::withBareEntities, UsTaxEntityOutput::withExpenseFigures}) {
    // The error is caught by hand because its text is compared too. ADD_FAILURE reports a missing
    // error and lets the loop go on to the other output.
    try {
      calculator->calculateSettlementFromBreakdown(*breakdown, taxEvent, output);
      ADD_FAILURE() << "no error for output " << static_cast<int>(output);
    } catch (const StateError& error) {
      EXPECT_EQ(std::string(error.what()), "No expense descriptor for component \"income_tax\" in US 2025");
    }
  }
}

TEST(UsTaxRulePackCalculatorTest, BracketRoomPreview) {
  UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(2025)});
  auto calculator = fixture.calculator(singleFilerContext(2025));
  const auto current = breakdownOf(ordinary(25000));

  // The rate is a hair above 0.2, as a computed rate may be, and must still find the 20 % bracket.
  // From 25,000 to its top of 40,000 there is room for 15,000.
  const auto room = calculator->previewAdditionalOrdinaryIncomeToBracketTop(current, 2025, 0.2 + 1e-12);
  EXPECT_EQ(room.projectedTargetBracketCeiling, 40000);
  EXPECT_NEAR(room.bracketRoom, 15000, 0.0001);
  // Feeds the room back as extra income: a preview that came out even slightly too large would
  // push the income past the ceiling.
  EXPECT_LE(computeFederalComputation(calculator->context(), taxYearOf(*calculator, 2025),
                                      *current->withSettlementAdjustments(room.bracketRoom))
                .taxableOrdinaryIncome,
            40000);

  // No bracket has a rate of 25 %, and the preview doesn't fall back on a neighbour: no ceiling
  // and no room.
  const auto none = calculator->previewAdditionalOrdinaryIncomeToBracketTop(current, 2025, 0.25);
  EXPECT_FALSE(none.projectedTargetBracketCeiling);
  EXPECT_EQ(none.bracketRoom, 0);

  // The 30 % bracket has no top, so the room is infinite. A caller has to expect that before it
  // adds the amount to an income.
  const auto top = calculator->previewAdditionalOrdinaryIncomeToBracketTop(current, 2025, 0.3);
  EXPECT_TRUE(std::isinf(top.bracketRoom));

  // The income is already 15,000 past the top of the 10 % bracket. The room is then 0, not
  // negative, though the ceiling is still reported.
  const auto full = calculator->previewAdditionalOrdinaryIncomeToBracketTop(current, 2025, 0.1);
  EXPECT_EQ(full.projectedTargetBracketCeiling, 10000);
  EXPECT_EQ(full.bracketRoom, 0);
}

// Benefits of 20,000 beside 20,000 of other income: provisional income 30,000, so 2,500 of the
// benefits are taxable and the taxable ordinary income is 22,500. Past 34,000 of provisional
// income each extra dollar makes 0.85 more of the benefits taxable (IRS Publication 915,
// worksheet 1), so the 20 % bracket's top of 40,000 is reached at
// 20,000 + E + 4,500 + 0.85 (E - 4,000) = 40,000, E = 18,900 / 1.85.
TEST(UsTaxRulePackCalculatorTest, BracketRoomCountsTheBenefitsTheExtraIncomeMakesTaxable) {
  const Json taxability = {{"social_security_taxability",
                            {{"tier1_thresholds_by_status", {{"single", 25000}}},
                             {"tier2_thresholds_by_status", {{"single", 34000}}},
                             {"tier1_inclusion_rate", 0.5},
                             {"tier2_inclusion_rate", 0.85}}}};
  UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(2025, taxability)});
  auto calculator = fixture.calculator(singleFilerContext(2025));
  // The ordinary income includes the benefits: 20,000 of them and 20,000 of other income. The
  // entry by type below tells the computation which part is benefits.
  UsaIncomeTotals totals = ordinary(40000);
  totals.incomeTypeAmounts.insertOrAssign(IncomeType::socialSecurity, 20000.0);
  const auto current = breakdownOf(totals);

  const auto room = calculator->previewAdditionalOrdinaryIncomeToBracketTop(current, 2025, 0.2);
  // Half of the benefits and the other income make 30,000, which is 5,000 over the first
  // threshold; at 0.5 that makes 2,500 taxable beside the 20,000.
  EXPECT_DOUBLE_EQ(room.currentTaxableOrdinaryIncome, 22500);
  EXPECT_EQ(room.projectedTargetBracketCeiling, 40000);
  // About 10,216, where plain subtraction would give 40,000 - 22,500 = 17,500. Of the benefits
  // about 9,784 are then taxable, still below 85 % of them, so the formula holds up to the
  // ceiling.
  EXPECT_NEAR(room.bracketRoom, 18900 / 1.85, 0.001);
}

// A settlement's trials priced through the calculator's interface on a year of 20,000 of wages,
// under a pack taxing a single filer 10 % to 10,000 and 20 % to 40,000, with 10 % more on early
// distributions and a 401(k) limit of 23,500.
TEST(UsTaxRulePackCalculatorTest, PricesASettlementsTrialsOnTheYearsRecordsAndWhatTheTrialsAdd) {
  UsCalculatorFixture fixture(
      std::vector<Json>{federalPackJson(2030, {{"early_distribution_tax", {{"rate", 0.1}}},
                                               {"retirement", {{"traditional_401k", {{"limit", 23500}}}}}})});
  const UserAccountContext household{.users = {{"ana", std::nullopt, 1990, 1}}, .primaryUserId = "ana"};
  const auto calculator = fixture.calculator(TaxContext::fromUserAccountContext(household).copyWith({.taxYear = 2030}));
  const DateTime time = DateTime::utc(2030, 12, 31, 23, 59, 59, 888);
  // The wages enter as a record with its metadata, so this test also covers the fold from records
  // to a breakdown that the tests on totals skip. The owner is the user who makes the contribution
  // in the last case.
  const TaxableRecord wages{
      .id = "job",
      .name = "Job",
      .amount = 20000,
      .entityType = EntityType::income,
      .taxTreatment = TaxTreatment::taxable,
      .time = time,
      .metadata = {{"incomeType", "salary"}, {"socialSecuritySourceId", "job"}, {"ownerId", "ana"}}};
  const std::vector<TaxableSum> loose{TaxableSum(TaxableFlow::of(wages), nullptr, time, std::nullopt)};
  const TaxYearRecords records{.looseSums = loose};
  const std::string ana = "ana";
  const struct {
    const char* name;
    TaxSettlementInput input;
    TaxSettlementContribution contribution;
    double liability;
    double taxableOrdinaryIncome;
  } cases[] = {
      {"the records alone", {}, {}, 3000, 20000},  // 1,000 + 2,000
      {"extra income and a draw", {.additionalOrdinaryIncome = 4000, .fundingOrdinaryIncome = 6000}, {}, 5000, 30000},
      // 5,000 as above and 10 % of the early 10,000.
      {"an early draw", {.fundingOrdinaryIncome = 10000, .fundingEarlyDistribution = 10000}, {}, 6000, 30000},
      // 1,000 + 1,000 on the wages less the deferral.
      {"a deferral into the 401(k)", {}, {.userId = &ana, .amount = 5000}, 2000, 15000},
  };
  // One memory serves all cases and outputs. The first quote fills it and the later ones reuse it,
  // so an addition that leaked from one trial into the kept breakdown would show up in the next.
  TaxYearRecordsMemory memory;
  for (const auto& c : cases) {
    // Each case is priced three times, as the output asked for must not change the figures.
    for (const TaxSettlementOutput output : {TaxSettlementOutput::figuresOnly, TaxSettlementOutput::withBareEntities,
                                             TaxSettlementOutput::withExpenseFigures}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(output)));
      TaxSettlementQuote quote = calculator->quoteSettlement({.records = records,
                                                              .memory = memory,
                                                              .input = c.input,
                                                              .contribution = c.contribution,
                                                              .output = output,
                                                              .time = time});

      EXPECT_NEAR(quote.totalLiability, c.liability, 1e-9);
      ASSERT_TRUE(quote.taxableOrdinaryIncome);
      EXPECT_NEAR(*quote.taxableOrdinaryIncome, c.taxableOrdinaryIncome, 1e-9);
      // Only a contribution needs a calculator of its own; the other trials leave the pointer
      // null.
      EXPECT_EQ(quote.pricedBy != nullptr, c.contribution.isMade());
      EXPECT_EQ(quote.taxEntities.has_value(), output == TaxSettlementOutput::withBareEntities);
      EXPECT_EQ(quote.expenseFigures.has_value(), output == TaxSettlementOutput::withExpenseFigures);
      // Made later by the calculator that priced the trial, its entities and figures add up to it.
      const TaxCalculator& pricedBy = quote.pricedBy ? *quote.pricedBy : *calculator;
      double entitiesSum = 0;
      // Entities that came with the quote are taken as they are, and otherwise built now from its
      // breakdown. The computation entity is among them, so the sum also shows that it adds
      // nothing to the liability.
      for (const EntityPtr& tax :
           quote.taxEntities ? *quote.taxEntities : pricedBy.settlementEntities(quote, time, true)) {
        entitiesSum += tax->value;
      }
      EXPECT_NEAR(entitiesSum, c.liability, 1e-9);
      double figuresSum = 0;
      // The range is bound to a member of the temporary, which keeps the whole temporary alive for
      // the length of the loop.
      for (const TaxExpenseFigure& expense :
           (quote.expenseFigures ? *quote.expenseFigures : pricedBy.settlementExpenseFigures(quote, time)).expenses) {
        figuresSum += expense.amount;
      }
      EXPECT_NEAR(figuresSum, c.liability, 1e-9);
    }
  }
  // The wages' breakdown, kept for the year's later trials.
  ASSERT_TRUE(memory.digest);
  // Still the 20,000 of the records, although trials added up to 10,000 to them: the adjustments
  // were made on breakdowns of their own.
  EXPECT_EQ(calculator->yearBreakdown(records, memory)->ordinaryIncome(), 20000);
}

}  // namespace
}  // namespace kestrova::engine
