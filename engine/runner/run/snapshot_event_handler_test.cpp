/*
 * Checks how closing a period turns a run's entries into net worth by owner, a projected household
 * and a recorded projection. The fixture holds a start snapshot, the account and owner tables, and
 * entries whose values have moved since the start; a test alters these before it closes. close()
 * builds a new handler and new run entries from the fixture's maps, while the tests over several
 * years keep one handler and one set of entries. Results come back by two ways: the returned
 * result carries the end value and projected snapshot, and the fixture's snapshots and summaries
 * are filled through pointers in the inputs.
 */
#include "engine/runner/run/snapshot_event_handler.h"

#include <functional>
#include <memory>
#include <unordered_map>

#include <gtest/gtest.h>

#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::engine {
namespace {

using Bucket = WithdrawalAccountBucket;
using Amounts = OrderedMap<std::string, double>;

const DateTime today = DateTime::utc(2026, 3, 1);

// Takes the entity by value and moves it into a const object, as the run's entries are handed
// around by pointer. Tests that compare such pointers therefore check for the same object, not for
// equal fields.
template <typename T>
EntityPtr shared(T entity) {
  return std::make_shared<const T>(std::move(entity));
}

EntityPtr cash(std::string id, double value) {
  return shared(BasicEntity::cash(std::move(id), "Cash", value));
}

// The account is returned non-const so that a test can still change it before it joins the start
// snapshot, as the test of an account without holdings does when it clears the entities.
std::shared_ptr<InvestmentSummaryAccount> summaryAccount(std::string id, InvestmentAccountType type,
                                                         OrderedMap<EntityType, double> allocation, double balance,
                                                         std::vector<std::string> owners) {
  return std::make_shared<InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .type = type,
      .allocation = EntityAllocation(std::move(allocation)),
      .id = std::move(id),
      .name = "Account",
      .ownerIds = std::move(owners),
      .totalBalance = balance,
  });
}

// The loan stays at 100,000 whatever the value, so the equity is the value less 100,000: 200,000
// at the start value of 300,000 and 220,000 at the run's 320,000.
Asset house(double currentValue) {
  return Asset(AssetParams{
      .id = "house",
      .name = "House",
      .assetType = AssetType::house,
      .purchaseDate = today,
      .currentValue = currentValue,
      .loan = AssetLoanTerms{.principal = 100000, .currentBalance = 100000, .startDate = today},
  });
}

// The value and the current balance are set to the same amount, so a test reads one figure
// whichever of the two the handler uses.
Debt card(double balance) {
  return Debt(
      DebtParams{.id = "card", .name = "Card", .value = balance, .currentBalance = balance, .originationDate = today});
}

// Fits the joint account and the IRA, which are built as summary accounts. The health savings
// account is a SavingAccount and is read through the common interface instead. The reference
// points into the account, so the snapshot that holds it must outlive the reference.
const InvestmentSummaryAccount& summaryOf(const InvestmentAccountPtr& account) {
  return cast<InvestmentSummaryAccount>(*account);
}

// A household with a single-owner checking account, a joint brokerage account, an IRA, a
// health savings account kept as cash, a financed house and a card; the run has moved every
// value since the start.
struct SnapshotEventHandlerTest : ::testing::Test {
  // The amounts differ from those in entities below, so a result that kept a start value shows at
  // once: checking has 1,000 here and 1,200 in the run, the card 2,000 here and 1,500 there.
  FinancialSnapshot start{
      .date = today,
      .cashAccounts = {std::make_shared<const SavingAccount>("checking", "Checking", 1000,
                                                             std::vector<std::string>{"u1"})},
      .investmentAccounts = {summaryAccount("joint", InvestmentAccountType::taxableInvestment,
                                            {{EntityType::stock, 1.0}}, 10000, {"u1", "u2"}),
                             summaryAccount("ira", InvestmentAccountType::traditionalIRA,
                                            {{EntityType::stock, 0.6}, {EntityType::bond, 0.4}}, 5000, {"u2"}),
                             std::make_shared<const SavingAccount>(SavingAccount::withType(
                                 InvestmentAccountType::healthSavingsAccount, "hsa", "HSA", {"u2"}, 300))},
      .assets = {std::make_shared<const Asset>(house(300000))},
      .debts = {std::make_shared<const Debt>(card(2000))},
  };
  // The handler is given these owners through lookupOwners, apart from the ownerIds stored on the
  // start accounts. Changing an entry here is how a test passes an account to someone else during
  // a run.
  std::unordered_map<std::string, std::vector<std::string>> owners{
      {"checking", {"u1"}}, {"joint", {"u1", "u2"}}, {"ira", {"u2"}}, {"hsa", {"u2"}}};
  // Some ids are registered ahead of their entries: the two payouts enter the run in particular
  // tests, and the Roth account has a type and a holding id but no start account. The income pool,
  // the house and the card are left out, so they belong to no account.
  EntityAccountResolver resolver{{{"checking_cash", "checking"},
                                  {"joint_stock_0", "joint"},
                                  {"ira_stock_0", "ira"},
                                  {"ira_bond_1", "ira"},
                                  {"hsa_cash", "hsa"},
                                  {"joint_payout", "joint"},
                                  {"joint_payout_tiny", "joint"},
                                  {"roth_stock_0", "roth"}},
                                 {{"checking", InvestmentAccountType::cash},
                                  {"joint", InvestmentAccountType::taxableInvestment},
                                  {"ira", InvestmentAccountType::traditionalIRA},
                                  {"hsa", InvestmentAccountType::healthSavingsAccount},
                                  {"roth", InvestmentAccountType::rothIRA}}};

