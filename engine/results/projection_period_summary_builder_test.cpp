/*
 * Checks how a period's entities, per-holding yields and kept figures add up to one summary:
 * totals by type and bucket, taxes by category, net worth by owner and federal facts. Tests fill
 * the fixture's lists and then call its `build` or `keep`, which pass them to the builder with a
 * fixed period and inflation figures; tests about sources shared by several yields call the
 * builder directly. Accounts are not modelled for flows: a table from entity id to bucket answers
 * the resolvers, and an id missing from it ends up as taxable. Many expectations compare doubles
 * exactly or read dumped JSON, because the order in which amounts are added and keys first appear
 * is part of what is checked.
 */
#include "engine/results/projection_period_summary_builder.h"

#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/state/basic_entity.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/investment_summary_account.h"
#include "engine/tax/federal_tax_computation_entity.h"

namespace kestrova::engine {
namespace {

using Bucket = WithdrawalAccountBucket;

const DateTime start = DateTime::utc(2026, 1, 1);
// Reads `start`, so it must stay below it: namespace-scope objects of one source file are
// initialised from top to bottom.
const Period period(start, TimeSpan::year());

// Takes the entity by value and moves it into shared storage under its own type `T`, so an Income
// or Expense keeps its own fields behind the base pointer instead of being cut down to an Entity.
template <typename T>
EntityPtr shared(T entity) {
  return std::make_shared<const T>(std::move(entity));
}

// An empty `owners` puts the balance under "shared" in the net worth by owner, and a single id
// puts it under that id.
SavingAccountPtr cashAccount(std::string id, double balance, std::vector<std::string> owners) {
  return std::make_shared<const SavingAccount>(std::move(id), "Cash", balance, std::move(owners));
}

// The allocation is all stock because the params need one; the net-worth test depends on
// `totalBalance` and `ownerIds`. Two owners make the balance count as "shared" rather than being
// split between them.
InvestmentAccountPtr investmentAccount(std::string id, double balance, std::vector<std::string> owners) {
  return std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .allocation = EntityAllocation({{EntityType::stock, 1.0}}),
      .id = std::move(id),
      .name = "Brokerage",
      .ownerIds = std::move(owners),
      .totalBalance = balance,
  });
}

// Names no owner, so its net worth lands under "shared". The loan's principal equals its current
// balance, meaning nothing is paid off yet, and the house adds value less loan: 300 - 200 = 100.
AssetPtr house(double value, double loanBalance) {
  return std::make_shared<const Asset>(AssetParams{
      .id = "house",
      .name = "House",
      .assetType = AssetType::house,
      .purchaseDate = start,
      .currentValue = value,
      .loan = AssetLoanTerms{.principal = loanBalance, .currentBalance = loanBalance, .startDate = start},
  });
}

// Takes the amount owed as a positive number; the summary subtracts it. No owner is named, so it
// counts under "shared".
DebtPtr card(double balance) {
  return std::make_shared<const Debt>(
      DebtParams{.id = "card", .name = "Card", .value = balance, .currentBalance = balance, .originationDate = start});
}

// A yield with its own source, as the tests write one.
struct YieldOfHolding {
  // The position in the derived entities that the yield comes ahead of: 0 is before the first
  // entity, and the list's size is after the last one.
  size_t before = 0;
  EntityType type = EntityType::interest;
  // Joined to the holding's id with an underscore to form the id of the entity the yield stands
  // for. It is a view, so the text must outlive the build; the tests use literals.
  std::string_view idEnding;
  double value = 0;
  EntityPtr holding;
};

// Builds a summary from entities alone; accounts are resolved by a table of entity ids.
struct ProjectionPeriodSummaryBuilderTest : ::testing::Test {
  std::vector<EntityPtr> derived;
  std::vector<EntityPtr> taxes;
  BucketAmounts withdrawals;
  // Keyed by the full id of the flow, not of its holding or account. A yield of "ira_bond_1"
  // ending in "bond_interest" is looked up as "ira_bond_1_bond_interest".
  std::unordered_map<std::string, Bucket> buckets;

  // Unlike the two figure lists below, these are not passed on as they are: `build` splits them
  // into figures and sources first.
  std::vector<YieldOfHolding> yields;
  std::vector<PeriodExpenseFigure> expenseFigures;
  std::vector<PeriodIncomeFigure> incomeFigures;

  // An id that isn't in the table gives nullopt, which is how a test says that a flow has no known
  // account; the summary then counts the flow as taxable.
  std::optional<Bucket> bucketOf(const std::string& id) const {
    const auto it = buckets.find(id);
    return it == buckets.end() ? std::nullopt : std::optional(it->second);
  }

