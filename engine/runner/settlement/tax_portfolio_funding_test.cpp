#include "engine/runner/settlement/tax_portfolio_funding.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/runner/setup/account_ownership.h"
#include "engine/runner/setup/numbered_withdrawal_policy.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/user_profile.h"

namespace kestrova::engine {
namespace {

const DateTime kTaxTime = DateTime::utc(2030, 12, 31, 23, 59, 59, 888);

struct CashMove {
  std::string id;
  double amount;
  std::string label;
};

class TaxPortfolioFundingTest : public ::testing::Test {
 protected:
  TaxPortfolioFundingTest() {
    const std::vector<std::pair<std::string, InvestmentAccountType>> accountList{
        {"checking", InvestmentAccountType::cash},
        {"brokerage", InvestmentAccountType::taxableInvestment},
        {"roth", InvestmentAccountType::rothIRA},
        {"ira", InvestmentAccountType::traditionalIRA}};
    for (const auto& [id, type] : accountList) accounts.accountTypeById.insertOrAssign(id, type);
    for (const char* id : {"checking_cash", "hsa_cash"}) accounts.accountIdByEntityId.insertOrAssign(id, "checking");
    for (const char* account : {"brokerage", "roth", "ira"}) {
      accounts.accountIdByEntityId.insertOrAssign(std::string(account) + "_stock", account);
      accounts.accountIdByEntityId.insertOrAssign(std::string(account) + "_bond", account);
    }
  }

  void hold(const BasicEntity& entity, std::optional<double> basis = std::nullopt) {
    enterById(state.entities, entity.id, std::make_shared<const BasicEntity>(entity));
    if (basis) setCostBasisOf(state.entities, entity.id, *basis);
  }

  double valueOf(const std::string& id) const { return entityById(state, id)->value; }

  TaxFundingLiquidationResult pay(double amount, double healthCarePart = 0) {
    const TaxCashWithdrawal withdraw = [this](EntityHandle entry, double take, const std::string& label) {
      const std::string id = state.entities.id(entry);
      withdrawals.push_back({id, take, label});
      const EntityPtr cashHeld = entityById(state, id);
      const auto& cash = cast<BasicEntity>(*cashHeld);
      enterById(state.entities, id, std::make_shared<const BasicEntity>(cash.copyWith({.value = cash.value - take})));
      return take;
    };
    TaxPortfolioFunding funding = makeFunding(gate, keptIndex);
    return funding.deductSettlementFromPortfolio(state, kTaxTime, healthCarePart, amount, withdraw, &derived);
  }

  // A funding of the policy as it stands, its ids numbered over the entries' numbering as a set-up
  // numbers a plan's ids once before its runs: an id the payment enters must have its number by then.
  TaxPortfolioFunding makeFunding(const RetirementWithdrawalGate& withGate, WithdrawalIndex* index = nullptr,
                                  TaxPortfolioFunding::KeptTargetLists* targets = nullptr) {
    const NumberedWithdrawalPolicy& numbered =
        numberedPolicies.emplace_back(policy, accounts.accountTypeById, state.entities.handles());
    return TaxPortfolioFunding(policy, accounts, resolver, withGate, numbered, {}, index, targets, 0, keptSales);
  }