  // The house stands first, which the test of the recorded snapshot relies on when it looks at the
  // front of the ending entities. Tests change this map, and close() enters it into the run in
  // this order.
  OrderedMap<std::string, EntityPtr> entities{
      {"house", shared(house(320000))},  // equity 220,000
      {"card", shared(card(1500))},
      {"joint_stock_0", shared(BasicEntity::stock("joint_stock_0", "Stock", 12000, Frequency::quarterly))},
      {"ira_stock_0", shared(BasicEntity::stock("ira_stock_0", "Stock", 3300, Frequency::quarterly))},
      {"ira_bond_1", shared(BasicEntity::bond("ira_bond_1", "Bond", 2000, Frequency::quarterly))},
      {"hsa_cash", cash("hsa_cash", 350)},
      {"checking_cash", cash("checking_cash", 1200)},
      {"income_pool", shared(BasicEntity::cash("income_pool", "Income Pool", 500))},
  };
  std::vector<EntityPtr> derived;
  std::vector<EntityPtr> taxes;
  // Cost basis by entity id, entered after the entities. Left empty, it gives the run no basis of
  // its own, and the accounts keep theirs.
  Amounts costBasis;
  BucketAmounts withdrawals;
  std::vector<PlanProjectionSnapshot> snapshots;
  // Summaries pile up over the calls of close() within one test, so the second call's summary is
  // at index 1 unless the test empties the list in between.
  CompactPeriodSummaries summaries;

  // Which outputs a close is asked for. With all three off, the handler is asked for nothing
  // beyond its returned end value and next period start.
  struct Outputs {
    bool snapshots = false;
    bool summaries = false;
    bool financialSnapshot = false;
  };

  // The lookup hands back a reference, so the return type is spelled out and the empty list for an
  // unknown account is static: a local one would be gone before the caller read it.
  const SnapshotEventHandler::OwnerLookup lookupOwners =
      [this](const std::string& accountId) -> const std::vector<std::string>& {
    static const std::vector<std::string> none;
    const auto it = owners.find(accountId);
    return it == owners.end() ? none : it->second;
  };

  // The event falls just before the year ends, at 23:59:59.998 on December 31 of the period's
  // start year. The inputs hold pointers to the entries and to the fixture's lists, so both must
  // live until the handler returns.
  PeriodCloseInputs inputsFor(const RunEntities& runEntities, Outputs outputs, DateTime periodStart) {
    return PeriodCloseInputs{
        .eventTime = DateTime::utc(periodStart.year(), 12, 31, 23, 59, 59, 998),
        .entities = &runEntities,
        .derivedEntities = &derived,
        .taxEntities = &taxes,
        .periodStart = periodStart,
        .periodStartValue = 230000,
        .inflationIndex = 1.03,
        .assumptions = {FinancialAssumption::inflation(0.03)},
        .keepSnapshots = outputs.snapshots,
        .keepSummaries = outputs.summaries,
        .withdrawalsByBucket = &withdrawals,
        .captureFinancialSnapshot = outputs.financialSnapshot,
        .snapshots = &snapshots,
        .summaries = &summaries,
    };
  }