  // By default the owner map is present but empty, which satisfies the builder without a snapshot.
  // A test of the snapshot path has to pass nullopt for the map, since a given map wins.
  ProjectionPeriodSummary build(
      std::optional<OrderedMap<std::string, double>> networth = OrderedMap<std::string, double>{},
      std::optional<FinancialSnapshot> snapshot = std::nullopt) const {
    const BucketResolver resolve = [this](const Entity& entity) { return bucketOf(entity.id); };
    // Rebuilds the id the yield's entity would have had, so that one table serves entities and
    // yields alike.
    const YieldBucketResolver resolveYield = [this](const PeriodYieldSource& source) {
      return bucketOf(source.holding->id + "_" + std::string(source.idEnding));
    };
    std::vector<PeriodHoldingYield> figures;
    std::vector<PeriodYieldSource> sources;
    // Gives every yield a source of its own, even when two share a holding and ending. Tests of
    // shared sources therefore bypass this method and call the builder themselves.
    for (const YieldOfHolding& yield : yields) {
      // Must be read before the push: the size at that moment is the index the new source is about
      // to take. It also serves as the source's holding key, which keeps the keys distinct.
      const auto source = static_cast<uint32_t>(sources.size());
      sources.push_back(PeriodYieldSource::of(yield.type, yield.idEnding, yield.holding, source));
      figures.push_back({.before = yield.before, .source = source, .value = yield.value});
    }
    // The 42 is the net-worth change and the 1.03 the relative inflation index; tests expect both
    // back unchanged in the summary.
    return ProjectionPeriodSummaryBuilder::build(networth, period, {FinancialAssumption::inflation(0.03)}, derived,
                                                 taxes, 42, 1.03, withdrawals, snapshot, resolve, figures, sources,
                                                 resolveYield, expenseFigures, incomeFigures);
  }

  // Keeps the summary as the next one of `kept`, with `taxFigures` and `federalComputation` among
  // the tax entities; no yield, and no owner's net worth.
  void keep(CompactPeriodSummaries& kept, std::span<const PeriodTaxFigure> taxFigures,
            const PeriodFederalComputation* federalComputation) const {
    const BucketResolver resolve = [this](const Entity& entity) { return bucketOf(entity.id); };
    // The owner span is empty but present, so the missing snapshot is no error. The yield bucket
    // resolver can be left empty because no yields are passed that would need it.
    ProjectionPeriodSummaryBuilder::keep(
        kept, std::span<const OwnerAmount>(), period, {FinancialAssumption::inflation(0.03)}, derived, taxes, 42, 1.03,
        withdrawals, std::nullopt, resolve, {}, {}, {}, expenseFigures, incomeFigures, taxFigures, federalComputation);
  }
};

// Covers the rules for owners: one owner keeps the amount, while none or several put it under
// "shared".
TEST_F(ProjectionPeriodSummaryBuilderTest, OwnerNetWorthFromTheSnapshotCountsDebtsNegatively) {
  const FinancialSnapshot snapshot{
      .date = period.end,
      .cashAccounts = {cashAccount("savings", 20, {}), cashAccount("u2_savings", 7, {"u2"})},
      .investmentAccounts = {investmentAccount("solo", 100, {"u1"}), investmentAccount("joint", 50, {"u1", "u2"})},
      .assets = {house(300, 200)},
      .debts = {card(5)},
  };
  const auto summary = build(std::nullopt, snapshot);
  // The key order shows that investment accounts are counted before cash: "solo" brings u1 and
  // "joint" brings shared, and only then does the cash account bring u2. Cash first would have put
  // shared and u2 ahead of u1.
  EXPECT_EQ(summary.networthByOwner.keys(), (std::vector<std::string>{"u1", "shared", "u2"}));
  EXPECT_DOUBLE_EQ(summary.networthByOwner.at("u1"), 100);
  EXPECT_DOUBLE_EQ(summary.networthByOwner.at("u2"), 7);
  // In order: the joint account, the savings without an owner, the house net of its loan (300 -
  // 200), and the card taken off, which makes 165. With u1's 100 and u2's 7 the total is 272.
  EXPECT_DOUBLE_EQ(summary.networthByOwner.at("shared"), 50 + 20 + 100 - 5);
  EXPECT_DOUBLE_EQ(summary.totalNetworth(), 272);

  // With no assets at all the total goes below zero; it isn't held at 0.
  const auto debtsOnly = build(std::nullopt, FinancialSnapshot{.date = period.end, .debts = {card(5)}});
  EXPECT_DOUBLE_EQ(debtsOnly.totalNetworth(), -5);
}

TEST_F(ProjectionPeriodSummaryBuilderTest, GivenOwnerMapWinsAndOneOfTheTwoIsRequired) {
  const FinancialSnapshot snapshot{.date = period.end, .debts = {card(5)}};
  // The snapshot's debt would add a "shared" entry of -5. That u1 is the sole key shows the
  // snapshot isn't merged into a given map.
  const auto summary = build(OrderedMap<std::string, double>{{"u1", 10.0}}, snapshot);
  EXPECT_EQ(summary.networthByOwner.keys(), std::vector<std::string>{"u1"});
  EXPECT_DOUBLE_EQ(summary.networthChange, 42);
  EXPECT_DOUBLE_EQ(summary.relativeInflationIndex, 1.03);
  EXPECT_DOUBLE_EQ(summary.metrics.relativeInflationIndex, 1.03);
  EXPECT_EQ(summary.metrics.inflationAnnualRate, 0.03);
  // Caught by hand rather than with EXPECT_THROW, so that the message can be compared as well as
  // the type.
  try {
    build(std::nullopt, std::nullopt);
    FAIL() << "expected ArgumentError";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "A projected snapshot or owner net-worth map is required");
  }
}

