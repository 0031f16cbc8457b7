/*
 * Checks the row texts against a plan with one rule of each strategy, and the summary for none,
 * one and several rules. The first test runs both steps a caller runs: it merges the known names
 * with today's accounts, then builds the rows from that map. Its four account ids cover the three
 * ways a name can be found.
 */
#include "ui/pages/plansettings/auto_investment_rows.h"

#include <gtest/gtest.h>

#include "engine/runner/loop/runner_test_support.h"

namespace kestrova::ui {
namespace {

using engine::DateTime;

// The id goes into both the id and the name, so it is copied; source and target are used once and
// can be moved.
engine::AutoInvestmentParams rule(std::string id, std::string source, std::string target) {
  return {.id = id,
          .name = "Rule " + id,
          .sourceCashEntityId = std::move(source),
          .targetInvestmentAccountId = std::move(target),
          .frequency = engine::Frequency::monthly};
}

// Today's accounts name what they hold; an account deleted since is still named by what the
// database knows of it; one nobody knows shows its id.
TEST(AutoInvestmentRowsTest, AccountsAreNamedByTodayThenByWhatIsKnownElseByTheirId) {
  engine::FinancialPlan plan =
      engine::FinancialPlan::empty("p", "Plan", DateTime::utc(2026, 1, 1), DateTime::utc(2060, 12, 31));
  plan.autoInvestments = {
      std::make_shared<const engine::FixedAmountAutoInvestment>(
          rule("a", "checking_cash", "brokerage"), engine::FixedAmountAutoInvestment::Params{.amount = 500}),
      std::make_shared<const engine::IncomePercentageAutoInvestment>(
          rule("b", "old_cash", "gone"), engine::IncomePercentageAutoInvestment::Params{.incomePercentage = 0.125})};
  // "checking_cash" is known under an older name and also held today, so the expected "Checking"
  // proves that today wins. "old_cash" is only known, and "gone" is in neither, so it shows as its
  // id.
  AccountNames known;
  known.insertOrAssign("checking_cash", "Checking (renamed since)");
  known.insertOrAssign("old_cash", "Old savings");
  const engine::CurrentFinancialState today =
      engine::testing::stateOf(engine::testing::investedHousehold, DateTime::utc(2026, 1, 1));

  const std::vector<AutoInvestmentRow> rows = autoInvestmentRows(plan, accountNameMap(known, today));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cells,
            (std::vector<QString>{QStringLiteral("Rule a"), QStringLiteral("Fixed Amount"), QStringLiteral("$500"),
                                  QStringLiteral("Monthly"), QStringLiteral("Checking → Brokerage")}));
  EXPECT_EQ(rows[1].cells, (std::vector<QString>{QStringLiteral("Rule b"), QStringLiteral("Income Percentage"),
                                                 QStringLiteral("12.5%"), QStringLiteral("Monthly"),
                                                 QStringLiteral("Old savings → gone")}));
}

// One is the only count with the singular word, so it is tested beside zero and three.
TEST(AutoInvestmentRowsTest, TheSummaryCountsRules) {
  EXPECT_EQ(autoInvestmentsSummary(0), QStringLiteral("No automatic contributions set up"));
  EXPECT_EQ(autoInvestmentsSummary(1), QStringLiteral("1 rule"));
  EXPECT_EQ(autoInvestmentsSummary(3), QStringLiteral("3 rules"));
}

}  // namespace
}  // namespace kestrova::ui
