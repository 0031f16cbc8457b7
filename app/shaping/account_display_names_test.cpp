#include "app/shaping/account_display_names.h"

#include <gtest/gtest.h>

#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

TEST(AccountDisplayNamesTest, AccountsAndTheirHoldingsMapToTheNameAndALaterAccountWins) {
  // A cash account holds one holding "<id>_cash"; the second account's id repeats that holding id.
  const std::vector<engine::InvestmentAccountPtr> accounts{
      std::make_shared<const engine::SavingAccount>("x", "First"),
      std::make_shared<const engine::SavingAccount>("x_cash", "Second"),
  };
  const auto names = accountDisplayNamesByAnyId(accounts);
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(*names.find("x"), "First");
  EXPECT_EQ(*names.find("x_cash"), "Second");
  EXPECT_EQ(*names.find("x_cash_cash"), "Second");
}

}  // namespace
}  // namespace kestrova::app
