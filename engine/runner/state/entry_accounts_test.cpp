#include "engine/runner/state/entry_accounts.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova::engine {
namespace {

constexpr size_t none = EntryAccounts::none;

// Two accounts, the cash one second in the table; holdings numbered out of the table's order, so
// that a number is not a place.
class EntryAccountsTest : public ::testing::Test {
 protected:
  EntryAccountsTest() {
    tables_.accountTypeById.insertOrAssign("brokerage", InvestmentAccountType::taxableInvestment);
    tables_.accountTypeById.insertOrAssign("bank", InvestmentAccountType::cash);
    tables_.accountIdByEntityId.insertOrAssign("bank_cash", "bank");
    tables_.accountIdByEntityId.insertOrAssign("brokerage_stock", "brokerage");
    bankCash_ = numbering_.addId("bank_cash");
    looseCash_ = numbering_.addId("loose_cash");
    // Named after the account, but not entered in it: only the tables count.
    namedStock_ = numbering_.addId("brokerage_stock_7");
    brokerageStock_ = numbering_.addId("brokerage_stock");
    setUp_ = EntryAccounts(numbering_, tables_);
  }

  AccountTables tables_;
  EntityHandles numbering_;
  EntityHandle bankCash_ = 0;
  EntityHandle looseCash_ = 0;
  EntityHandle namedStock_ = 0;
  EntityHandle brokerageStock_ = 0;
  EntryAccounts setUp_;
};

TEST_F(EntryAccountsTest, EachNumberTakesThePlaceOfTheAccountTheTablesEnterItsIdIn) {
  const struct {
    EntityHandle handle;
    size_t place;
  } cases[] = {
      {bankCash_, 1},
      {looseCash_, none},
      {namedStock_, none},
      {brokerageStock_, 0},
      // A number the numbering never gave.
      {brokerageStock_ + 1, none},
  };
  for (const auto& c : cases) EXPECT_EQ(setUp_.enteredPlace(c.handle), c.place) << c.handle;
}

// A run enters its own holdings apart from the set-up's answers: in an account, again in another,
// or in one outside the table; the next run starts from the set-up's.
TEST_F(EntryAccountsTest, ARunsEnteredHoldingsWinOverTheSetUpsAnswersForThatRunOnly) {
  RunEntryAccounts run(setUp_);
  run.enter(looseCash_, 1);
  EXPECT_EQ(run.enteredPlace(looseCash_), 1u);
  run.enter(looseCash_, 0);
  EXPECT_EQ(run.enteredPlace(looseCash_), 0u);
  run.enter(bankCash_, none);
  EXPECT_EQ(run.enteredPlace(bankCash_), none);
  EXPECT_EQ(run.enteredPlace(brokerageStock_), 0u);
  EXPECT_EQ(run.enteredPlace(namedStock_), none);

  const RunEntryAccounts next(setUp_);
  EXPECT_EQ(next.enteredPlace(looseCash_), none);
  EXPECT_EQ(next.enteredPlace(bankCash_), 1u);
}

}  // namespace
}  // namespace kestrova::engine