// The amounts are powers of two, so a wrong sum tells which flows went into it.
TEST_F(ProjectionPeriodSummaryBuilderTest, InvestmentFlowsGoToTheirBucketAndSource) {
  const auto cash = shared(BasicEntity::cash("ira_cash_0", "Cash", 100));
  const auto bond = shared(BasicEntity::bond("ira_bond_1", "Bond", 100, Frequency::monthly));
  const auto stock = shared(BasicEntity::stock("brokerage_stock_0", "Stock", 100, Frequency::monthly));
  // The parent given last to each flow is what decides between cash and bond interest; the bucket
  // comes separately, from the flow's own id.
  derived = {
      shared(BasicEntity::interest("ira_cash_0_interest", "Interest", 1, Frequency::monthly, cash)),
      shared(BasicEntity::interest("ira_bond_1_interest", "Interest", 2, Frequency::monthly, bond)),
      shared(BasicEntity::interest("brokerage_stock_0_interest", "Interest", 4, Frequency::monthly, stock)),
      shared(BasicEntity::capitalGain("ira_bond_1_capital_gain", "Gain", -8, Frequency::annual, bond)),
      shared(BasicEntity::capitalGain("ira_bond_1_capital_gain_from_sale_3", "Gain", 16, Frequency::annual, bond)),
      shared(BasicEntity::dividend("lost_dividend", "Dividend", 32)),  // no account: taxable
      stock,                                                           // a holding is no flow
  };
  // "lost_dividend" is left out on purpose, so its 32 has to turn up under taxable.
  buckets = {{"ira_cash_0_interest", Bucket::taxDeferred},
             {"ira_bond_1_interest", Bucket::taxDeferred},
             {"ira_bond_1_capital_gain", Bucket::taxDeferred},
             {"ira_bond_1_capital_gain_from_sale_3", Bucket::taxDeferred},
             {"brokerage_stock_0_interest", Bucket::taxable}};
  const auto summary = build();
  // Interest in taxDeferred is 1 + 2 from cash and bond, and the capital gain is -8 + 16 = 8. The
  // stock entity itself, worth 100, adds nothing.
  EXPECT_EQ(summary.toJson()["investmentGrowthByType"].dump(),
            R"({"interest":{"taxDeferred":3.0,"taxable":4.0},"capitalGain":{"taxDeferred":8.0},)"
            R"("dividend":{"taxable":32.0}})");
  // The stock's interest of 4 is in neither the cash nor the bond split, though it counts in the
  // growth by type. The two splits therefore need not add up to all interest.
  EXPECT_EQ(summary.cashInterestByBucket, (BucketAmounts{{Bucket::taxDeferred, 1.0}}));
  EXPECT_EQ(summary.bondInterestByBucket, (BucketAmounts{{Bucket::taxDeferred, 2.0}}));
  // The 16 from the sale is left out here and in the unrealized gains: a bond's price change
  // covers growth while it is held, and a sale's gain goes to the realized sum.
  EXPECT_EQ(summary.bondPriceChangeByBucket, (BucketAmounts{{Bucket::taxDeferred, -8.0}}));
  EXPECT_EQ(summary.unrealizedCapitalGainByBucket, (BucketAmounts{{Bucket::taxDeferred, -8.0}}));
  EXPECT_EQ(summary.realizedCapitalGainByBucket, (BucketAmounts{{Bucket::taxDeferred, 16.0}}));
}

// A yield counts where its entity would have stood: the buckets and growth types take the order in
// which their first amounts came.
TEST_F(ProjectionPeriodSummaryBuilderTest, YieldsCountInTheirPlacesAmongTheDerivedEntities) {
  const auto cash = shared(BasicEntity::cash("brokerage_cash_0", "Cash", 100));
  const auto bond = shared(BasicEntity::bond("ira_bond_1", "Bond", 100, Frequency::monthly));
  const auto stock = shared(BasicEntity::stock("brokerage_stock_0", "Stock", 100, Frequency::monthly));
  // With the yields below, the amounts come in the order 1, 0.5, 16, 0.25, 2, 4: two yields before
  // the first entity, one between the two entities and one after the last.
  derived = {
      shared(BasicEntity::capitalGain("ira_bond_1_capital_gain_from_sale_3", "Gain", 16, Frequency::annual, bond)),
      shared(BasicEntity::interest("ira_bond_1_bond_interest", "Interest", 2, Frequency::monthly, bond)),
  };
  // The last yield's `before` equals the number of derived entities, so it must still be counted
  // after the loop over them has ended.
  yields = {
      {.before = 0, .type = EntityType::interest, .idEnding = "interest", .value = 1, .holding = cash},
      {.before = 0, .type = EntityType::capitalGain, .idEnding = "capital_gain", .value = 0.5, .holding = stock},
      {.before = 1, .type = EntityType::capitalGain, .idEnding = "bond_price_change", .value = 0.25, .holding = bond},
      {.before = 2, .type = EntityType::interest, .idEnding = "bond_interest", .value = 4, .holding = bond},
  };
  buckets = {{"ira_bond_1_capital_gain_from_sale_3", Bucket::taxDeferred},
             {"ira_bond_1_bond_interest", Bucket::taxDeferred},
             {"ira_bond_1_bond_price_change", Bucket::taxDeferred},
             {"brokerage_cash_0_interest", Bucket::taxable},
             {"brokerage_stock_0_capital_gain", Bucket::taxable}};
  const auto summary = build();
  // Interest in taxDeferred is the entity's 2 plus the yield's 4, and the capital gain there is 16
  // + 0.25. Interest and taxable lead because the cash yield comes first; counting entities before
  // yields would put capitalGain and taxDeferred first.
  EXPECT_EQ(summary.toJson()["investmentGrowthByType"].dump(),
            R"({"interest":{"taxable":1.0,"taxDeferred":6.0},"capitalGain":{"taxable":0.5,"taxDeferred":16.25}})");
  EXPECT_EQ(summary.cashInterestByBucket, (BucketAmounts{{Bucket::taxable, 1.0}}));
  EXPECT_EQ(summary.bondInterestByBucket, (BucketAmounts{{Bucket::taxDeferred, 6.0}}));
  EXPECT_EQ(summary.bondPriceChangeByBucket, (BucketAmounts{{Bucket::taxDeferred, 0.25}}));
  // Compares the keys alone, for their order: the stock's growth of 0.5 comes before the bond's
  // 0.25, and the sale's 16 doesn't open an entry here.
  EXPECT_EQ(summary.unrealizedCapitalGainByBucket.keys(), (std::vector<Bucket>{Bucket::taxable, Bucket::taxDeferred}));
  EXPECT_EQ(summary.realizedCapitalGainByBucket, (BucketAmounts{{Bucket::taxDeferred, 16.0}}));
}

