/*
 * Builds income breakdowns from small hand-made inputs and checks the totals, maps and object
 * identities that come out. Inputs take two routes: entity lists go through breakdownOf into
 * fromEntities, while UsaIncomeTotals are filled by field or by addIncome and handed to
 * fromTotals. Further breakdowns are derived from those by settlement adjustments or by taking
 * Social Security benefits out, and the source must keep its values. Several checks compare
 * pointers or addresses instead of contents, because sharing maps between breakdowns is part of
 * the behaviour held here. Most amounts are small whole numbers, which doubles add exactly, so
 * plain equality serves.
 */
#include "engine/tax/us/usa_income_breakdown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/state/basic_entity.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

using T = IncomeType;

EntityPtr income(IncomeParams params) {
  return std::make_shared<Income>(std::move(params));
}

// The id is passed twice to create, so a test can find an entity's effect from the id alone;
// dividends and capital gains below are told apart by it.
EntityPtr flow(EntityType type, const std::string& id, double value) {
  return std::make_shared<BasicEntity>(BasicEntity::create(type, id, id, value));
}

// Puts the entities first and defaults both dividend sets to empty, so tests without dividends
// name neither. fromEntities takes the non-qualified set before the entities and the section 199A
// set after them; the two sets have one type, so swapping them would still compile.
UsaIncomeBreakdownPtr breakdownOf(const std::vector<EntityPtr>& entities,
                                  const OrderedSet<std::string>& nonQualified = {},
                                  const OrderedSet<std::string>& section199a = {}) {
  return UsaIncomeBreakdown::fromEntities(nonQualified, entities, section199a);
}

TEST(UsaIncomeBreakdownTest, NoEntitiesGiveZeroTotalsAndEmptyMaps) {
  // An empty list must give real zeros and empty maps, not a null breakdown: every check below
  // dereferences the result.
  const auto b = breakdownOf({});
  for (double total :
       {b->ordinaryIncome(), b->earnedIncome(), b->earnedIncomeForSocialSecurity(), b->earnedIncomeForMedicare(),
        b->shortTermCapitalGains(), b->preferentialIncome(), b->qualifiedDividends(),
        b->qualifiedSection199aDividends(), b->nonQualifiedDividends(), b->taxableInterest(),
        b->netInvestmentIncomeFromIncomes(), b->retirementDistributions(), b->earlyDistributionIncome()}) {
    EXPECT_EQ(total, 0.0);
  }
  EXPECT_TRUE(b->earnedIncomeForSocialSecurityBySource().empty());
  EXPECT_TRUE(b->earnedIncomeForSocialSecurityByOwner().empty());
  EXPECT_TRUE(b->earnedIncomeForSocialSecurityByOwnerAndSource().empty());
  EXPECT_TRUE(b->earnedIncomeForMedicareByOwner().empty());
  EXPECT_TRUE(b->earnedIncomeForMedicareByOwnerAndSource().empty());
  EXPECT_TRUE(b->incomeTypeAmounts().empty());
  EXPECT_TRUE(b->socialSecurityBenefitsByOwner().empty());
  // One empty Social Security map serves every breakdown.
  EXPECT_EQ(&b->socialSecurityBenefitsByOwner(), &UsaIncomeBreakdown::fromTotals({})->socialSecurityBenefitsByOwner());
}