  AccountTables accounts;
  AccountOwnership ownership;
  EntryAccounts noEntries;
  RunEntryAccounts entries{noEntries};
  RetirementWithdrawalGate gate{accounts, entries,         ownership, EarlyRetirementWithdrawalMode::penaltyFree,
                                {},       OwnerNumbering()};
  EntityAccountResolver resolver{{{"checking_cash", "checking"},
                                  {"hsa_cash", "checking"},
                                  {"brokerage_stock", "brokerage"},
                                  {"brokerage_bond", "brokerage"},
                                  {"roth_stock", "roth"},
                                  {"ira_stock", "ira"}},
                                 {{"checking", InvestmentAccountType::cash},
                                  {"brokerage", InvestmentAccountType::taxableInvestment},
                                  {"roth", InvestmentAccountType::rothIRA},
                                  {"ira", InvestmentAccountType::traditionalIRA}}};
  ExpenseWithdrawalPolicy policy;
  RunState state;
  std::vector<EntityPtr> derived;
  std::vector<CashMove> withdrawals;
  // Shared by the fundings of one test when set, as a tax year's fundings share theirs.
  WithdrawalIndex* keptIndex = nullptr;
  // Shared by the fundings of one test when set, as a run's fundings share theirs.
  TaxPortfolioFunding::SaleLists* keptSales = nullptr;
  std::deque<NumberedWithdrawalPolicy> numberedPolicies;
};

TEST_F(TaxPortfolioFundingTest, ASaleCountsGainsOnlyForTaxableHoldingsAndTheLedgerOnlyForStocks) {
  struct Case {
    const char* holding;
    EntityType kind;
    double expectedLongTermGain;
    double expectedTaxDeferred;
    std::vector<std::string> expectedDerived;
  };
  const std::vector<Case> cases{
      // A bond sells as long-term whatever its ledger holds.
      {"brokerage_bond",
       EntityType::bond,
       360,
       0,
       {"brokerage_bond_cash_from_sale", "brokerage_bond_capital_gain_from_sale_long_term"}},
      {"roth_stock", EntityType::stock, 0, 0, {"roth_stock_cash_from_sale"}},
      {"ira_stock", EntityType::stock, 0, 600, {"ira_stock_cash_from_sale", "ira_stock_tax_funding_distribution"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holding);
    state = RunState{};
    derived.clear();
    hold(BasicEntity::create(c.kind, c.holding, c.holding, 1000), 400);
    ledgerEntryOf(state.entities, c.holding).addAcquisition(DateTime::utc(2030, 6, 1), DateTime::utc(2030, 6, 1), 1000);

    const TaxFundingLiquidationResult result = pay(600);

    EXPECT_EQ(result.soldAmount, 600);
    EXPECT_DOUBLE_EQ(result.longTermGain, c.expectedLongTermGain);
    EXPECT_EQ(result.shortTermGain, 0);
    EXPECT_EQ(result.taxDeferredAmount, c.expectedTaxDeferred);
    EXPECT_EQ(valueOf(c.holding), 400);
    EXPECT_DOUBLE_EQ(costBasisAt(state.entities, c.holding), 160);
    std::vector<std::string> ids;
    for (const EntityPtr& entity : derived) ids.push_back(entity->id);
    EXPECT_EQ(ids, c.expectedDerived);
    // Selling a stock takes its short lots; a bond's ledger is left alone.
    EXPECT_EQ(ledgerAt(state.entities, c.holding).shortTermValue(), c.kind == EntityType::bond ? 1000 : 400);
  }
}

// A strategy that names an account draws its cash and sells its holdings under that account's
// bucket: 600 of a 1,000 stock at a basis of 400, held long-term, gains 360 where gains are
// taxed; a draw from the IRA, cash or not, is a tax-deferred distribution.
TEST_F(TaxPortfolioFundingTest, AStrategyAccountDrawsUnderItsOwnBucket) {
  struct Case {
    const char* account;
    BasicEntity holding;
    double expectedLongTermGain;
    double expectedTaxDeferred;
  };
  const std::vector<Case> cases{
      {"brokerage", BasicEntity::stock("brokerage_stock", "Stock", 1000, Frequency::monthly), 360, 0},
      {"roth", BasicEntity::stock("roth_stock", "Roth stock", 1000, Frequency::monthly), 0, 0},
      {"ira", BasicEntity::stock("ira_stock", "IRA stock", 1000, Frequency::monthly), 0, 600},
      {"ira", BasicEntity::cash("ira_cash", "IRA cash", 1000), 0, 600},
      {"checking", BasicEntity::cash("checking_cash", "Checking", 1000), 0, 0},
  };
  resolver.registerEntityAccount("ira_cash", "ira");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holding.id);
    state = RunState{};
    hold(c.holding, 400);
    policy.setDefaultRule(WithdrawalRule{.withdrawStrategy = ByAccountOrderWithdrawStrategy{{c.account}}});

    const TaxFundingLiquidationResult result = pay(600);

    EXPECT_DOUBLE_EQ(result.longTermGain, c.expectedLongTermGain);
    EXPECT_EQ(result.taxDeferredAmount, c.expectedTaxDeferred);
    EXPECT_EQ(valueOf(c.holding.id), 400);
  }
}

TEST_F(TaxPortfolioFundingTest, TheHealthCarePartIsPaidByItsOwnRule) {
  hold(BasicEntity::cash("checking_cash", "Checking", 5000));
  hold(BasicEntity::cash("hsa_cash", "HSA", 5000));
  policy.setDefaultRule(WithdrawalRule{.preferredCashEntityIds = {"checking_cash"}});
  policy.perExpenseRules.insertOrAssign(ExpenseType::healthCare,
                                        WithdrawalRule{.preferredCashEntityIds = {"hsa_cash"}});

  pay(1000, 300);
  pay(1000, 2000);

  ASSERT_EQ(withdrawals.size(), 3u);
  EXPECT_EQ(withdrawals[0].id, "hsa_cash");
  EXPECT_EQ(withdrawals[0].amount, 300);
  EXPECT_EQ(withdrawals[1].id, "checking_cash");
  EXPECT_EQ(withdrawals[1].amount, 700);
  EXPECT_EQ(withdrawals[2].id, "hsa_cash");  // the whole bill, nothing left for the second rule
  EXPECT_EQ(withdrawals[2].amount, 1000);
}

TEST_F(TaxPortfolioFundingTest, AStrategyAccountSellsItsHoldingsAfterItsCash) {
  hold(BasicEntity::cash("checking_cash", "Checking", 100));
  hold(BasicEntity::stock("roth_stock", "Roth stock", 5000, Frequency::monthly), 1000);
  hold(BasicEntity::stock("brokerage_stock", "Stock", 5000, Frequency::monthly), 1000);
  policy.setDefaultRule(WithdrawalRule{.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"checking", "brokerage"}}});

  const TaxFundingLiquidationResult result = pay(1100);

  ASSERT_EQ(withdrawals.size(), 1u);
  EXPECT_EQ(withdrawals[0].label, "Tax payment from strategy cash account");
  EXPECT_EQ(result.soldAmount, 1000);
  EXPECT_DOUBLE_EQ(result.longTermGain, 800);  // no ledger: held long-term
  EXPECT_EQ(valueOf("brokerage_stock"), 4000);
  EXPECT_EQ(valueOf("roth_stock"), 5000);
}