  // The handler and the entries last for this one call, so nothing carries over between closes but
  // the fixture's own lists. A test that needs state kept from year to year must build its own
  // handler and call inputsFor instead.
  PeriodCloseResult close(Outputs outputs, DateTime periodStart = DateTime::utc(2027, 1, 1)) {
    const SnapshotEventHandler handler(start, resolver, lookupOwners);
    RunEntities runEntities;
    for (const auto& [id, entity] : entities) enterById(runEntities, id, entity);
    // The basis is set by entity id, so the entities are entered first and then their bases.
    for (const auto& [id, basis] : costBasis) setCostBasisOf(runEntities, id, basis);
    return handler.handleSnapshotEvent(inputsFor(runEntities, outputs, periodStart));
  }

  // Returns the snapshot by value. A test keeps it in a local before taking references to its
  // accounts.
  FinancialSnapshot projected() {
    auto snapshot = close({.financialSnapshot = true}).projectedSnapshot;
    EXPECT_TRUE(snapshot.has_value());
    return *snapshot;
  }

  // The projected accounts stand in the order of the start snapshot, where the joint account is
  // first.
  const InvestmentSummaryAccount& projectedJoint(const FinancialSnapshot& snapshot) {
    return summaryOf(snapshot.investmentAccounts[0]);
  }
};

// The end value is 237,850, made of 218,500 for the house equity less the card, 12,000 joint,
// 5,300 in the IRA, 350 in the HSA, 1,200 in checking and 500 in the pool. Less the 230,000 at the
// period's start, the change is 7,850. An account with two owners counts as shared, and so does
// what belongs to no account.
TEST_F(SnapshotEventHandlerTest, SummaryOnlyRunAttributesNetWorthWithoutBuildingASnapshot) {
  const auto result = close({.summaries = true});

  EXPECT_FALSE(result.projectedSnapshot.has_value());
  EXPECT_TRUE(snapshots.empty());
  ASSERT_EQ(summaries.size(), 1u);
  // The joint account, the pool, the house equity less the start card balance are shared.
  const Amounts expected{{"shared", 12000 + 500 + 220000 - 1500}, {"u2", 3300 + 2000 + 350}, {"u1", 1200}};
  EXPECT_EQ(summaries[0].networthByOwner, expected);
  // Debts are taken off the end value.
  EXPECT_DOUBLE_EQ(result.endValue, 220000 - 1500 + 12000 + 3300 + 2000 + 350 + 1200 + 500);
  EXPECT_DOUBLE_EQ(summaries[0].networthChange, result.endValue - 230000);

  // A run that builds the snapshot gets the same attribution from it.
  close({.summaries = true, .financialSnapshot = true});
  EXPECT_EQ(summaries[1].networthByOwner, expected);
}

// One handler closes year after year of one run, whose entries, account tables and owners change
// between the year ends.
TEST_F(SnapshotEventHandlerTest, EachYearEndAttributesTheEntriesAsTheyStandThen) {
  // Built once, before the years change the resolver and the owners, so the handler must see those
  // changes and not a picture taken when it was made.
  const SnapshotEventHandler handler(start, resolver, lookupOwners);
  RunEntities run;
  for (const auto& [id, entity] : entities) enterById(run, id, entity);
  struct Year {
    const char* change;
    std::function<void()> apply;
    Amounts networth;
  };
  const Year years[] = {
      {"as the run began", [] {}, {{"shared", 12000 + 500 + 220000 - 1500}, {"u2", 3300 + 2000 + 350}, {"u1", 1200}}},
      // The new "loose" cash names no start account yet, so it counts for nobody.
      {"values moved, a payout made, the checking cash gone back to its start balance, a loose holding",
       [&] {
         enterById(run, "joint_payout", cash("joint_payout", 40));
         enterById(run, "ira_stock_0", shared(BasicEntity::stock("ira_stock_0", "Stock", 3500, Frequency::quarterly)));
         // With no entry left for checking, its amount falls back to the 1,000 of the start
         // account, which is what u1 is expected to hold in this year.
         eraseEntry(run, "checking_cash");
         enterById(run, "loose_cash_9", cash("loose_cash_9", 60));
       },
       {{"shared", 12000 + 40 + 500 + 220000 - 1500}, {"u2", 3500 + 2000 + 350}, {"u1", 1000}}},
      {"the loose holding entered in the IRA and the joint account passed to u1",
       [&] {
         // Registering the id makes last year's uncounted 60 part of the IRA: u2 then holds 60 +
         // 3,500 + 2,000 + 350 = 5,910. The joint account's 12,040 moves from shared to u1 in the
         // same year.
         resolver.registerEntityAccount("loose_cash_9", "ira");
         owners["joint"] = {"u1"};
       },
       {{"u1", 12000 + 40 + 1000}, {"u2", 60 + 3500 + 2000 + 350}, {"shared", 500 + 220000 - 1500}}},
  };
  int64_t year = 2027;
  for (const Year& y : years) {
    SCOPED_TRACE(y.change);
    y.apply();
    // Emptied so that index 0 is the summary of the year just closed.
    summaries = {};
    handler.handleSnapshotEvent(inputsFor(run, {.summaries = true}, DateTime::utc(year++, 1, 1)));
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].networthByOwner, y.networth);
  }
}

