/*
 * Checks the amount, assumption and table texts against exact strings, and the way an entered
 * per-period amount turns back into an annual one.
 */
#include "app/shaping/plan_metrics.h"

#include <gtest/gtest.h>

namespace kestrova::app {
namespace {

using engine::Frequency;

TEST(PlanMetricsTest, AmountTexts) {
  struct Case {
    std::string actual;
    std::string expected;
  };
  // Optional results are replaced by "none" when absent, so they fit the same table of strings as
  // the plain texts. The expected amounts show no cents for whole dollars ($100) and two decimals
  // otherwise ($19.23).
  const std::vector<Case> cases{
      {perPeriodAmountText(Frequency::monthly, 1200), "100"},
      {perPeriodAmountText(Frequency::quarterly, 150), "37.5"},
      {perPeriodAmountText(Frequency::weekly, 1000), "19.23"},  // 1000 / 52 = 19.2307…
      {perPeriodAmountText(Frequency::annual, 0), "0"},
      {frequencyAmountText(Frequency::monthly, "Monthly", 1200), "$100 Monthly · $1,200/yr"},
      {frequencyAmountText(Frequency::weekly, "Weekly", 1000), "$19.23 Weekly · $1,000/yr"},
      {frequencyAmountText(Frequency::annual, "Annual", 1200), "$1,200/yr"},
      {frequencyAmountText(Frequency::oneTime, "One time", 500), "$500 One time"},
      {annualAmountEcho(Frequency::monthly, 1200).value_or("none"), "= $1,200/yr"},
      {annualAmountEcho(Frequency::annual, 1200).value_or("none"), "none"},
      {annualAmountEcho(Frequency::monthly, 0).value_or("none"), "none"},
      // 6.5 % price growth + 3.5 % dividend yield = 10.0 % a year.
      {planAssumptionsSummaryLine(2, 0.065, 0.035, 0.03), "10.0% total stock return · 3.0% inflation"},
      {planAssumptionsSummaryLine(3, 0.065, 0.0, 0.03), "6.5% total stock return · 3.0% inflation · 1 more"},
      {monteCarloAssumptionsSummaryLine(7, 0.065, 0.03), "6.5% price CAGR · 3.0% mean inflation · 5 more"},
      {resampledHistoryAssumptionsSummaryLine("60% stocks", 2), "Historical returns · 60% stocks"},
      {projectionTableSummaryLine(1, 1), "1 year · 1 column"},
      {projectionTableSummaryLine(2, 2), "2 years · 2 columns"},
      {emptyColumnsNotice(0, true).value_or("none"), "none"},
      {emptyColumnsNotice(1, false).value_or("none"), "1 column hidden — no values in this plan"},
      {emptyColumnsNotice(3, true).value_or("none"), "3 columns with no values in this plan"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// 1,000 a year shows as "19.23" a week, which times 52 is only 999.96; the exact 1,000 proves that
// the loaded amount is returned. A changed "20" is converted, 20 x 52 = 1,040. Without a loaded
// amount the text is parsed, with the spaces around "100" ignored and "abc" counted as 0.
TEST(PlanMetricsTest, AnUntouchedPerPeriodFieldKeepsTheLoadedAnnualAmount) {
  const std::string shown = perPeriodAmountText(Frequency::weekly, 1000);
  EXPECT_EQ(annualAmountFor(shown, Frequency::weekly, shown, 1000.0), 1000);
  EXPECT_EQ(annualAmountFor("20", Frequency::weekly, shown, 1000.0), 1040);
  EXPECT_EQ(annualAmountFor(" 100 ", Frequency::monthly, "", std::nullopt), 1200);
  EXPECT_EQ(annualAmountFor("abc", Frequency::monthly, "", std::nullopt), 0);
}

}  // namespace
}  // namespace kestrova::app