// A payment offers the holdings at their values when it starts, also through an index kept from
// an earlier payment and in sale lists that fundings share, as a run's do: listed at a kept 900,
// the grown stock would pay all of the 400, and 2700 : 900 splits it as 300 : 100 where the first
// payment's 900 : 900 would take 200 of each.
class TaxPortfolioFundingKeptListsTest : public TaxPortfolioFundingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TaxPortfolioFundingKeptListsTest, AKeptIndexOffersTheHoldingsAsTheyStandAtEachPayment) {
  WithdrawalIndex kept;
  TaxPortfolioFunding::SaleLists sales;
  keptIndex = &kept;
  if (GetParam()) keptSales = &sales;
  hold(BasicEntity::stock("brokerage_stock", "Stock", 1000, Frequency::monthly), 1000);
  hold(BasicEntity::stock("roth_stock", "Roth stock", 1000, Frequency::monthly));

  pay(200);
  ASSERT_EQ(valueOf("brokerage_stock"), 900);
  ASSERT_EQ(valueOf("roth_stock"), 900);

  hold(BasicEntity::stock("brokerage_stock", "Stock", 2700, Frequency::monthly), 1000);
  hold(BasicEntity::bond("brokerage_bond", "Bond", 500, Frequency::monthly));
  pay(400);
  EXPECT_DOUBLE_EQ(valueOf("brokerage_stock"), 2400);  // 2700 / 3600 of 400
  EXPECT_DOUBLE_EQ(valueOf("roth_stock"), 800);
  EXPECT_EQ(valueOf("brokerage_bond"), 500);

  // The bond came after the index was first made; the stocks cover 3200 of 3300.
  const TaxFundingLiquidationResult result = pay(3300);
  EXPECT_DOUBLE_EQ(result.soldAmount, 3300);
  EXPECT_EQ(valueOf("brokerage_stock"), 0);
  EXPECT_EQ(valueOf("roth_stock"), 0);
  EXPECT_DOUBLE_EQ(valueOf("brokerage_bond"), 400);
}

INSTANTIATE_TEST_SUITE_P(OwnAndSharedSaleLists, TaxPortfolioFundingKeptListsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "SharedSaleLists" : "OwnSaleLists";
                         });