// With a revision for the owners, a year end reads each account's owners again only when the
// revision moved, as a death moves it.
TEST_F(SnapshotEventHandlerTest, OwnersAreReadAgainWhenTheirRevisionMoves) {
  uint64_t revision = 7;
  int lookups = 0;
  const SnapshotEventHandler::OwnerLookup countedLookup = [&](const std::string& accountId) {
    ++lookups;
    return lookupOwners(accountId);
  };
  // The fourth argument reports the owners' revision. The counter beside it shows whether the
  // handler asked for the owners again or used those it had.
  const SnapshotEventHandler handler(start, resolver, countedLookup, [&] { return revision; });
  RunEntities run;
  for (const auto& [id, entity] : entities) enterById(run, id, entity);
  const Amounts asBegun{{"shared", 12000 + 500 + 220000 - 1500}, {"u2", 3300 + 2000 + 350}, {"u1", 1200}};
  struct Year {
    const char* change;
    std::function<void()> apply;
    Amounts networth;
    // Of the four accounts' owners, over the run so far.
    int lookups;
  };
  // The lookup count is a running total: four accounts read in the first year, none in the second
  // as the revision stands still, and four more after the death, which makes 8. The starting
  // revision of 7 shows that the first read does not depend on a particular number.
  const Year years[] = {
      {"as the run began", [] {}, asBegun, 4},
      {"nobody died", [] {}, asBegun, 4},
      {"the joint account passed to u1 at a death",
       [&] {
         owners["joint"] = {"u1"};
         ++revision;
       },
       {{"u1", 12000 + 1200}, {"u2", 3300 + 2000 + 350}, {"shared", 500 + 220000 - 1500}},
       8},
  };
  int64_t year = 2027;
  for (const Year& y : years) {
    SCOPED_TRACE(y.change);
    y.apply();
    summaries = {};
    handler.handleSnapshotEvent(inputsFor(run, {.summaries = true}, DateTime::utc(year++, 1, 1)));
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].networthByOwner, y.networth);
    EXPECT_EQ(lookups, y.lookups);
  }
}

// Of the two payouts, 0.005 is dropped and 0.02 is kept, so the joint account ends at 12,000.02.
// Cash comes before stock in the allocation although the stock was entered first. The summary must
// leave out the same half cent as the snapshot does.
TEST_F(SnapshotEventHandlerTest, RuntimeHoldingsAboveOneCentJoinTheirAccountFirst) {
  entities.insertOrAssign("joint_payout_tiny", cash("joint_payout_tiny", 0.005));
  entities.insertOrAssign("joint_payout", cash("joint_payout", 0.02));

  const auto snapshot = projected();
  const auto& joint = projectedJoint(snapshot);
  EXPECT_DOUBLE_EQ(joint.totalBalance(), 12000.02);
  ASSERT_EQ(joint.allocation.percentages().keys(), (std::vector<EntityType>{EntityType::cash, EntityType::stock}));
  EXPECT_DOUBLE_EQ(joint.allocation.getPercentage(EntityType::cash), 0.02 / 12000.02);
  // The projected account has holdings of its own, with ids made from account, type and place, so
  // the payout's id is not found there.
  EXPECT_EQ(joint.entities[0]->id, "joint_cash_0");
  EXPECT_NEAR(joint.entities[0]->value, 0.02, 1e-9);

  close({.summaries = true});
  EXPECT_DOUBLE_EQ(*summaries[0].networthByOwner.find("shared"), 12000.02 + 500 + 220000 - 1500);
}