// Guards against a breakdown that decides whether wage maps exist by looking at one of them. Each
// map in turn is the sole one filled, so a shortcut keyed on any other map would lose it.
TEST(UsaIncomeBreakdownTest, AnyOneWageMapAloneIsKept) {
  // Each case fills one wage map only; the breakdown must keep it and leave the others empty.
  struct Case {
    const char* name;
    UsaIncomeTotals totals;
  };
  // The same 70 is used in all three shapes, so a map that was filled from a neighbour instead of
  // its own field shows up as an entry where an empty map is expected.
  const UsaAmountsById bySource{{"job", 70}};
  const UsaAmountsById byOwner{{"u1", 70}};
  const UsaAmountsByOwnerAndSource byOwnerAndSource{{"u1", {{"job", 70}}}};
  const Case cases[] = {
      {"social security by source", {.earnedIncomeForSocialSecurityBySource = bySource}},
      {"social security by owner", {.earnedIncomeForSocialSecurityByOwner = byOwner}},
      {"social security by owner and source", {.earnedIncomeForSocialSecurityByOwnerAndSource = byOwnerAndSource}},
      {"medicare by owner", {.earnedIncomeForMedicareByOwner = byOwner}},
      {"medicare by owner and source", {.earnedIncomeForMedicareByOwnerAndSource = byOwnerAndSource}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The totals are passed as a const lvalue, so they stay intact and can serve as the expected
    // values in the checks that follow.
    const auto b = UsaIncomeBreakdown::fromTotals(c.totals);
    EXPECT_EQ(b->earnedIncomeForSocialSecurityBySource(), c.totals.earnedIncomeForSocialSecurityBySource);
    EXPECT_EQ(b->earnedIncomeForSocialSecurityByOwner(), c.totals.earnedIncomeForSocialSecurityByOwner);
    EXPECT_EQ(b->earnedIncomeForSocialSecurityByOwnerAndSource(),
              c.totals.earnedIncomeForSocialSecurityByOwnerAndSource);
    EXPECT_EQ(b->earnedIncomeForMedicareByOwner(), c.totals.earnedIncomeForMedicareByOwner);
    EXPECT_EQ(b->earnedIncomeForMedicareByOwnerAndSource(), c.totals.earnedIncomeForMedicareByOwnerAndSource);
  }
}

// One list mixes incomes, dividends, interest, gains and entities that must not count, so that
// each expected total also proves what was left out of it.
TEST(UsaIncomeBreakdownTest, FromEntitiesFoldsEveryKindIntoItsFields) {
  // This id belongs to the stock entity and also starts the three gain ids. The ending decides the
  // outcome: the long-term sale gives 3000 of preferential income, the short-term sale gives 100
  // of ordinary income, and the plain gain of 77777 appears in no total.
  const std::string holding = "brokerage_stock_0";
  // The expense, the stock and the cash carry large values that would spoil the totals if they
  // were folded. The salary of 1e-10 is passed over entirely, which is why neither "tiny" nor u3
  // turns up in any map, while the negative alimony does count.
  const std::vector<EntityPtr> entities{
      income({.flow = {.id = "job1", .value = 1000, .ownerId = "u1"}, .type = T::salary}),
      income({.flow = {.id = "job2", .value = 200}, .type = T::salary}),
      income({.flow = {.id = "hw", .value = 300, .ownerId = "u2"}, .type = T::hourlyWage}),
      income({.flow = {.id = "job3", .value = 50, .ownerId = "u1"}, .type = T::salary}),
      income({.flow = {.id = "ss1", .value = 400, .ownerId = "u2"}, .type = T::socialSecurity}),
      income({.flow = {.id = "ss2", .value = 40, .ownerId = ""}, .type = T::socialSecurity}),
      income({.flow = {.id = "rent", .value = 500}, .type = T::rentalIncome, .isNetInvestmentIncome = false}),
      income({.flow = {.id = "rent2", .value = 70}, .type = T::rentalIncome}),
      income({.flow = {.id = "pen", .value = 600}, .type = T::pension, .isNetInvestmentIncome = true}),
      income({.flow = {.id = "conv", .value = 700}, .type = T::customIncome, .sourceName = "rothConversion"}),
      income({.flow = {.id = "misc", .value = 11}, .type = T::customIncome, .sourceName = "gift"}),
      income({.flow = {.id = "inh", .value = 5000}, .type = T::inheritance}),
      income({.flow = {.id = "neg", .value = -500}, .type = T::alimony}),
      income({.flow = {.id = "tiny", .value = 1e-10, .ownerId = "u3"}, .type = T::salary}),
      std::make_shared<Expense>(ExpenseParams{.flow = {.id = "rent_paid", .value = 9999}}),
      flow(EntityType::interest, "savings_interest_0", 20),
      flow(EntityType::dividend, "d_both", 8),
      flow(EntityType::dividend, "d_199a", 4),
      flow(EntityType::dividend, "d_nq", 2),
      flow(EntityType::dividend, "d_q", 1),
      flow(EntityType::capitalGain, holding + "_capital_gain_from_sale_long_term", 3000),
      flow(EntityType::capitalGain, holding + "_capital_gain_from_sale_short_term", 100),
      flow(EntityType::capitalGain, holding + "_capital_gain", 77777),
      flow(EntityType::stock, holding, 123456),
      flow(EntityType::cash, "savings_cash", 5555),
  };
  // The sets overlap on purpose. Non-qualified holds d_both and d_nq, 8 + 2 = 10; section 199A
  // holds d_both and d_199a, 8 + 4 = 12; the qualified rest is d_199a and d_q, 4 + 1 = 5. One
  // dividend can therefore count in two of these totals.
  OrderedSet<std::string> nonQualified, section199a;
  nonQualified.insert("d_both");
  nonQualified.insert("d_nq");
  section199a.insert("d_both");
  section199a.insert("d_199a");

  const auto b = breakdownOf(entities, nonQualified, section199a);

  // Taxable incomes 3371, interest 20, non-qualified dividends 10, short-term gains 100.
  EXPECT_EQ(b->ordinaryIncome(), 3501);
  // The four wages make 1000 + 200 + 300 + 50 = 1550; benefits, rent and pension stay out of
  // earned income although they are ordinary income.
  EXPECT_EQ(b->earnedIncome(), 1550);
  EXPECT_EQ(b->earnedIncomeForSocialSecurity(), 1550);
  EXPECT_EQ(b->earnedIncomeForSocialSecurityBySource(),
            (UsaAmountsById{{"job1", 1000}, {"job2", 200}, {"hw", 300}, {"job3", 50}}));
  // The wage of 200 from job2 names no owner, so it is in the total and the by-source map but not
  // here: 1050 + 300 = 1350, not 1550. Code that sums the owner map does not get the full wages
  // back.
  EXPECT_EQ(b->earnedIncomeForSocialSecurityByOwner(), (UsaAmountsById{{"u1", 1050}, {"u2", 300}}));
  const UsaAmountsByOwnerAndSource byOwnerAndSource{{"u1", {{"job1", 1000}, {"job3", 50}}}, {"u2", {{"hw", 300}}}};
  EXPECT_EQ(b->earnedIncomeForSocialSecurityByOwnerAndSource(), byOwnerAndSource);
  EXPECT_EQ(b->earnedIncomeForMedicare(), 1550);
  EXPECT_EQ(b->earnedIncomeForMedicareByOwner(), (UsaAmountsById{{"u1", 1050}, {"u2", 300}}));
  EXPECT_EQ(b->earnedIncomeForMedicareByOwnerAndSource(), byOwnerAndSource);
  EXPECT_EQ(b->shortTermCapitalGains(), 100);
  // Long-term gains and qualified dividends together: 3000 + 5.
  EXPECT_EQ(b->preferentialIncome(), 3005);
  EXPECT_EQ(b->qualifiedDividends(), 5);
  EXPECT_EQ(b->qualifiedSection199aDividends(), 12);
  EXPECT_EQ(b->nonQualifiedDividends(), 10);
  EXPECT_EQ(b->taxableInterest(), 20);
  // The flag on an income overrides the default of its type: rent of 500 is switched off and the
  // pension of 600 is switched on, while rent2 follows its type, so 70 + 600 = 670.
  EXPECT_EQ(b->netInvestmentIncomeFromIncomes(), 670);
  // Amounts by type cover untaxed incomes too: the inheritance of 5000 is listed here although it
  // is absent from ordinary income. Summing this map thus does not give ordinary income.
  EXPECT_EQ(b->incomeTypeAmounts(), (UsaIncomeTypeAmounts{{T::salary, 1250},
                                                          {T::hourlyWage, 300},
                                                          {T::socialSecurity, 440},
                                                          {T::rentalIncome, 570},
                                                          {T::pension, 600},
                                                          {T::customIncome, 711},
                                                          {T::inheritance, 5000},
                                                          {T::alimony, -500}}));
  // The amount by type is 440, but only the 400 of ss1 is credited to an owner.
  EXPECT_EQ(b->socialSecurityBenefitsByOwner(), (UsaAmountsById{{"u2", 400}}));
  EXPECT_EQ(b->retirementDistributions(), 700);
  EXPECT_EQ(b->earlyDistributionIncome(), 0);
}

// Runs one income of 100 for each type in the table, so every total is either 100 or 0 and a wrong
// routing shows at once.
TEST(UsaIncomeBreakdownTest, IncomeTypesFeedTheFieldsTheirMetadataNames) {
  struct Row {
    IncomeType type;
    bool taxable, earned, socialSecurityWages, medicareWages, netInvestment;
  };
  // The flags are independent of each other. An rsuGrant is earned income yet enters neither wage
  // base, so wages cannot be derived from the earned flag; socialSecurity is taxable without being
  // earned.
  const Row rows[] = {
      {T::salary, true, true, true, true, false},
      {T::sideHustle, true, true, true, true, false},
      {T::socialSecurity, true, false, false, false, false},
      {T::rsuGrant, true, true, false, false, false},
      {T::hourlyWage, true, true, true, true, false},
      {T::inheritance, false, false, false, false, false},
      {T::pension, true, false, false, false, false},
      {T::rentalIncome, true, false, false, false, true},
      {T::businessIncome, true, true, true, true, false},
      {T::disabilityBenefits, true, false, false, false, false},
      {T::unemploymentBenefits, true, false, false, false, false},
      {T::alimony, true, false, false, false, false},
      {T::childSupport, false, false, false, false, false},
      {T::customIncome, true, false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(textForm(row.type));
    // The income names an owner, since the by-owner maps checked below would stay empty without
    // one.
    const auto b = breakdownOf({income({.flow = {.id = "i", .value = 100, .ownerId = "u"}, .type = row.type})});
    const auto amountIf = [](bool flag) { return flag ? 100.0 : 0.0; };
    EXPECT_EQ(b->ordinaryIncome(), amountIf(row.taxable));
    EXPECT_EQ(b->earnedIncome(), amountIf(row.earned));
    EXPECT_EQ(b->earnedIncomeForSocialSecurity(), amountIf(row.socialSecurityWages));
    EXPECT_EQ(b->earnedIncomeForSocialSecurityByOwner().size(), row.socialSecurityWages ? 1u : 0u);
    EXPECT_EQ(b->earnedIncomeForMedicare(), amountIf(row.medicareWages));
    EXPECT_EQ(b->earnedIncomeForMedicareByOwner().size(), row.medicareWages ? 1u : 0u);
    EXPECT_EQ(b->netInvestmentIncomeFromIncomes(), amountIf(row.netInvestment));
    // Benefits by owner follow the type itself, not one of the flags in the table.
    EXPECT_EQ(b->socialSecurityBenefitsByOwner().size(), row.type == T::socialSecurity ? 1u : 0u);
    // The type is recorded whatever its flags say, including inheritance and childSupport, where
    // all five are false.
    EXPECT_EQ(b->incomeTypeAmounts(), (UsaIncomeTypeAmounts{{row.type, 100}}));
  }
}

TEST(UsaIncomeBreakdownTest, OnlyCustomIncomesOfDistributionSourcesAreRetirementDistributions) {
  // The match is on these exact source names, and the income must also be a customIncome; the
  // incomes after the loop each break one of the two conditions.
  for (const char* source : {"taxDeferredWithdrawal", "requiredMinimumDistribution", "rothConversion", "taxFunding",
                             "inheritedTaxDeferredDistribution"}) {
    const auto b =
        breakdownOf({income({.flow = {.id = "w", .value = 250}, .type = T::customIncome, .sourceName = source})});
    EXPECT_EQ(b->retirementDistributions(), 250) << source;
  }
  // The first differs in a capital letter, the second has no source, the third has a listed source
  // but is a pension. The values 1, 2 and 4 give a different sum for each combination, so a
  // failure tells which ones slipped through.
  const auto other = breakdownOf({
      income({.flow = {.id = "a", .value = 1}, .type = T::customIncome, .sourceName = "RothConversion"}),
      income({.flow = {.id = "b", .value = 2}, .type = T::customIncome}),
      income({.flow = {.id = "c", .value = 4}, .type = T::pension, .sourceName = "rothConversion"}),
  });
  EXPECT_EQ(other->retirementDistributions(), 0);
}

TEST(UsaIncomeBreakdownTest, OnlyNearZeroIncomesArePassedOver) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A value this close to zero leaves no entry at all, not an entry with a tiny amount. The
  // negative sign shows that the size counts, not the order relative to zero.
  const auto nearZero = breakdownOf({income({.flow = {.id = "a", .value = -9e-10}, .type = T::salary})});
  EXPECT_TRUE(nearZero->incomeTypeAmounts().empty());
  EXPECT_TRUE(nearZero->earnedIncomeForSocialSecurityBySource().empty());

  // NaN fails every ordered comparison, so a test for "near zero" must be written so that NaN does
  // not pass it. A bad amount then stays visible in the totals instead of vanishing as zero
  // income.
  const auto notANumber = breakdownOf({income({.flow = {.id = "a", .value = nan}, .type = T::pension})});
  EXPECT_TRUE(std::isnan(notANumber->ordinaryIncome()));
  EXPECT_EQ(notANumber->incomeTypeAmounts().size(), 1u);
}

// Gives the fields that adjustments touch nonzero starting values, so an addition can be told from
// an overwrite. The benefits map has an entry of 0 because all empty ones share a single address,
// which would make the later address checks pass without proving anything.
UsaIncomeBreakdownPtr settlementBase() {
  return UsaIncomeBreakdown::fromTotals({
      .ordinaryIncome = 10000,
      .earnedIncomeForSocialSecurityBySource = {{"job", 10000}},
      .shortTermCapitalGains = 100,
      .preferentialIncome = 2000,
      .incomeTypeAmounts = {{T::salary, 10000}},
      .socialSecurityBenefitsByOwner = {{"u1", 0}},
      .retirementDistributions = 50,
      .earlyDistributionIncome = 5,
  });
}

TEST(UsaIncomeBreakdownTest, SettlementAdjustmentsOfNothingReturnTheSameBreakdown) {
  const auto base = settlementBase();
  // Comparing the shared pointers tests identity: with nothing to add, no new object may be made.
  EXPECT_EQ(base->withSettlementAdjustments(0), base);
  // Negative zero equals zero in floating point, so it must count as nothing as well.
  EXPECT_EQ(base->withSettlementAdjustments(-0.0, {.shortTermCapitalGain = 0, .longTermCapitalGain = -0.0}), base);
}

TEST(UsaIncomeBreakdownTest, AdditionalOrdinaryIncomeCountsAsCustomIncomeAndDistribution) {
  const auto base = settlementBase();
  // The 1000 lands in three places: ordinary income 10000 + 1000, distributions 50 + 1000, and a
  // customIncome entry that the base does not have.
  const auto b = base->withSettlementAdjustments(1000);
  EXPECT_EQ(b->ordinaryIncome(), 11000);
  EXPECT_EQ(b->retirementDistributions(), 1050);
  EXPECT_EQ(b->incomeTypeAmounts(), (UsaIncomeTypeAmounts{{T::salary, 10000}, {T::customIncome, 1000}}));
  EXPECT_EQ(b->shortTermCapitalGains(), 100);
  EXPECT_EQ(b->preferentialIncome(), 2000);
  EXPECT_EQ(b->earlyDistributionIncome(), 5);
  // Settlement does not change wages or benefits, so the derived breakdown must refer to the
  // base's maps; equal addresses show that no copy was made.
  EXPECT_EQ(&b->earnedIncomeForSocialSecurityBySource(), &base->earnedIncomeForSocialSecurityBySource());
  EXPECT_EQ(&b->socialSecurityBenefitsByOwner(), &base->socialSecurityBenefitsByOwner());
  // The source is untouched.
  EXPECT_EQ(base->incomeTypeAmounts(), (UsaIncomeTypeAmounts{{T::salary, 10000}}));
  EXPECT_EQ(base->ordinaryIncome(), 10000);

  // A second adjustment adds to the existing customIncome entry, 1000 + 500, and does not replace
  // it.
  EXPECT_EQ(b->withSettlementAdjustments(500)->incomeTypeAmounts().at(T::customIncome), 1500);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is unequal to zero, so it may not take the shortcut that returns the same breakdown.
  EXPECT_TRUE(std::isnan(base->withSettlementAdjustments(nan)->incomeTypeAmounts().at(T::customIncome)));
}

TEST(UsaIncomeBreakdownTest, FundingSaleAdjustmentsLeaveTheIncomeTypesShared) {
  const auto base = settlementBase();
  const auto b = base->withSettlementAdjustments(
      0, {.shortTermCapitalGain = 300, .longTermCapitalGain = 400, .earlyDistributionIncome = 60});
  // The short-term gain of 300 raises both ordinary income and the short-term total. The long-term
  // 400 raises preferential income alone, and the early distribution of 60 goes into its own total
  // without entering ordinary income or retirement distributions.
  EXPECT_EQ(b->ordinaryIncome(), 10300);
  EXPECT_EQ(b->shortTermCapitalGains(), 400);
  EXPECT_EQ(b->preferentialIncome(), 2400);
  EXPECT_EQ(b->earlyDistributionIncome(), 65);
  EXPECT_EQ(b->retirementDistributions(), 50);
  // Gains and early distributions are not income types, so the map by type stays the very same
  // object when the additional income is zero.
  EXPECT_EQ(&b->incomeTypeAmounts(), &base->incomeTypeAmounts());

  // Ordinary income adds the additional income first, then the short-term gain.
  const auto large = UsaIncomeBreakdown::fromTotals({.ordinaryIncome = 1e16});
  // Neighbouring doubles near 1e16 are 2 apart, so adding 1 rounds back to 1e16, twice over.
  // Adding 1 + 1 first would give 1e16 + 2, so summing the two adjustments beforehand changes the
  // result.
  EXPECT_EQ(large->withSettlementAdjustments(1, {.shortTermCapitalGain = 1})->ordinaryIncome(), 1e16);
}

// Chains adjustments with and without additional income, because a step that leaves the amounts
// alone must still read those of an earlier step and not fall back to the first base.
TEST(UsaIncomeBreakdownTest, TrialsOfTrialsReadTheAmountsByTypeOfTheLastThatChangedThem) {
  struct Case {
    const char* name;
    std::function<UsaIncomeBreakdownPtr(const UsaIncomeBreakdownPtr&)> derive;
    UsaIncomeTypeAmounts amounts;
  };
  const std::vector<Case> cases = {
      {"gain only",
       [](const auto& b) { return b->withSettlementAdjustments(0, {.shortTermCapitalGain = 1}); },
       {{T::salary, 10000}}},
      {"income, then gain",
       [](const auto& b) {
         // The intermediate breakdown is a temporary that nobody else holds after this statement,
         // so the result itself must keep the amounts it reads alive.
         return b->withSettlementAdjustments(700)->withSettlementAdjustments(0, {.longTermCapitalGain = 1});
       },
       {{T::salary, 10000}, {T::customIncome, 700}}},
      {"gain, then income, then gain",
       [](const auto& b) {
         // The incomes of 300 and 200 build up to 500 in customIncome; the gain before them and
         // the early distribution after them leave that map unchanged.
         return b->withSettlementAdjustments(0, {.shortTermCapitalGain = 1})
             ->withSettlementAdjustments(300)
             ->withSettlementAdjustments(200)
             ->withSettlementAdjustments(0, {.earlyDistributionIncome = 1});
       },
       {{T::salary, 10000}, {T::customIncome, 500}}},
  };
  for (const Case& c : cases) {
    UsaIncomeBreakdownPtr base = settlementBase();
    UsaIncomeBreakdownPtr derived = c.derive(base);
    EXPECT_EQ(derived->incomeTypeAmounts(), c.amounts) << c.name;
    EXPECT_EQ(base->incomeTypeAmounts(), (UsaIncomeTypeAmounts{{T::salary, 10000}})) << c.name;

    // The shared amounts keep what they were read from, and nothing else, alive.
    const std::weak_ptr<const UsaIncomeBreakdown> watched = base;
    // Taken before both breakdowns are released, so that from then on this pointer is the sole
    // handle the test holds on the amounts.
    std::shared_ptr<const UsaIncomeTypeAmounts> shared = derived->sharedIncomeTypeAmounts();
    base.reset();
    derived.reset();
    EXPECT_EQ(*shared, c.amounts) << c.name;
    shared.reset();
    // Once the last handle is gone the base must be destroyed; a reference cycle or a leftover
    // owner would keep it from expiring.
    EXPECT_TRUE(watched.expired()) << c.name;
  }
}

TEST(UsaIncomeBreakdownTest, WithoutSocialSecurityBenefitsTakesThemOutOfOrdinaryIncome) {
  const auto base = UsaIncomeBreakdown::fromTotals({
      .ordinaryIncome = 5000,
      .earnedIncomeForSocialSecurityBySource = {{"job", 3800}},
      .incomeTypeAmounts = {{T::socialSecurity, 1200}, {T::salary, 3800}},
      .socialSecurityBenefitsByOwner = {{"u1", 1200}},
  });
  // Ordinary income drops by the recorded benefits, 5000 - 1200 = 3800, and the socialSecurity
  // entry is removed rather than set to 0.
  const auto b = base->withoutSocialSecurityBenefits();
  EXPECT_EQ(b->ordinaryIncome(), 3800);
  EXPECT_EQ(b->incomeTypeAmounts(), (UsaIncomeTypeAmounts{{T::salary, 3800}}));
  // The result uses the common empty map, so its address matches that of an unrelated breakdown
  // without benefits.
  EXPECT_EQ(&b->socialSecurityBenefitsByOwner(), &breakdownOf({})->socialSecurityBenefitsByOwner());
  EXPECT_EQ(&b->earnedIncomeForSocialSecurityBySource(), &base->earnedIncomeForSocialSecurityBySource());
  EXPECT_EQ(base->socialSecurityBenefitsByOwner().size(), 1u);

  const auto none = breakdownOf({income({.flow = {.id = "job", .value = 10}, .type = T::salary})});
  // With no benefits to take out, the same object comes back.
  EXPECT_EQ(none->withoutSocialSecurityBenefits(), none);
  // An entry of amount 0 also counts as nothing to remove, so the entry stays and no new breakdown
  // is made.
  const auto zero = UsaIncomeBreakdown::fromTotals({.incomeTypeAmounts = {{T::socialSecurity, 0}}});
  EXPECT_EQ(zero->withoutSocialSecurityBenefits(), zero);
}

// Covers the start from an empty map by type, both where no income was ever recorded and where
// removing benefits took away the last entry.
TEST(UsaIncomeBreakdownTest, AdjustingABreakdownWithoutIncomesStartsFromNoIncomeTypes) {
  const auto interestOnly = UsaIncomeBreakdown::fromTotals({.ordinaryIncome = 200, .taxableInterest = 200});
  const auto adjusted = interestOnly->withSettlementAdjustments(1000);
  EXPECT_EQ(adjusted->ordinaryIncome(), 1200);
  EXPECT_EQ(adjusted->incomeTypeAmounts(), (UsaIncomeTypeAmounts{{T::customIncome, 1000}}));
  EXPECT_TRUE(interestOnly->incomeTypeAmounts().empty());

  const auto benefitsOnly = UsaIncomeBreakdown::fromTotals({.ordinaryIncome = 1200,
                                                            .incomeTypeAmounts = {{T::socialSecurity, 1200}},
                                                            .socialSecurityBenefitsByOwner = {{"u1", 1200}}});
  const auto without = benefitsOnly->withoutSocialSecurityBenefits();
  EXPECT_EQ(without->ordinaryIncome(), 0);
  EXPECT_TRUE(without->incomeTypeAmounts().empty());
  EXPECT_TRUE(without->socialSecurityBenefitsByOwner().empty());
  EXPECT_EQ(without->socialSecurityBenefits(), 0);
  // The removed benefits must not come back through the derived breakdown: the adjustment starts
  // from the emptied map and yields a single entry.
  EXPECT_EQ(without->withSettlementAdjustments(300)->incomeTypeAmounts(),
            (UsaIncomeTypeAmounts{{T::customIncome, 300}}));
}

TEST(UsaIncomeBreakdownTest, FromTotalsKeepsItsOwnCopies) {
  UsaIncomeTotals totals{
      .earnedIncomeForMedicareByOwnerAndSource = {{"u2", {{"b", 2}, {"a", 1}}}, {"u1", {{"c", 3}}}},
      .incomeTypeAmounts = {{T::pension, 7}},
      .socialSecurityBenefitsByOwner = {{"u1", 9}},
  };
  // Passing the totals by name leaves them with the caller, who goes on to change them; the
  // breakdown must not see the nested change, the clear or the overwrite.
  const auto b = UsaIncomeBreakdown::fromTotals(totals);
  totals.earnedIncomeForMedicareByOwnerAndSource["u2"]["a"] = 100;
  totals.incomeTypeAmounts.clear();
  totals.socialSecurityBenefitsByOwner["u1"] = 0;

  EXPECT_EQ(b->earnedIncomeForMedicareByOwnerAndSource(),
            (UsaAmountsByOwnerAndSource{{"u2", {{"b", 2}, {"a", 1}}}, {"u1", {{"c", 3}}}}));
  // Keys keep the order of insertion, u2 before u1, which a sorted map would reverse.
  EXPECT_EQ(b->earnedIncomeForMedicareByOwnerAndSource().keys(), (std::vector<std::string>{"u2", "u1"}));
  EXPECT_EQ(b->incomeTypeAmounts(), (UsaIncomeTypeAmounts{{T::pension, 7}}));
  EXPECT_EQ(b->socialSecurityBenefitsByOwner(), (UsaAmountsById{{"u1", 9}}));
}

// Wages of one salary feed both taxes alike, which invites keeping a single map for both. These
// cases make the two sides differ beforehand, when sharing would mix the amounts.
TEST(UsaIncomeBreakdownTest, WagesAddedAfterWageMapsFilledByHandKeepTheTwoTaxesApart) {
  // Each case starts from one wage map filled by hand, then adds a salary of 50 for u1 from "job";
  // the Medicare maps must hold what was filled in them and the salary, nothing of the others.
  struct Case {
    const char* name;
    UsaIncomeTotals start;
    UsaAmountsById socialSecurityByOwner;
    UsaAmountsById medicareByOwner;
    UsaAmountsByOwnerAndSource medicareByOwnerAndSource;
  };
  // The Medicare map by owner and source that results when just the added salary is in it.
  const UsaAmountsByOwnerAndSource salaryOnly{{"u1", {{"job", 50}}}};
  // Filling one map does not fill its relatives: 100 placed by hand in the map by owner and source
  // leaves u0 out of the map by owner, which then holds u1's 50 alone.
  const Case cases[] = {
      {"nothing", {}, {{"u1", 50}}, {{"u1", 50}}, salaryOnly},
      {"social security by owner",
       {.earnedIncomeForSocialSecurityByOwner = {{"u0", 100}}},
       {{"u0", 100}, {"u1", 50}},
       {{"u1", 50}},
       salaryOnly},
      {"social security by owner and source",
       {.earnedIncomeForSocialSecurityByOwnerAndSource = {{"u0", {{"x", 100}}}}},
       {{"u1", 50}},
       {{"u1", 50}},
       salaryOnly},
      {"medicare by owner",
       {.earnedIncomeForMedicareByOwner = {{"u0", 7}}},
       {{"u1", 50}},
       {{"u0", 7}, {"u1", 50}},
       salaryOnly},
      {"medicare by owner and source",
       {.earnedIncomeForMedicareByOwnerAndSource = {{"u0", {{"x", 7}}}}},
       {{"u1", 50}},
       {{"u1", 50}},
       {{"u0", {{"x", 7}}}, {"u1", {{"job", 50}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UsaIncomeTotals totals = c.start;
    // The source id comes before the owner id, both plain strings, so exchanging them would
    // compile and credit the wage to an owner called "job".
    totals.addIncome(T::salary, 50, "job", "u1", std::nullopt);
    // The totals are moved from here, so the expected values come from the case and not from this
    // variable.
    const auto b = UsaIncomeBreakdown::fromTotals(std::move(totals));
    EXPECT_EQ(b->earnedIncomeForSocialSecurityByOwner(), c.socialSecurityByOwner);
    EXPECT_EQ(b->earnedIncomeForMedicareByOwner(), c.medicareByOwner);
    EXPECT_EQ(b->earnedIncomeForMedicareByOwnerAndSource(), c.medicareByOwnerAndSource);
  }
}

// Two owners' wages from two jobs, and one owner's benefits.
void addTwoEarners(UsaIncomeTotals& t) {
  t.addIncome(T::salary, 100, "job", "ana", std::nullopt);
  t.addIncome(T::salary, 30, "shop", "ana", std::nullopt);
  t.addIncome(T::hourlyWage, 40, "shop", "bo", std::nullopt);
  t.addIncome(T::socialSecurity, 20, "", "bo", std::nullopt);
}

// Reused storage must behave as if it were new. Each case folds one set of incomes, frees it,
// folds another and checks that no owner, source or amount of the first is left in the second.
TEST(UsaIncomeBreakdownTest, TotalsFoldedAfterABreakdownWasFreedReadOnlyTheirOwnIncomes) {
  // The maps of a freed breakdown lend their storage to the next totals folded on the thread.
  struct Case {
    const char* name;
    std::function<void(UsaIncomeTotals&)> earlier;
    std::function<void(UsaIncomeTotals&)> later;
    UsaAmountsById socialSecurityBySource;
    UsaAmountsById socialSecurityByOwner;
    UsaAmountsByOwnerAndSource socialSecurityByOwnerAndSource;
    UsaAmountsById medicareByOwner;
    UsaAmountsByOwnerAndSource medicareByOwnerAndSource;
    UsaAmountsById benefitsByOwner;
  };
  // Uses an owner and a source that the earlier fold lacks, so any leftover key makes the maps
  // unequal.
  const auto cyAtTheDesk = [](UsaIncomeTotals& t) {
    t.addIncome(T::salary, 7, "desk", "cy", std::nullopt);
    t.addIncome(T::socialSecurity, 3, "", "cy", std::nullopt);
  };
  const Case cases[] = {
      {"other owners and sources",
       addTwoEarners,
       cyAtTheDesk,
       {{"desk", 7}},
       {{"cy", 7}},
       {{"cy", {{"desk", 7}}}},
       {{"cy", 7}},
       {{"cy", {{"desk", 7}}}},
       {{"cy", 3}}},
      // The earlier Medicare maps stood for the Social Security ones; the later have their own.
      {"medicare maps of their own",
       addTwoEarners,
       [&](UsaIncomeTotals& t) {
         // Set before the wage is added, so Medicare by owner already differs from Social Security
         // by owner when the salary arrives; the result is dee 5 and cy 7 on one side and cy 7
         // alone on the other.
         t.earnedIncomeForMedicareByOwner["dee"] = 5;
         cyAtTheDesk(t);
       },
       {{"desk", 7}},
       {{"cy", 7}},
       {{"cy", {{"desk", 7}}}},
       {{"dee", 5}, {"cy", 7}},
       {{"cy", {{"desk", 7}}}},
       {{"cy", 3}}},
      {"no wages", addTwoEarners, [](UsaIncomeTotals& t) { t.addIncome(T::pension, 9, "", "ana", std::nullopt); }},
      {"the same owners again",
       addTwoEarners,
       [](UsaIncomeTotals& t) {
         // The same keys return in another order and with other amounts, so stale values would
         // show as sums, such as 41 for bo instead of 1, and a stale inner entry as ana still
         // having "shop".
         t.addIncome(T::hourlyWage, 1, "shop", "bo", std::nullopt);
         t.addIncome(T::salary, 2, "job", "ana", std::nullopt);
       },
       {{"shop", 1}, {"job", 2}},
       {{"bo", 1}, {"ana", 2}},
       {{"bo", {{"shop", 1}}}, {"ana", {{"job", 2}}}},
       {{"bo", 1}, {"ana", 2}},
       {{"bo", {{"shop", 1}}}, {"ana", {{"job", 2}}}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UsaIncomeTotals earlier;
    c.earlier(earlier);
    // The breakdown is released in the same statement, before the next totals are filled; kept
    // alive, it would still hold its maps and there would be no freed storage to reuse.
    UsaIncomeBreakdown::fromTotals(std::move(earlier)).reset();
    UsaIncomeTotals later;
    c.later(later);
    const auto b = UsaIncomeBreakdown::fromTotals(std::move(later));
    // All six maps are compared in every case; where a case names no expected map, as with "no
    // wages", the default empty one requires that nothing is left over.
    EXPECT_EQ(b->earnedIncomeForSocialSecurityBySource(), c.socialSecurityBySource);
    EXPECT_EQ(b->earnedIncomeForSocialSecurityByOwner(), c.socialSecurityByOwner);
    EXPECT_EQ(b->earnedIncomeForSocialSecurityByOwnerAndSource(), c.socialSecurityByOwnerAndSource);
    EXPECT_EQ(b->earnedIncomeForMedicareByOwner(), c.medicareByOwner);
    EXPECT_EQ(b->earnedIncomeForMedicareByOwnerAndSource(), c.medicareByOwnerAndSource);
    EXPECT_EQ(b->socialSecurityBenefitsByOwner(), c.benefitsByOwner);
  }
}

}  // namespace
}  // namespace kestrova::engine