// One funding pays a settlement's trials and its payment. Each payment offers the holdings at
// their values when it starts, to both of its parts: after the health-care rule sold 500 of the
// Roth stock, the rest still splits 1000 : 1000 (not 1000 : 500), and whatever a strategy account
// offers stays apart from that list. The next payment lists the grown stock at 2250 : 250.
TEST_F(TaxPortfolioFundingTest, EachPaymentOfOneFundingOffersTheHoldingsAsTheyStoodWhenItStarted) {
  hold(BasicEntity::stock("brokerage_stock", "Stock", 1000, Frequency::monthly), 1000);
  hold(BasicEntity::stock("roth_stock", "Roth stock", 1000, Frequency::monthly));
  policy.setDefaultRule(WithdrawalRule{});
  policy.perExpenseRules.insertOrAssign(ExpenseType::healthCare,
                                        WithdrawalRule{.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"roth"}}});
  TaxPortfolioFunding funding = makeFunding(gate);

  const TaxFundingLiquidationResult first =
      funding.deductSettlementFromPortfolio(state, kTaxTime, 500, 1000, TaxCashWithdrawal{}, nullptr);
  EXPECT_DOUBLE_EQ(first.soldAmount, 1000);
  EXPECT_DOUBLE_EQ(valueOf("brokerage_stock"), 750);
  EXPECT_DOUBLE_EQ(valueOf("roth_stock"), 250);

  hold(BasicEntity::stock("brokerage_stock", "Stock", 2250, Frequency::monthly), 1000);
  const TaxFundingLiquidationResult second =
      funding.deductSettlementFromPortfolio(state, kTaxTime, 0, 500, TaxCashWithdrawal{}, nullptr);
  EXPECT_DOUBLE_EQ(second.soldAmount, 500);
  EXPECT_DOUBLE_EQ(valueOf("brokerage_stock"), 1800);
  EXPECT_DOUBLE_EQ(valueOf("roth_stock"), 200);
}

// A holding a strategy names sells before its account's holdings are offered, still at their values
// when the payment started: the account's 500 splits 1000 : 1000 over the sold-out stock and the
// other one, which gives 250, and the Roth pays the last 250.
TEST_F(TaxPortfolioFundingTest, AnAccountOffersItsHoldingsAsTheyStoodBeforeANamedHoldingSold) {
  hold(BasicEntity::stock("brokerage_stock_2", "Second stock", 1000, Frequency::monthly), 1000);
  hold(BasicEntity::stock("brokerage_stock", "Stock", 1000, Frequency::monthly), 1000);
  hold(BasicEntity::stock("roth_stock", "Roth stock", 1000, Frequency::monthly));
  policy.setDefaultRule(
      WithdrawalRule{.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"brokerage_stock", "brokerage", "roth"}}});

  pay(1500);

  EXPECT_EQ(valueOf("brokerage_stock"), 0);
  EXPECT_DOUBLE_EQ(valueOf("brokerage_stock_2"), 750);
  EXPECT_DOUBLE_EQ(valueOf("roth_stock"), 750);
}

// A strategy's targets, kept from one settlement to the next, follow the gate: the IRA, closed
// until its owner's penalty-free date on 1 January 2030, pays the second bill once it is open.
TEST_F(TaxPortfolioFundingTest, KeptStrategyTargetsFollowTheGateFromOneSettlementToTheNext) {
  const std::vector<UserProfile> users{{"ana", std::nullopt, 1970, 7}};
  const OwnerNumbering owners(UserAccountContext{users});
  ownership = AccountOwnership(accounts, {},
                               {std::make_shared<InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
                                   .type = InvestmentAccountType::traditionalIRA,
                                   .allocation = EntityAllocation({{EntityType::stock, 1.0}}),
                                   .id = "ira",
                                   .name = "IRA",
                                   .ownerIds = {"ana"},
                               })},
                               owners);
  hold(BasicEntity::stock("ira_stock", "IRA stock", 1000, Frequency::monthly), 1000);
  hold(BasicEntity::stock("brokerage_stock", "Stock", 1000, Frequency::monthly), 1000);
  const EntryAccounts heldEntries(state.entities.handles(), accounts);
  const RunEntryAccounts anaEntries(heldEntries);
  const RetirementWithdrawalGate anaGate(accounts, anaEntries, ownership, EarlyRetirementWithdrawalMode::blocked, users,
                                         owners);
  policy.setDefaultRule(WithdrawalRule{.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"ira", "brokerage"}}});
  WithdrawalIndex index;
  TaxPortfolioFunding::KeptTargetLists targets;
  const TaxCashWithdrawal noCash = [](EntityHandle, double, const std::string&) { return 0.0; };
  const auto payAt = [&](const DateTime& time) {
    TaxPortfolioFunding funding = makeFunding(anaGate, &index, &targets);
    return funding.deductSettlementFromPortfolio(state, time, 0, 100, noCash, nullptr);
  };

  const TaxFundingLiquidationResult closed = payAt(DateTime::utc(2029, 12, 31));
  EXPECT_EQ(closed.taxDeferredAmount, 0);
  EXPECT_EQ(valueOf("ira_stock"), 1000);
  EXPECT_EQ(valueOf("brokerage_stock"), 900);

  const TaxFundingLiquidationResult open = payAt(DateTime::utc(2030, 6, 30));
  EXPECT_EQ(open.taxDeferredAmount, 100);
  EXPECT_EQ(valueOf("ira_stock"), 900);
  EXPECT_EQ(valueOf("brokerage_stock"), 900);
}

