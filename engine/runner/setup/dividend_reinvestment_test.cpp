/*
 * Checks that dividend settings read by number follow the account a holding sits in, and that a
 * run can change them only for itself. One set of tables and one numbering feed the shared
 * settings, from which two runs are built in turn; the first enters a holding, the second must not
 * see it.
 */
#include "engine/runner/setup/dividend_reinvestment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runner/setup/account_ownership.h"
#include "engine/runner/setup/run_accounts.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::engine {
namespace {

using T = InvestmentAccountType;

// Only the id and the dividend setting vary between the accounts, so a differing answer can come
// from nothing else.
InvestmentAccountPtr account(const std::string& id, bool reinvestDividends) {
  return std::make_shared<InvestmentSummaryAccount>(
      InvestmentSummaryAccountParams{.type = T::taxableInvestment,
                                     .allocation = EntityAllocation({{EntityType::stock, 1.0}}),
                                     .id = id,
                                     .name = id,
                                     .ownerIds = {"u"},
                                     .reinvestDividends = reinvestDividends});
}

// Two brokerage accounts, one paying its dividends out, a holding in each, a holding of a cash
// account and one the tables hold nowhere; the run enters a payout into one account, then the
// other.
TEST(DividendReinvestmentTest, EachHoldingReadsItsAccountsSettingByNumberAlsoOnceARunEntersIt) {
  AccountTables setUp;
  for (const InvestmentAccountPtr& held : {account("payer", false), account("keeper", true)}) {
    setUp.investmentAccountsById.insertOrAssign(held->id, held);
    setUp.accountTypeById.insertOrAssign(held->id, held->type);
  }
  // The bank has a type but no investment account, so its holding falls back to reinvesting.
  setUp.accountTypeById.insertOrAssign("bank", T::cash);
  setUp.accountIdByEntityId.insertOrAssign("payer_stock", "payer");
  setUp.accountIdByEntityId.insertOrAssign("keeper_stock", "keeper");
  setUp.accountIdByEntityId.insertOrAssign("bank_cash", "bank");
  EntityHandles numbering;
  const EntityHandle payerStock = numbering.addId("payer_stock");
  const EntityHandle keeperStock = numbering.addId("keeper_stock");
  const EntityHandle bankCash = numbering.addId("bank_cash");
  const EntityHandle loose = numbering.addId("loose_stock");
  // Numbered before the settings are built but placed in no account, so it starts out as
  // reinvesting.
  const EntityHandle payout = numbering.addId("payout_cash");
  const DividendReinvestment settings(numbering, setUp);

  const EntryAccounts entries(numbering, setUp);
  RunAccounts run(setUp, entries, AccountOwnership(), settings);
  EXPECT_FALSE(run.reinvestsDividends(payerStock));
  EXPECT_TRUE(run.reinvestsDividends(keeperStock));
  EXPECT_TRUE(run.reinvestsDividends(bankCash));
  EXPECT_TRUE(run.reinvestsDividends(loose));
  EXPECT_TRUE(run.reinvestsDividends(payout));

  run.registerRuntimeHolding(payout, "payout_cash", "payer");
  // Entering the payout in the payer turns its answer to no, while the two stocks keep theirs.
  EXPECT_FALSE(run.reinvestsDividends(payout));
  EXPECT_FALSE(run.reinvestsDividends(payerStock));
  EXPECT_TRUE(run.reinvestsDividends(keeperStock));
  run.registerRuntimeHolding(payout, "payout_cash", "keeper");
  // Moving to the keeper and back shows that each entry works the answer out afresh from the new
  // account.
  EXPECT_TRUE(run.reinvestsDividends(payout));
  run.registerRuntimeHolding(payout, "payout_cash", "payer");
  EXPECT_FALSE(run.reinvestsDividends(payout));

  // What one run enters is its own: the next run starts from the set-up's settings.
  const RunAccounts next(setUp, entries, AccountOwnership(), settings);
  EXPECT_TRUE(next.reinvestsDividends(payout));
  EXPECT_TRUE(settings.reinvests(payout));
}

}  // namespace
}  // namespace kestrova::engine
