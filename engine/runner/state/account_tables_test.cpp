/*
 * Checks the tables built from a snapshot, the order in which its entities are listed and the
 * choice of accounts owing minimum distributions. The snapshots are small and made by hand, with
 * ids that clash on purpose, so that the expected lists show which entry wins and which place it
 * keeps. Account places are read through HoldingAccounts::placeOf, which takes the tables
 * fromSnapshot built.
 */
#include "engine/runner/state/account_tables.h"

#include <gtest/gtest.h>

#include "engine/runner/loop/holding_test_support.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/state/asset.h"
#include "engine/state/debt.h"

namespace kestrova::engine {
namespace {

using testing::cashAccount;
using testing::holding;
using testing::summaryAccount;

// Reduces entities to their ids, so that one comparison covers both membership and order.
std::vector<std::string> idsOf(const std::vector<EntityPtr>& entities) {
  std::vector<std::string> ids;
  for (const EntityPtr& entity : entities) ids.push_back(entity->id);
  return ids;
}

// Only the date is set, so none of the loops in fromSnapshot has anything to enter.
TEST(AccountTablesTest, EmptySnapshotGivesEmptyTables) {
  const AccountTables tables = AccountTables::fromSnapshot(FinancialSnapshot{.date = testing::testRunStart});
  EXPECT_TRUE(tables.investmentAccountsById.empty());
  EXPECT_TRUE(tables.accountTypeById.empty());
  EXPECT_TRUE(tables.accountIdByEntityId.empty());
  EXPECT_TRUE(tables.snapshotCashEntityIds.empty());
}

TEST(AccountTablesTest, CashAccountsWinSharedIdsAndCashHoldingsAreListedInOrder) {
  // "shared" is an account id of both kinds; "both_h" a holding listed in both kinds.
  SavingAccount bank("bank", "Bank", 100);
  // Joins bank_cash, the holding the account already has, as its second.
  bank.entities.push_back(holding(EntityType::cash, "both_h", 5));
  const auto shared = cashAccount("shared", 50);
  auto roth = std::make_shared<InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .type = InvestmentAccountType::rothIRA,
      .allocation = EntityAllocation({{EntityType::stock, 0.5}, {EntityType::cash, 0.5}}),
      .id = "shared",
      .name = "Roth",
      .totalBalance = 1000,
  });
  // Comes after shared_stock_0 and shared_cash_1, whose ids are made of the account id, the kind
  // and the position in the allocation.
  roth->entities.push_back(holding(EntityType::stock, "both_h", 7));
  const auto brokerage = summaryAccount("brokerage", InvestmentAccountType::taxableInvestment,
                                        {{EntityType::cash, 0.1}, {EntityType::stock, 0.9}}, 100);
  const FinancialSnapshot snapshot{.date = testing::testRunStart,
                                   .cashAccounts = {std::make_shared<const SavingAccount>(bank), shared},
                                   .investmentAccounts = {roth, brokerage}};

  const AccountTables tables = AccountTables::fromSnapshot(snapshot);

  // "shared" stays first, where the Roth account put it, although the cash account of that id
  // later replaced its type: assigning to a key already present does not move it.
  EXPECT_EQ(tables.accountTypeById.keys(), (std::vector<std::string>{"shared", "brokerage", "bank"}));
  EXPECT_EQ(tables.accountTypeById.at("shared"), InvestmentAccountType::cash);
  EXPECT_EQ(tables.accountTypeById.at("brokerage"), InvestmentAccountType::taxableInvestment);
  // Entered first for the Roth account "shared", then again for "bank", whose pass runs later and
  // so wins.
  EXPECT_EQ(tables.accountIdByEntityId.at("both_h"), "bank");
  EXPECT_EQ(tables.accountIdByEntityId.at("shared_stock_0"), "shared");
  EXPECT_EQ(tables.investmentAccountsById.keys(), (std::vector<std::string>{"shared", "brokerage"}));
  // Every holding of a cash account first, whatever its kind; then investment cash holdings.
  EXPECT_EQ(tables.snapshotCashEntityIds.values(),
            (std::vector<std::string>{"bank_cash", "both_h", "shared_cash", "shared_cash_1", "brokerage_cash_0"}));
  // A stock holding of an investment account is not cash, whereas "both_h" is in the set because a
  // cash account lists it.
  EXPECT_FALSE(tables.snapshotCashEntityIds.contains("brokerage_stock_1"));
}