// The household's cash floor counts the cash as it stands at each draw, also once a draw enters a
// cash holding the index did not list: 600 + 600 over a floor of 1,000 leaves 200 to the first
// draw; the 500 it brings in lets the second pay the other 300.
TEST_F(TaxPortfolioFundingTest, TheCashFloorCountsCashEnteredDuringThePayment) {
  WithdrawalIndex kept;
  hold(BasicEntity::cash("checking_cash", "Checking", 600));
  hold(BasicEntity::cash("hsa_cash", "HSA", 600));
  policy.minimumTotalCash = 1000;
  policy.setDefaultRule(WithdrawalRule{.preferredCashEntityIds = {"checking_cash", "hsa_cash"}});
  const TaxCashWithdrawal withdrawEnteringPool = [this](EntityHandle entry, double take, const std::string& label) {
    const std::string id = state.entities.id(entry);
    withdrawals.push_back({id, take, label});
    const EntityPtr cashHeld = entityById(state, id);
    const auto& cash = cast<BasicEntity>(*cashHeld);
    enterById(state.entities, id, std::make_shared<const BasicEntity>(cash.copyWith({.value = cash.value - take})));
    if (!containsId(state.entities, "pool")) hold(BasicEntity::cash("pool", "Pool", 500));
    return take;
  };
  // Numbered before the payment that enters it.
  fixtureHandleOf(state.entities, "pool");
  TaxPortfolioFunding funding = makeFunding(gate, &kept);

  funding.deductSettlementFromPortfolio(state, kTaxTime, 0, 500, withdrawEnteringPool, nullptr);

  ASSERT_EQ(withdrawals.size(), 2u);
  EXPECT_EQ(withdrawals[0].id, "checking_cash");
  EXPECT_EQ(withdrawals[0].amount, 200);
  EXPECT_EQ(withdrawals[1].id, "hsa_cash");
  EXPECT_EQ(withdrawals[1].amount, 300);
}

// A trial pays without a cash move: the funding lowers the entries it draws itself, and the floor
// reads what each draw left. 600 + 600 over a floor of 1,000 gives the first draw 200 and the
// second nothing; the stock, held long-term at a basis of 400 in 1,000, pays the other 300 with a
// gain of 180.
TEST_F(TaxPortfolioFundingTest, WithoutACashMoveTheFundingLowersTheCashItDraws) {
  hold(BasicEntity::cash("checking_cash", "Checking", 600));
  hold(BasicEntity::cash("hsa_cash", "HSA", 600));
  hold(BasicEntity::stock("brokerage_stock", "Stock", 1000, Frequency::monthly), 400);
  policy.minimumTotalCash = 1000;
  policy.setDefaultRule(WithdrawalRule{.preferredCashEntityIds = {"checking_cash", "hsa_cash"}});
  TaxPortfolioFunding funding = makeFunding(gate);

  const TaxFundingLiquidationResult result =
      funding.deductSettlementFromPortfolio(state, kTaxTime, 0, 500, TaxCashWithdrawal{}, nullptr);

  EXPECT_EQ(valueOf("checking_cash"), 400);
  EXPECT_EQ(valueOf("hsa_cash"), 600);
  EXPECT_EQ(valueOf("brokerage_stock"), 700);
  EXPECT_EQ(result.soldAmount, 300);
  EXPECT_DOUBLE_EQ(result.longTermGain, 180);
}