// A yield is a sale's gain when the id of the entity it stands for marks one, by its ending or by
// its holding's id; its source is the nearest cash, bond or stock holding from the holding up.
TEST_F(ProjectionPeriodSummaryBuilderTest, AYieldsIdAndHoldingSayWhatKindOfFlowItIs) {
  const auto bond = shared(BasicEntity::bond("ira_bond_1", "Bond", 100, Frequency::monthly));
  const auto stock = shared(BasicEntity::stock("brokerage_stock_0", "Stock", 100, Frequency::monthly));
  // An ordinary stock whose own id holds the sale marking, so a yield ending in plain
  // "capital_gain" still gets an id that marks a sale.
  const auto soldStock =
      shared(BasicEntity::stock("brokerage_stock_0_capital_gain_from_sale_2", "Stock", 100, Frequency::monthly));
  // A dividend is no cash, bond or stock holding, so the search for the source has to step past it
  // to its parent, the bond.
  const auto bondPayout = shared(BasicEntity::dividend("ira_bond_1_payout", "Payout", 3, Frequency::monthly, bond));
  // `idEnding` and `holding` together give the id that is judged; the three bucket maps are the
  // full expected contents, so an empty one means that nothing may be counted there.
  struct Case {
    const char* name;
    EntityType type;
    std::string_view idEnding;
    EntityPtr holding;
    double value;
    BucketAmounts realized;
    BucketAmounts unrealized;
    BucketAmounts bondInterest;
  };
  // No buckets are registered in this test, so the expected amounts are all under taxable. The
  // loss of -7 shows that the id decides whether a gain is realized, not the sign of the amount.
  const Case cases[] = {
      {"a sale's short-term gain",
       EntityType::capitalGain,
       "capital_gain_from_sale_short_term",
       stock,
       7,
       {{Bucket::taxable, 7.0}},
       {},
       {}},
      {"a sale's long-term loss",
       EntityType::capitalGain,
       "capital_gain_from_sale_long_term",
       stock,
       -7,
       {{Bucket::taxable, -7.0}},
       {},
       {}},
      {"growth", EntityType::capitalGain, "capital_gain", stock, 7, {}, {{Bucket::taxable, 7.0}}, {}},
      {"growth of a holding whose id marks a sale",
       EntityType::capitalGain,
       "capital_gain",
       soldStock,
       7,
       {{Bucket::taxable, 7.0}},
       {},
       {}},
      {"interest of a bond's payout",
       EntityType::interest,
       "interest",
       bondPayout,
       7,
       {},
       {},
       {{Bucket::taxable, 7.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the whole list, so no yield of an earlier case carries over into this one.
    yields = {{.before = 0, .type = c.type, .idEnding = c.idEnding, .value = c.value, .holding = c.holding}};
    const auto summary = build();
    EXPECT_EQ(summary.realizedCapitalGainByBucket, c.realized);
    EXPECT_EQ(summary.unrealizedCapitalGainByBucket, c.unrealized);
    EXPECT_EQ(summary.bondInterestByBucket, c.bondInterest);
    EXPECT_TRUE(summary.cashInterestByBucket.empty());
  }
}

// Yields of one source share its type, kind and bucket, which is asked for once a build however
// many yields read it; each yield reads its own source, in whatever order the sources come.
TEST_F(ProjectionPeriodSummaryBuilderTest, EachYieldReadsItsOwnSourceWhoseBucketIsAskedForOnce) {
  const auto bond = shared(BasicEntity::bond("ira_bond_1", "Bond", 100, Frequency::monthly));
  const auto stock = shared(BasicEntity::stock("brokerage_stock_0", "Stock", 100, Frequency::monthly));
  // The holding keys run against the positions, 1 at index 0 and 0 at index 1, so mixing up the
  // two numberings would change the result.
  const std::vector<PeriodYieldSource> sources = {
      PeriodYieldSource::of(EntityType::interest, "bond_interest", bond, 1),
      PeriodYieldSource::of(EntityType::capitalGain, "capital_gain_from_sale_long_term", stock, 0),
  };
  // The sources alternate, starting with the second: the stock's gain is 8 + 16 = 24 and the
  // bond's interest is 1 + 2 = 3.
  const std::vector<PeriodHoldingYield> figures = {
      {.before = 0, .source = 1, .value = 8},
      {.before = 0, .source = 0, .value = 1},
      {.before = 0, .source = 1, .value = 16},
      {.before = 0, .source = 0, .value = 2},
  };
  // Records the holding key of each source asked about, in order, so that both repeated questions
  // and their sequence show up.
  std::vector<uint32_t> asked;
  const YieldBucketResolver resolveYield = [&](const PeriodYieldSource& source) {
    asked.push_back(source.holdingKey);
    return source.holdingKey == 1 ? std::optional(Bucket::taxDeferred) : std::optional(Bucket::taxFree);
  };
  // Calls the builder directly because the fixture's `build` would give the four yields four
  // sources. The entity resolver can answer nullopt, as there are no derived entities.
  const auto summary = ProjectionPeriodSummaryBuilder::build(
      OrderedMap<std::string, double>{}, period, {FinancialAssumption::inflation(0.03)}, derived, taxes, 0, 1,
      withdrawals, std::nullopt, [](const Entity&) { return std::nullopt; }, figures, sources, resolveYield);
  // Two questions for four yields, in the order of first use: the first yield reads source 1,
  // whose holding key is 0. Asking in the order of `sources` would give 1 and then 0.
  EXPECT_EQ(asked, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(summary.realizedCapitalGainByBucket, (BucketAmounts{{Bucket::taxFree, 24.0}}));
  EXPECT_EQ(summary.bondInterestByBucket, (BucketAmounts{{Bucket::taxDeferred, 3.0}}));
  // Capital gain leads since the first yield is the stock's, although the bond's source is listed
  // first.
  EXPECT_EQ(summary.toJson()["investmentGrowthByType"].dump(),
            R"({"capitalGain":{"taxFree":24.0},"interest":{"taxDeferred":3.0}})");
}

// Two cash holdings of one bucket: their interest adds up yield by yield, (1 + 1e16) + 2 = 1e16 + 2,
// since 1e16 + 1 rounds back to 1e16; holding by holding, (1 + 2) + 1e16 rounds to 1e16 + 4, and
// without the holding's later yield the sum would stay 1e16.
TEST_F(ProjectionPeriodSummaryBuilderTest, YieldsOfSourcesSharingABucketAddUpInTheOrderTheyCame) {
  const auto savings = shared(BasicEntity::cash("brokerage_cash_0", "Cash", 100));
  const auto checking = shared(BasicEntity::cash("brokerage_cash_1", "Cash", 100));
  const std::vector<PeriodYieldSource> sources = {
      PeriodYieldSource::of(EntityType::interest, "interest", savings, 0),
      PeriodYieldSource::of(EntityType::interest, "interest", checking, 1),
  };
  // The first source comes back after the second has added to the same bucket, so a running total
  // kept per source and merged later would give a different sum.
  const std::vector<PeriodHoldingYield> figures = {
      {.source = 0, .value = 1},
      {.source = 1, .value = 1e16},
      {.source = 0, .value = 2},
  };
  const YieldBucketResolver taxable = [](const PeriodYieldSource&) { return std::optional(Bucket::taxable); };
  // Exactly representable: doubles of this size are 2 apart, which is also why adding 1 is lost to
  // rounding.
  constexpr double inOrder = 1e16 + 2;
  // Guards the test itself: if both orders rounded to the same number, the checks below would pass
  // whatever the order of adding.
  ASSERT_NE((1.0 + 2.0) + 1e16, inOrder);
  const auto summary = ProjectionPeriodSummaryBuilder::build(
      OrderedMap<std::string, double>{}, period, {FinancialAssumption::inflation(0.03)}, derived, taxes, 0, 1,
      withdrawals, std::nullopt, [](const Entity&) { return std::nullopt; }, figures, sources, taxable);
  // Exact equality is needed here, since a comparison with a tolerance would accept 1e16 and 1e16
  // + 4 too.
  EXPECT_EQ(summary.cashInterestByBucket, (BucketAmounts{{Bucket::taxable, inOrder}}));
  // The growth by type is a sum of its own beside the cash interest, so it must follow the same
  // order of adding.
  EXPECT_EQ(summary.investmentGrowthByType,
            (OrderedMap<EntityType, BucketAmounts>{{EntityType::interest, BucketAmounts{{Bucket::taxable, inOrder}}}}));
}

// A later yield of a source goes into every sum its first one went into: a bond's growth into three
// (its growth, its unrealized gain and its price change), a stock's dividend into one, and a
// source of a type that is no investment flow into none. Each sum gets 5 + 0.25.
TEST_F(ProjectionPeriodSummaryBuilderTest, LaterYieldsOfASourceGoIntoEverySumItsFirstWentInto) {
  const auto bond = shared(BasicEntity::bond("ira_bond_1", "Bond", 100, Frequency::monthly));
  const auto stock = shared(BasicEntity::stock("brokerage_stock_0", "Stock", 100, Frequency::monthly));
  // The source without a flow stands between the other two, so skipping it must not shift or drop
  // what the later source adds.
  const std::vector<PeriodYieldSource> sources = {
      PeriodYieldSource::of(EntityType::capitalGain, "capital_gain", bond, 1),
      PeriodYieldSource::of(EntityType::stock, "value", stock, 0),
      PeriodYieldSource::of(EntityType::dividend, "dividend", stock, 0),
  };
  std::vector<PeriodHoldingYield> figures;
  // Gives all sources their 5 before any gets its 0.25, so each second yield arrives after other
  // sources have been dealt with.
  for (const double value : {5.0, 0.25}) {
    for (uint32_t source = 0; source < sources.size(); ++source) figures.push_back({.source = source, .value = value});
  }
  const YieldBucketResolver taxable = [](const PeriodYieldSource&) { return std::optional(Bucket::taxable); };
  const auto summary = ProjectionPeriodSummaryBuilder::build(
      OrderedMap<std::string, double>{}, period, {FinancialAssumption::inflation(0.03)}, derived, taxes, 0, 1,
      withdrawals, std::nullopt, [](const Entity&) { return std::nullopt; }, figures, sources, taxable);
  // Both 5 and 0.25 are exact in binary, so 5.25 can be compared without rounding concerns. A
  // result of 5 would mean that a later yield was dropped from that sum.
  const BucketAmounts fiveAndAQuarter{{Bucket::taxable, 5.25}};
  EXPECT_EQ(summary.unrealizedCapitalGainByBucket, fiveAndAQuarter);
  EXPECT_EQ(summary.bondPriceChangeByBucket, fiveAndAQuarter);
  // The bond's gain has no sale marking in its id, so the realized sum must stay without any
  // entry, not merely at zero.
  EXPECT_TRUE(summary.realizedCapitalGainByBucket.empty());
  EXPECT_EQ(summary.toJson()["investmentGrowthByType"].dump(),
            R"({"capitalGain":{"taxable":5.25},"dividend":{"taxable":5.25}})");
}

TEST_F(ProjectionPeriodSummaryBuilderTest, SourcesAreSoughtSixAncestorsUp) {
  // Interest whose cash holding lies `depth` levels up a chain of other flows.
  const auto interestAtDepth = [](int depth) {
    EntityPtr parent = shared(BasicEntity::cash("acct_cash", "Cash", 100));
    // Adds `depth` - 1 dividends above the cash. For depth 6 the levels 6 to 2 make five of them,
    // so the cash is the sixth ancestor of the interest.
    for (int level = depth; level > 1; --level) {
      parent = shared(BasicEntity::dividend("flow_" + std::to_string(level), "Flow", 0, Frequency::monthly, parent));
    }
    return shared(BasicEntity::interest("interest", "Interest", 5, Frequency::monthly, parent));
  };
  derived = {interestAtDepth(6)};
  EXPECT_EQ(build().cashInterestByBucket, (BucketAmounts{{Bucket::taxable, 5.0}}));
  // One level further the cash is out of reach. The interest is then neither cash nor bond
  // interest but still counts in the growth by type, so the limit costs the split and not the
  // amount.
  derived = {interestAtDepth(7)};
  const auto summary = build();
  EXPECT_TRUE(summary.cashInterestByBucket.empty());
  EXPECT_TRUE(summary.bondInterestByBucket.empty());
  EXPECT_EQ(summary.investmentGrowthByType.at(EntityType::interest), (BucketAmounts{{Bucket::taxable, 5.0}}));
}

TEST_F(ProjectionPeriodSummaryBuilderTest, IncomesExpensesAndWithdrawals) {
  // The salary leaves its type unset and is expected under salary. The two custom incomes are told
  // apart by their `sourceName`.
  derived = {
      shared(Income(IncomeParams{.flow = {.id = "salary", .value = 1000}})),
      shared(Income(IncomeParams{.flow = {.id = "rmd", .value = 200},
                                 .type = IncomeType::customIncome,
                                 .sourceName = "requiredMinimumDistribution"})),
      shared(Income(IncomeParams{
          .flow = {.id = "roth", .value = 300}, .type = IncomeType::customIncome, .sourceName = "rothConversion"})),
      shared(Expense(ExpenseParams{.flow = {.id = "rent", .value = 400}, .type = ExpenseType::rent})),
      shared(Expense(ExpenseParams{.flow = {.id = "rent2", .value = 100}, .type = ExpenseType::rent})),
  };
  withdrawals = {{Bucket::taxable, 100.0}, {Bucket::cash, 7.0}};
  const auto summary = build();
  // The two custom incomes are summed, 200 + 300 = 500, and also reported on their own below.
  // Those separate figures are parts of this total, so adding them to it would count them twice.
  EXPECT_EQ(summary.incomeByType,
            (OrderedMap<IncomeType, double>{{IncomeType::salary, 1000.0}, {IncomeType::customIncome, 500.0}}));
  EXPECT_DOUBLE_EQ(summary.rmdIncome, 200);
  EXPECT_DOUBLE_EQ(summary.rothConversionIncome, 300);
  EXPECT_EQ(summary.expensesByType, (OrderedMap<ExpenseType, double>{{ExpenseType::rent, 500.0}}));
  EXPECT_EQ(summary.withdrawalsByType, (BucketAmounts{{Bucket::taxable, 100.0}, {Bucket::cash, 7.0}}));
}

// Each type's amounts add up in the order they came, and the types keep the order they first came
// in: 0.1 + 0.2 + 0.3 is 0.6000000000000001, while 0.3 + 0.2 + 0.1 and 0.1 + (0.2 + 0.3) are 0.6.
TEST_F(ProjectionPeriodSummaryBuilderTest, AmountsOfATypeAddUpInTheOrderTheyCame) {
  // The id is the same for every expense, and likewise for every income below, so grouping can't
  // rest on ids, only on types.
  const auto expense = [](ExpenseType type, double value) {
    return shared(Expense(ExpenseParams{.flow = {.id = "expense", .value = value}, .type = type}));
  };
  const auto income = [](IncomeType type, double value) {
    return shared(Income(IncomeParams{.flow = {.id = "income", .value = value}, .type = type}));
  };
  // Expenses and incomes are interleaved, and another type stands between the amounts of rent and
  // of pension, so a type has to be found again rather than just continued from the previous
  // entity.
  derived = {
      expense(ExpenseType::rent, 0.1), income(IncomeType::pension, 0.1), expense(ExpenseType::healthCare, 5),
      income(IncomeType::salary, 7),   expense(ExpenseType::rent, 0.2),  income(IncomeType::pension, 0.2),
      expense(ExpenseType::rent, 0.3), income(IncomeType::pension, 0.3),
  };
  const auto summary = build();
  const double inOrder = (0.1 + 0.2) + 0.3;
  // Makes sure the order matters on this platform's doubles; otherwise the exact comparisons below
  // would prove nothing.
  ASSERT_NE(inOrder, 0.6);
  EXPECT_EQ(summary.expensesByType,
            (OrderedMap<ExpenseType, double>{{ExpenseType::rent, inOrder}, {ExpenseType::healthCare, 5.0}}));
  EXPECT_EQ(summary.incomeByType,
            (OrderedMap<IncomeType, double>{{IncomeType::pension, inOrder}, {IncomeType::salary, 7.0}}));
}

// Kept figures count where their entities would have stood: 0.1 before 0.2 before 0.3.
TEST_F(ProjectionPeriodSummaryBuilderTest, PaidFiguresCountInTheirPlacesAmongTheDerivedEntities) {
  // The figures put 0.1 ahead of both pensions. For rent, the entity's 0.2 stands at index 2,
  // between a figure placed before it and one placed after it.
  derived = {
      shared(Income(IncomeParams{.flow = {.id = "pension", .value = 0.2}, .type = IncomeType::pension})),
      shared(Income(IncomeParams{.flow = {.id = "pension", .value = 0.3}, .type = IncomeType::pension})),
      shared(Expense(ExpenseParams{.flow = {.id = "rent", .value = 0.2}, .type = ExpenseType::rent})),
  };
  // Two flags on the figure do the work that `sourceName` does on an entity. A `before` of 3 is
  // the list's size, so these two come after the last entity.
  incomeFigures = {{.before = 0, .type = IncomeType::pension, .value = 0.1},
                   {.before = 3, .type = IncomeType::customIncome, .value = 50, .requiredMinimumDistribution = true},
                   {.before = 3, .type = IncomeType::customIncome, .value = 20, .rothConversion = true}};
  expenseFigures = {{.before = 2, .type = ExpenseType::rent, .value = 0.1},
                    {.before = 3, .type = ExpenseType::rent, .value = 0.3}};
  const auto summary = build();
  const double inOrder = (0.1 + 0.2) + 0.3;
  // Custom income is 50 + 20 = 70, and the same amounts are expected again in the two separate
  // figures below, as with entities.
  EXPECT_EQ(summary.incomeByType,
            (OrderedMap<IncomeType, double>{{IncomeType::pension, inOrder}, {IncomeType::customIncome, 70.0}}));
  EXPECT_EQ(summary.expensesByType, (OrderedMap<ExpenseType, double>{{ExpenseType::rent, inOrder}}));
  EXPECT_EQ(summary.rmdIncome, 50);
  EXPECT_EQ(summary.rothConversionIncome, 20);
}

TEST_F(ProjectionPeriodSummaryBuilderTest, TaxesByCategoryAndFederalFacts) {
  // Fields that aren't set here must stay absent in the summary; the long-term gains rate is
  // checked for that below.
  FederalTaxComputationFields fields;
  fields.federalAgi = 90000;
  fields.federalCapitalGainOrLoss = -3000;
  fields.marginalOrdinaryRate = 0.22;
  fields.taxableSocialSecurity = 8500;
  fields.socialSecurityAttributableTax = 1870;
  fields.irmaaSurcharge = 840;
  fields.irmaaStatus = IrmaaAssessmentStatus::charged;
  // The computation entities stand among the tax amounts but add no tax themselves. The second has
  // no fields set, so letting it overwrite the first would wipe out the facts checked below.
  taxes = {
      shared(Expense(ExpenseParams{.flow = {.id = "usa_state_ca_income_tax_2026", .value = 500}})),
      shared(FederalTaxComputationEntity(TaxFilingStatus::single, 2026, start, fields)),
      shared(Expense(ExpenseParams{.flow = {.id = "usa_state_ca_income_tax_2026_adjustment", .value = 20}})),
      shared(Expense(ExpenseParams{.flow = {.id = "usa_federal_withholding_2026", .value = -300}})),
      shared(FederalTaxComputationEntity(TaxFilingStatus::single, 2026, start, {})),  // only the first counts
  };
  const auto summary = build();
  // The id with "_adjustment" falls under the same state key, 500 + 20 = 520. The withholding id
  // names "federal" too but counts as withholding, so no federal entry appears.
  EXPECT_EQ(summary.toJson()["taxesByType"].dump(), R"({"stateCa":520.0,"withholding":-300.0})");
  // Withholding is negative and lowers the net amount: 500 + 20 - 300 = 220.
  EXPECT_DOUBLE_EQ(summary.netTaxAmount, 220);
  EXPECT_EQ(summary.federalAgi, 90000);
  EXPECT_EQ(summary.federalCapitalGainOrLossReported, -3000);
  EXPECT_EQ(summary.federalMarginalOrdinary, 0.22);
  EXPECT_FALSE(summary.federalMarginalLongTermCapitalGains);
  EXPECT_EQ(summary.taxableSocialSecurity, 8500);
  EXPECT_EQ(summary.socialSecurityTax, 1870);
  EXPECT_DOUBLE_EQ(summary.irmaaCharge, 840);
  EXPECT_EQ(summary.irmaaAssessmentStatus, IrmaaAssessmentStatus::charged);
}

// Kept tax figures count where their entities would have stood, under the keys of their places in
// the run's table: the state's 0.1 before its 0.2 before its 0.3, the federal tax after the first
// entity. Of two federal computations, the one placed first gives the facts.
TEST_F(ProjectionPeriodSummaryBuilderTest, TaxFiguresCountInTheirPlacesAmongTheTaxEntities) {
  FederalTaxComputationFields entityFields;
  entityFields.federalAgi = 2000;
  // The computation entity takes index 1 even though it adds no amount, so it counts when a
  // figure's `before` is worked out.
  taxes = {
      shared(Expense(ExpenseParams{.flow = {.id = "usa_state_ca_income_tax_single_2026", .value = 0.2}})),
      shared(FederalTaxComputationEntity(TaxFilingStatus::single, 2026, start, entityFields)),
      shared(Expense(ExpenseParams{.flow = {.id = "tax_withholding_credit_2026", .value = -5}})),
  };
  struct Case {
    const char* name;
    size_t federalBefore;
    double federalAgi;
  };
  // The computation entity is at index 1: a `before` of 1 puts the figure's computation ahead of
  // it and gives 1000, and a `before` of 2 puts it behind and gives 2000.
  for (const Case& c : {Case{"figure placed before the entity", 1, 1000}, Case{"entity first", 2, 2000}}) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the summary read back is the one at position 0.
    CompactPeriodSummaries kept;
    // Positions belong to this `kept` and its table, so they have to be taken from the same object
    // the summary is then kept in.
    const uint16_t state = kept.taxKeyPosition({ProjectionTaxCategory::stateIncome, "CA"});
    const uint16_t federal = kept.taxKeyPosition({ProjectionTaxCategory::federalIncome});
    // Amounts are counted as 0.1, 0.2, 7, -5, 0.3: the state's key is opened first and is added to
    // again after two other categories.
    const std::vector<PeriodTaxFigure> figures = {{.before = 0, .keyPosition = state, .value = 0.1},
                                                  {.before = 1, .keyPosition = federal, .value = 7},
                                                  {.before = 3, .keyPosition = state, .value = 0.3}};
    FederalTaxComputationFields figureFields;
    figureFields.federalAgi = 1000;
    // Passed to `keep` by address, so it must live until that call returns; the fields are held by
    // a shared pointer.
    const PeriodFederalComputation computation{
        .before = c.federalBefore, .fields = std::make_shared<const FederalTaxComputationFields>(figureFields)};
    keep(kept, figures, &computation);
    const ProjectionPeriodSummary summary = kept.at(0);

    const double stateInOrder = (0.1 + 0.2) + 0.3;
    ASSERT_NE(stateInOrder, 0.6);
    EXPECT_EQ(summary.taxesByType,
              (OrderedMap<ProjectionTaxKey, double>{{{ProjectionTaxCategory::stateIncome, "CA"}, stateInOrder},
                                                    {{ProjectionTaxCategory::federalIncome}, 7.0},
                                                    {{ProjectionTaxCategory::withholding}, -5.0}}));
    // The net amount is summed entry by entry in the order of counting, not from the category
    // totals above; the exact comparison keeps it to that order.
    EXPECT_EQ(summary.netTaxAmount, (((0.1 + 0.2) + 7) - 5) + 0.3);
    EXPECT_EQ(summary.federalAgi, c.federalAgi);
  }
}

TEST_F(ProjectionPeriodSummaryBuilderTest, WithoutAFederalComputationThereAreNoFederalFacts) {
  // The id contains "federal" but doesn't start with "usa", so it gets no federal category: it
  // keeps its raw id as the key.
  taxes = {shared(Expense(ExpenseParams{.flow = {.id = "can_federal_income_tax_2026", .value = 50}}))};
  const auto summary = build();
  EXPECT_FALSE(summary.federalAgi);
  EXPECT_FALSE(summary.federalMarginalOrdinary);
  EXPECT_FALSE(summary.socialSecurityTax);
  // The charge and status aren't optional like the facts above; without a computation they are
  // expected to be 0 and `notEligible`.
  EXPECT_DOUBLE_EQ(summary.irmaaCharge, 0);
  EXPECT_EQ(summary.irmaaAssessmentStatus, IrmaaAssessmentStatus::notEligible);
  EXPECT_EQ(summary.toJson()["taxesByType"].dump(), R"({"can_federal_income_tax_2026":50.0})");
}

}  // namespace
}  // namespace kestrova::engine