// For 3,000 of stock and 1,000 of cash the shares are 0.75 and 0.25. With a total of 0 or -50
// there are no usable shares, so the start allocation stays, while the balance still takes the
// total as it is, negative included.
TEST_F(SnapshotEventHandlerTest, AllocationFollowsTheAmountsOnlyWhenTheyArePositive) {
  struct Case {
    const char* name;
    double stock;
    double runtimeCash;
    OrderedMap<EntityType, double> allocation;
  };
  const Case cases[] = {
      {"positive", 3000, 1000, {{EntityType::cash, 0.25}, {EntityType::stock, 0.75}}},
      {"zero", 0, 0, {{EntityType::stock, 1.0}}},
      {"negative", 0, -50, {{EntityType::stock, 1.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entities.insertOrAssign("joint_stock_0",
                            shared(BasicEntity::stock("joint_stock_0", "Stock", c.stock, Frequency::quarterly)));
    // Both entries are overwritten in every case, so no amount is left over from the case before.
    entities.insertOrAssign("joint_payout", cash("joint_payout", c.runtimeCash));
    const auto snapshot = projected();
    const auto& joint = projectedJoint(snapshot);
    EXPECT_EQ(joint.allocation, EntityAllocation(c.allocation));
    EXPECT_DOUBLE_EQ(joint.totalBalance(), c.stock + c.runtimeCash);
    EXPECT_EQ(joint.priorYearEndBalance, c.stock + c.runtimeCash);
  }
}

// The IRA's basis is the sum over its holdings, 2,500 + 1,800 = 4,300, and is marked explicit. The
// joint account has no basis in the run, so its own 9,000 stays, still not explicit.
TEST_F(SnapshotEventHandlerTest, CostBasisOfTheRunReplacesTheAccountsOwn) {
  start.investmentAccounts[0] = std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .allocation = EntityAllocation({{EntityType::stock, 1.0}}),
      .id = "joint",
      .name = "Joint",
      .totalBalance = 10000,
      .costBasis = 9000,
  });
  costBasis.insertOrAssign("ira_stock_0", 2500);
  costBasis.insertOrAssign("ira_bond_1", 1800);

  const auto snapshot = projected();
  const auto& joint = projectedJoint(snapshot);
  EXPECT_EQ(joint.costBasis(), 9000);
  EXPECT_FALSE(joint.costBasisIsExplicit);
  const auto& ira = summaryOf(snapshot.investmentAccounts[1]);
  EXPECT_EQ(ira.costBasis(), 4300);
  EXPECT_TRUE(ira.costBasisIsExplicit);
  EXPECT_EQ(ira.ownerIds, std::vector<std::string>{"u2"});
}

// With its entities cleared, the account offers no holding to take an event frequency from, so
// this pins the fallback. The account has neither entries nor a registered type, and must still
// appear in the projection.
TEST_F(SnapshotEventHandlerTest, AccountWithoutHoldingsGetsQuarterlyHoldings) {
  auto empty = summaryAccount("empty", InvestmentAccountType::taxableInvestment, {{EntityType::cash, 1.0}}, 0, {});
  empty->entities.clear();
  start.investmentAccounts.push_back(empty);

  const auto snapshot = projected();
  const auto& projectedEmpty = summaryOf(snapshot.investmentAccounts.back());
  ASSERT_EQ(projectedEmpty.entities.size(), 1u);
  EXPECT_EQ(projectedEmpty.entities[0]->eventFrequency, Frequency::quarterly);
}

// The income pool has no start account, so it is appended after checking as a cash account named
// after its entity and without owners. The house's value is its equity, 320,000 - 100,000 =
// 220,000.
TEST_F(SnapshotEventHandlerTest, CashAccountsAssetsAndDebtsTakeTheRunsValues) {
  const auto snapshot = projected();

  EXPECT_EQ(snapshot.date, DateTime::utc(2027, 12, 31, 23, 59, 59, 998));
  ASSERT_EQ(snapshot.cashAccounts.size(), 2u);
  EXPECT_EQ(snapshot.cashAccounts[0]->balance, 1200);
  EXPECT_EQ(snapshot.cashAccounts[0]->ownerIds, std::vector<std::string>{"u1"});
  EXPECT_EQ(snapshot.cashAccounts[1]->id, "income_pool");
  EXPECT_EQ(snapshot.cashAccounts[1]->name, "Income Pool");
  EXPECT_EQ(snapshot.cashAccounts[1]->balance, 500);
  EXPECT_TRUE(snapshot.cashAccounts[1]->ownerIds.empty());
  EXPECT_EQ(snapshot.investmentAccounts[2]->totalBalance(), 350);
  // The HSA is a savings account among the investment accounts, and its one holding goes by its
  // cash id with no number at the end.
  EXPECT_EQ(snapshot.investmentAccounts[2]->entities[0]->id, "hsa_cash");
  ASSERT_EQ(snapshot.assets.size(), 1u);
  EXPECT_EQ(snapshot.assets[0]->value, 220000);
  // The card's payments brought it from 2,000 to 1,500.
  ASSERT_EQ(snapshot.debts.size(), 1u);
  EXPECT_EQ(snapshot.debts[0]->currentBalance, 1500);
}

// The net cash flow is 50,000 + 1,500 + 500 - 40,000 - 6,000 = 6,000. The capital gain of 700 is
// listed but does not count, or the figure would be 6,700.
TEST_F(SnapshotEventHandlerTest, SnapshotRecordsThePeriodAndItsCashFlow) {
  derived = {shared(Income(IncomeParams{.flow = {.id = "salary", .name = "Salary", .value = 50000}})),
             shared(BasicEntity::dividend("joint_stock_0_dividend", "Dividend", 1500)),
             shared(BasicEntity::interest("checking_cash_interest", "Interest", 500)),
             shared(BasicEntity::capitalGain("joint_stock_0_gain", "Capital Gain", 700)),
             shared(Expense(ExpenseParams{.flow = {.id = "living", .name = "Living", .value = 40000}}))};
  taxes = {shared(Expense(ExpenseParams{.flow = {.id = "federal_income_tax", .name = "Federal", .value = 6000}}))};

  const auto result = close({.snapshots = true});

  EXPECT_EQ(result.nextPeriodStart, DateTime::utc(2028, 1, 1));
  ASSERT_EQ(snapshots.size(), 1u);
  const PlanProjectionSnapshot& snapshot = snapshots[0];
  EXPECT_EQ(snapshot.notes, "Projection snapshot for 2027");
  EXPECT_EQ(snapshot.period.start, DateTime::utc(2027, 1, 1));
  // The period ends where the next one starts, on January 1, although the event itself is stamped
  // a moment earlier.
  EXPECT_EQ(snapshot.period.end, DateTime::utc(2028, 1, 1));
  EXPECT_DOUBLE_EQ(snapshot.netCashFlow, 6000);
  EXPECT_DOUBLE_EQ(snapshot.netWorthChange, result.endValue - 230000);
  // These lists compare pointers, so the snapshot must hold the very entities it was given, in
  // their order.
  EXPECT_EQ(snapshot.investmentIncomeEntities, (std::vector<EntityPtr>{derived[1], derived[2]}));
  EXPECT_EQ(snapshot.capitalGainEntities, std::vector<EntityPtr>{derived[3]});
  EXPECT_EQ(snapshot.taxEntities, taxes);
  EXPECT_EQ(snapshot.endingEntities.size(), entities.size());
  EXPECT_EQ(snapshot.endingEntities.front(), *entities.find("house"));
  // The card's entry is itself a Debt, and the projection carries that same object on instead of
  // building another.
  EXPECT_EQ(snapshot.projectedSnapshot.debts, (std::vector<DebtPtr>{dynCast<Debt>(*entities.find("card"))}));
  EXPECT_TRUE(summaries.empty());
}

// Apart from its id and its source, the entity itself does not matter: cash under a stock's id
// still gets the bucket of that stock's account. The interest's own id is in no table, so its
// bucket comes from the IRA bond it was made with. An id that leads to no account has no bucket.
TEST_F(SnapshotEventHandlerTest, BucketOfAnEntityFollowsItsAccountTypeWithCashAsTaxable) {
  const SnapshotEventHandler handler(start, resolver, [](const std::string&) -> const std::vector<std::string>& {
    static const std::vector<std::string> none;
    return none;
  });
  const EntityPtr bond = *entities.find("ira_bond_1");
  const struct {
    EntityPtr entity;
    std::optional<Bucket> bucket;
  } cases[] = {
      {cash("checking_cash", 1), Bucket::taxable},
      {cash("joint_stock_0", 1), Bucket::taxable},
      {shared(BasicEntity::interest("ira_bond_1_interest_x", "Interest", 1, Frequency::monthly, bond)),
       Bucket::taxDeferred},
      {cash("roth_stock_0", 1), Bucket::taxFree},
      {cash("loose", 1), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity->id);
    EXPECT_EQ(handler.resolveBucketForEntity(*c.entity), c.bucket);
  }
}

}  // namespace
}  // namespace kestrova::engine