// A snapshot's account is known by address at the place of its id, also the one whose id another
// account took; any other account only by its id.
TEST(AccountTablesTest, AnAccountsPlaceIsThatOfItsIdAmongTheTablesKeys) {
  // Each call makes a new object, so two accounts can have the same id and different addresses.
  const auto account = [](const std::string& id) {
    return summaryAccount(id, InvestmentAccountType::traditionalIRA, {{EntityType::cash, 1.0}}, 100);
  };
  const InvestmentAccountPtr ira = account("ira");
  const InvestmentAccountPtr brokerage = account("brokerage");
  const InvestmentAccountPtr secondIra = account("ira");
  const FinancialSnapshot snapshot{.date = testing::testRunStart,
                                   .cashAccounts = {cashAccount("bank", 50)},
                                   .investmentAccounts = {ira, brokerage, secondIra}};
  // The keys of accountTypeById are now ira, brokerage, bank, at places 0, 1 and 2; the second ira
  // added no key.
  const AccountTables tables = AccountTables::fromSnapshot(snapshot);

  struct Case {
    const InvestmentAccountPtr account;
    size_t place;
  };
  // The last three accounts are not the snapshot's own objects. "brokerage" and "bank" still
  // resolve through their ids, the latter to a key that a cash account entered, while "nowhere"
  // matches no key.
  const Case cases[] = {{ira, 0},
                        {brokerage, 1},
                        {secondIra, 0},
                        {account("brokerage"), 1},
                        {account("bank"), 2},
                        {account("nowhere"), HoldingAccounts::notInTable}};
  for (const Case& c : cases) EXPECT_EQ(HoldingAccounts::placeOf(tables, *c.account), c.place) << c.account->id;
}

TEST(AccountTablesTest, SnapshotEntitiesAreAssetsDebtsInvestmentThenCashHoldings) {
  // The snapshot's fields are filled in another order than the expected one, cash accounts first
  // and debts last, so the result depends on the walk and not on the layout of the struct.
  const FinancialSnapshot snapshot{
      .date = testing::testRunStart,
      .cashAccounts = {cashAccount("bank", 10)},
      .investmentAccounts = {summaryAccount("ira", InvestmentAccountType::traditionalIRA,
                                            {{EntityType::stock, 0.6}, {EntityType::bond, 0.4}}, 100)},
      .assets = {std::make_shared<const Asset>(
          AssetParams{.id = "house", .name = "House", .purchaseDate = testing::testRunStart, .currentValue = 300})},
      .debts = {std::make_shared<const Debt>(
          DebtParams{.id = "card", .name = "Card", .value = 20, .originationDate = testing::testRunStart})},
  };
  EXPECT_EQ(idsOf(collectSnapshotEntities(snapshot)),
            (std::vector<std::string>{"house", "card", "ira_stock_0", "ira_bond_1", "bank_cash"}));
}

TEST(AccountTablesTest, MinimumDistributionsApplyToPreTaxAccountTypesOnly) {
  // Every account holds only stock, which leaves the account type as the one thing that can
  // decide.
  const auto account = [](const std::string& id, InvestmentAccountType type) {
    return summaryAccount(id, type, {{EntityType::stock, 1.0}}, 100);
  };
  // Eligible and other types alternate, so the result also shows that the snapshot's order is
  // kept. The health savings account is left out although taxTreatmentForAccountType calls it
  // tax-deferred: the treatment cannot stand in for rmdCategory.
  const FinancialSnapshot snapshot{
      .date = testing::testRunStart,
      .investmentAccounts = {account("roth", InvestmentAccountType::rothIRA),
                             account("k401", InvestmentAccountType::traditional401k),
                             account("hsa", InvestmentAccountType::healthSavingsAccount),
                             account("ira", InvestmentAccountType::traditionalIRA),
                             account("taxable", InvestmentAccountType::taxableInvestment)},
  };
  std::vector<std::string> ids;
  for (const InvestmentAccountPtr& eligible : rmdEligibleInvestmentAccounts(snapshot)) ids.push_back(eligible->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"k401", "ira"}));
}

}  // namespace
}  // namespace kestrova::engine
