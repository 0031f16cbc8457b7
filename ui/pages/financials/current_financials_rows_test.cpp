/*
 * Checks the row, total and impact texts directly, with no page, database or clock involved. Most
 * tests run a table of cases that pairs an input with the exact texts expected, and print the
 * case's label or numbers when one fails. Dates are passed in, so the results do not depend on the
 * day the tests run.
 */
#include "ui/pages/financials/current_financials_rows.h"

#include <gtest/gtest.h>

#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::ui {
namespace {

using engine::DateTime;

const QString dash = QStringLiteral("\u2014");

// Only the loan differs between cases, so the first three cells are the same throughout. The
// asset's loanBalance is not set here, so the balances expected below also rely on Asset filling
// it from the loan terms.
engine::Asset assetWithLoan(std::optional<engine::AssetLoanTerms> loan) {
  return engine::Asset({.id = "home",
                        .name = "Home",
                        .assetType = engine::AssetType::house,
                        .purchaseDate = DateTime::utc(2020, 1, 1),
                        .purchasePrice = 300000,
                        .currentValue = 350000,
                        .loan = std::move(loan)});
}

// Principal and current balance get the same figure, so the cases do not tell which of the two is
// shown. Leaving out the payment is what sends a case on to the calculation.
engine::AssetLoanTerms loan(double balance, double rate, int64_t term, DateTime start,
                            std::optional<double> payment = std::nullopt) {
  return {.principal = balance,
          .currentBalance = balance,
          .annualInterestRate = rate,
          .termMonths = term,
          .startDate = start,
          .monthlyPayment = payment};
}

TEST(CurrentFinancialsRowsTest, AssetsShowTheirLoanOrADash) {
  // The months left are counted from here. Two cases start their loan on this very day: one has
  // its whole term ahead, the other has no term at all.
  const DateTime asOf = DateTime::utc(2025, 6, 1);
  struct Case {
    const char* what;
    std::optional<engine::AssetLoanTerms> loan;
    RowCells cells;
  };
  // The stored 1,234.50 must win over anything the schedule would give. For the level payment,
  // 0.06 a year is 0.005 a month, and 100,000 * 0.005 / (1 - 1.005^-360) comes to 599.55. The loan
  // without interest is an edge of its own, since that formula would be 0 divided by 0; the
  // expected $100 is plain division.
  const std::vector<Case> cases = {
      {"no loan", std::nullopt, {"Home", "House", "$350,000", dash, dash, dash}},
      {"a stored payment is shown as it is",
       loan(200000, 0.0425, 360, DateTime::utc(2020, 1, 1), 1234.5),
       {"Home", "House", "$350,000", "$200,000", "4.25%", "$1,234.50"}},
      {"a term under a month pays nothing",
       loan(5000, 0.05, 0, asOf),
       {"Home", "House", "$350,000", "$5,000", "5.00%", "$0"}},
      // 100,000 at 0.5 % a month over 360 months: the textbook 599.55.
      {"the level payment over the whole term",
       loan(100000, 0.06, 360, asOf),
       {"Home", "House", "$350,000", "$100,000", "6.00%", "$599.55"}},
      // Twelve of 24 months gone, no interest: 1,200 over the 12 left.
      {"the months left at the state's date",
       loan(1200, 0, 24, DateTime::utc(2024, 6, 1)),
       {"Home", "House", "$350,000", "$1,200", "0.00%", "$100"}},
  };
  for (const Case& c : cases) EXPECT_EQ(assetCells(assetWithLoan(c.loan), asOf), c.cells) << c.what;
}

TEST(CurrentFinancialsRowsTest, InvestmentAccountsShowCostBasisAndOwners) {
  const PlanOwnerOptions owners = PlanOwnerOptions::fromUserContext(
      std::make_shared<const engine::UserAccountContext>(
          engine::UserAccountContext{.users = {{.id = "u1", .name = "Sam", .birthYear = 1970, .birthMonth = 1},
                                               {.id = "u2", .name = "Alex", .birthYear = 1972, .birthMonth = 5}}})
          .get());
  // The balance is fixed at 50,000, so a cost basis of 40,000.50 can be told from it, and a
  // missing one is seen to repeat it.
  const auto account = [](std::optional<double> costBasis, std::vector<std::string> ownerIds, bool reinvest) {
    return engine::InvestmentSummaryAccount({.type = engine::InvestmentAccountType::rothIRA,
                                             .allocation = engine::EntityAllocation({{engine::EntityType::stock, 1.0}}),
                                             .id = "roth",
                                             .name = "Roth",
                                             .ownerIds = std::move(ownerIds),
                                             .totalBalance = 50000,
                                             .costBasis = costBasis,
                                             .reinvestDividends = reinvest});
  };
  struct Case {
    const char* what;
    engine::InvestmentSummaryAccount account;
    RowCells cells;
  };
  // Owner labels follow the order of the ids. "u2" is found and gives Alex; "gone" matches no
  // user, so the id itself stands in its place and the cell reads "Alex, gone".
  const std::vector<Case> cases = {
      {"own cost basis, one owner",
       account(40000.5, {"u1"}, true),
       {"Roth", "Roth IRA", "$50,000", "$40,000.50", "Yes", "Sam"}},
      {"no cost basis shows the balance; nobody named is Joint",
       account(std::nullopt, {}, false),
       {"Roth", "Roth IRA", "$50,000", "$50,000", "No", "Joint"}},
      {"a stranger shows as the id",
       account(std::nullopt, {"u2", "gone"}, true),
       {"Roth", "Roth IRA", "$50,000", "$50,000", "Yes", "Alex, gone"}},
  };
  for (const Case& c : cases) EXPECT_EQ(investmentAccountCells(c.account, owners), c.cells) << c.what;
}

TEST(CurrentFinancialsRowsTest, CashAndDebtRows) {
  // A fraction is filled up to two decimals, while whole amounts such as the 4,200 below show no
  // cents. The parentheses around RowCells keep the macro from taking the commas inside the braces
  // as separators between its arguments.
  EXPECT_EQ(cashAccountCells(engine::SavingAccount("c", "Checking", 1234.5)), (RowCells{"Checking", "$1,234.50"}));
  const engine::Debt card({.id = "d",
                           .name = "Card",
                           .debtType = engine::DebtType::creditCard,
                           .currentBalance = 4200,
                           .interestRate = 0.05,
                           .monthlyPayment = 150,
                           .originationDate = DateTime::utc(2020, 1, 1)});
  EXPECT_EQ(debtCells(card), (RowCells{"Card", "Credit Card", "$4,200", "5.00%", "$150"}));
}

TEST(CurrentFinancialsRowsTest, TotalsReadInCompactMoney) {
  struct Case {
    double cash;
    double debt;
    SnapshotTotalTexts texts;
  };
  // Net worth is worked out before shortening: 1,234,567 less 12,345 is 1,222,222, which reads
  // "$1.22M". In the last case the debt of 1,400 shows as "$1K", yet the net worth is exactly
  // -$900 and not the -$500 the shown texts would suggest.
  const std::vector<Case> cases = {
      {1234567, 12345, {"$1.23M", "$12K", "$1.22M"}},
      {999, 0, {"$999", "$0", "$999"}},
      {0, 0, {"$0", "$0", "$0"}},
      {500, 1400, {"$500", "$1K", "-$900"}},
  };
  for (const Case& c : cases) {
    engine::CurrentFinancialState state{.currentDate = DateTime::utc(2025, 6, 1)};
    // An amount of 0 adds no account or debt, so the case with two zeros checks a state that is
    // really empty, not one with zero balances.
    if (c.cash) state.cashAccounts = {std::make_shared<const engine::SavingAccount>("c", "Cash", c.cash)};
    if (c.debt) {
      state.debts = {std::make_shared<const engine::Debt>(
          engine::DebtParams{.id = "d", .currentBalance = c.debt, .originationDate = DateTime::utc(2020, 1, 1)})};
    }
    EXPECT_EQ(snapshotTotalTexts(state), c.texts) << c.cash << " less " << c.debt;
  }
}

TEST(CurrentFinancialsRowsTest, ImpactLinesInTheirOrderAndOnlyWhenSomethingIsLost) {
  // With every count at zero and every list empty there is no line at all, not even a blank one.
  EXPECT_TRUE(accountDeletionImpactLines({}).isEmpty());
  // Each field is filled, so every kind of line must appear. The counts 3, 1 and 4 differ, so a
  // count that landed in a neighbouring line would show. The repeated "Save" stands for two
  // separate auto-investments of the same name, and both are expected in the text.
  const app::PlanReferenceRepairImpact everything{.cashPolicyRepairs = 2,
                                                  .withdrawalReferencesRemoved = 3,
                                                  .depositReferencesRemoved = 1,
                                                  .rmdReferencesRemoved = 4,
                                                  .deletedAutoInvestmentNames = {"Save", "Save"},
                                                  .deletedRothConversionNames = {"Bridge"},
                                                  .updatedRothConversionNames = {"Fill", "Top"},
                                                  .rothSourceReferencesRemoved = 2};
  EXPECT_EQ(
      accountDeletionImpactLines(everything),
      (QStringList{
          "Repair cash policy routes; unavailable sales retain income and unavailable surplus investments stop.",
          "Remove 3 withdrawal policy reference(s).", "Remove 1 income deposit reference(s).",
          "Remove 4 RMD reference(s).", "Delete auto-investments: Save, Save.", "Delete Roth conversions: Bridge.",
          "Update Roth conversions Fill, Top and remove 2 source account reference(s)."}));
  // Updated strategies without a counted source say nothing of them.
  EXPECT_TRUE(accountDeletionImpactLines({.updatedRothConversionNames = {"Fill"}}).isEmpty());
}

}  // namespace
}  // namespace kestrova::ui