// A refund goes to the first cash that takes a plain deposit: retirement cash is passed over
// wherever the rule names it, and plain cash comes before an investment account's cash listed
// ahead of it.
TEST_F(TaxPortfolioFundingTest, ARefundGoesToTheFirstCashThatTakesAPlainDeposit) {
  resolver.registerEntityAccount("brokerage_cash", "brokerage");
  resolver.registerEntityAccount("ira_cash", "ira");
  hold(BasicEntity::cash("brokerage_cash", "Brokerage cash", 100));
  hold(BasicEntity::cash("ira_cash", "IRA cash", 100));
  hold(BasicEntity::cash("checking_cash", "Checking", 100));
  struct Case {
    const char* name;
    WithdrawalRule rule;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"strategy accounts",
       {.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"ira", "brokerage"}}},
       "brokerage_cash"},
      {"strategy entities",
       {.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"ira_cash", "checking_cash"}}},
       "checking_cash"},
      {"preferred ids", {.preferredCashEntityIds = {"ira_cash", "brokerage_cash"}}, "brokerage_cash"},
      {"depositable cash", {}, "checking_cash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    policy.setDefaultRule(c.rule);
    TaxPortfolioFunding funding = makeFunding(gate);
    const std::optional<EntityHandle> cash = funding.refundCash(state.entities, kTaxTime);
    ASSERT_TRUE(cash.has_value());
    EXPECT_EQ(state.entities.id(*cash), c.expected);
  }

  RunState onlyRetirementCash;
  enterById(onlyRetirementCash.entities, "ira_cash",
            std::make_shared<const BasicEntity>(BasicEntity::cash("ira_cash", "IRA cash", 100)));
  policy.setDefaultRule({});
  TaxPortfolioFunding funding = makeFunding(gate);
  EXPECT_EQ(funding.refundCash(onlyRetirementCash.entities, kTaxTime), std::nullopt);
}

// An id that is both an account's and a cash entity's names the account in a strategy, also where
// the cash outside any account comes in, and the entity as preferred cash: the strategy sells 300
// of the account's stock and leaves the cash of that id alone, the preferred id draws the cash.
TEST_F(TaxPortfolioFundingTest, AnIdOfAnAccountAndAnEntityNamesTheAccountInAStrategyAndTheEntityAsPreferredCash) {
  struct Case {
    const char* name;
    WithdrawalRule rule;
    double cashLeft;
    double stockLeft;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases{
      {"strategy", {.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"brokerage"}}}, 1000, 700, {}},
      {"preferred cash",
       {.preferredCashEntityIds = {"brokerage"}, .allowSellNonCashIfInsufficient = false},
       700,
       1000,
       {"Tax payment from preferred cash"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = RunState{};
    withdrawals.clear();
    hold(BasicEntity::cash("brokerage", "Cash named like the account", 1000));
    hold(BasicEntity::stock("brokerage_stock", "Stock", 1000, Frequency::monthly), 1000);
    policy.setDefaultRule(c.rule);

    pay(300);

    EXPECT_EQ(valueOf("brokerage"), c.cashLeft);
    EXPECT_EQ(valueOf("brokerage_stock"), c.stockLeft);
    std::vector<std::string> labels;
    for (const CashMove& move : withdrawals) labels.push_back(move.label);
    EXPECT_EQ(labels, c.labels);
  }
}

// A strategy entity that a draw before it brings in is drawn on: the targets are listed before
// the payment's first draw, without the pool, which the checking draw enters.
TEST_F(TaxPortfolioFundingTest, AStrategyEntityEnteredByAnEarlierDrawOfThePaymentIsDrawnOn) {
  hold(BasicEntity::cash("checking_cash", "Checking", 100));
  policy.setDefaultRule(WithdrawalRule{.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"checking", "pool"}}});
  const TaxCashWithdrawal withdrawEnteringPool = [this](EntityHandle entry, double take, const std::string& label) {
    const std::string id = state.entities.id(entry);
    withdrawals.push_back({id, take, label});
    const EntityPtr cashHeld = entityById(state, id);
    const auto& cash = cast<BasicEntity>(*cashHeld);
    enterById(state.entities, id, std::make_shared<const BasicEntity>(cash.copyWith({.value = cash.value - take})));
    if (!containsId(state.entities, "pool")) hold(BasicEntity::cash("pool", "Pool", 500));
    return take;
  };
  // Numbered before the payment that enters it.
  fixtureHandleOf(state.entities, "pool");
  TaxPortfolioFunding funding = makeFunding(gate);

  funding.deductSettlementFromPortfolio(state, kTaxTime, 0, 300, withdrawEnteringPool, nullptr);

  ASSERT_EQ(withdrawals.size(), 2u);
  EXPECT_EQ(withdrawals[0].id, "checking_cash");
  EXPECT_EQ(withdrawals[0].amount, 100);
  EXPECT_EQ(withdrawals[1].id, "pool");
  EXPECT_EQ(withdrawals[1].amount, 200);
  EXPECT_EQ(withdrawals[1].label, "Tax payment from strategy cash entity");
}

}  // namespace
}  // namespace kestrova::engine
