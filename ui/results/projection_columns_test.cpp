/*
 * Checks the table's columns with summaries built in memory and a made-up text measure, so each
 * expected text, accent and width can be worked out by hand. A typical test makes summaries with
 * yearOf, changes a field or two, runs them through build and looks a column up by its id. Tests
 * that need members, milestones or a starting day for the balances call buildProjectionColumns
 * directly, because build passes none of these.
 */
#include "ui/results/projection_columns.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

using app::MoneyDisplayMode;
using app::ProjectionColumn;
using engine::DateTime;
using engine::ProjectionPeriodSummary;
using C = ProjectionColumn;
using Accent = ProjectionCellAccent;

// Every character is 7 pixels wide in headers, 8 in cells and 5 in second lines.
const ProjectionTableText fixedWidthText{[](ProjectionTextStyle style, const std::string& text) {
  const double perCharacter = style == ProjectionTextStyle::header ? 7 : style == ProjectionTextStyle::cell ? 8 : 5;
  return perCharacter * static_cast<double>(text.size());
}};

// A whole calendar year whose net worth belongs to a single owner. The other figures keep the
// summary's defaults, so a test sets only what it checks.
ProjectionPeriodSummary yearOf(int64_t year, double netWorth) {
  ProjectionPeriodSummary summary{.period = engine::Period(DateTime::utc(year, 1, 1), engine::TimeSpan::year())};
  summary.networthByOwner = {{"u1", netWorth}};
  return summary;
}

// Age columns share the year's id, so skip chooses among columns with the same id, 0 being the
// first match. The result refers into the columns passed in, which must therefore outlive it: keep
// them in a variable and don't pass a temporary. A missing column throws, which fails the test.
const ProjectionColumnRender& column(const ProjectionColumns& columns, ProjectionColumn id, size_t skip = 0) {
  for (const auto& c : columns.columns) {
    if (c.id == id && skip-- == 0) return c;
  }
  throw std::runtime_error("no such column");
}

std::vector<std::string> headersOf(const ProjectionColumns& columns) {
  std::vector<std::string> headers;
  for (const auto& c : columns.columns) headers.push_back(c.header);
  return headers;
}

ProjectionColumns build(const std::vector<ProjectionPeriodSummary>& summaries,
                        const app::ProjectionColumnSelection& visible, const ProjectionBaseline& baseline = {},
                        MoneyDisplayMode mode = MoneyDisplayMode::futureMoney, bool hideEmpty = false) {
  // With no members or milestones each summary becomes a row and there are no age columns.
  return buildProjectionColumns({}, mode, hideEmpty, std::nullopt, summaries, fixedWidthText, {}, visible, {},
                                baseline);
}

TEST(ProjectionColumnsTest, ChangesAgainstTheSavedPlanBecomeASecondLine) {
  struct Case {
    double current;
    double saved;
    std::optional<std::string> delta;
    Accent accent;
  };
  // 11,234.4 − 10,000 = 1,234.4 reads +$1,234. In the second and fourth cases the runs differ by
  // 0.4 up or down, which vanishes in whole dollars, so neither a text nor an accent may appear.
  const std::vector<Case> cases = {
      {11'234.4, 10'000, "+$1,234", Accent::positive},
      {10'000.4, 10'000, std::nullopt, Accent::none},
      {9'500, 10'000, "-$500", Accent::negative},
      {10'000, 10'000.4, std::nullopt, Accent::none},
  };
  for (const auto& c : cases) {
    const auto columns =
        build({yearOf(2030, c.current)}, {C::year, C::netWorth}, {.summaries = {yearOf(2030, c.saved)}});
    const ProjectionCell& cell = column(columns, C::netWorth).cells.at(0);
    EXPECT_EQ(cell.delta, c.delta) << c.current;
    EXPECT_EQ(cell.deltaAccent, c.accent) << c.current;
    EXPECT_FALSE(column(columns, C::year).cells.at(0).delta.has_value());
  }

  auto current = yearOf(2030, 1);
  current.metrics.inflationAnnualRate = 0.029;
  auto saved = yearOf(2030, 1);
  saved.metrics.inflationAnnualRate = 0.025;
  // 0.029 − 0.025 = 0.004 is a change of 0.4 points. Comparing the whole cell also checks that the
  // value itself has no accent or weight.
  const auto rates = build({current}, {C::inflationRate}, {.summaries = {saved}});
  EXPECT_EQ(column(rates, C::inflationRate).cells.at(0),
            (ProjectionCell{"2.9%", Accent::none, std::nullopt, "+0.4%", Accent::positive}));
  EXPECT_NE(column(rates, C::inflationRate).tooltip.find("in percentage points. Blank means no change."),
            std::string::npos);
}

TEST(ProjectionColumnsTest, ABaselineOfOtherYearsAddsTheNoteButNoSecondLine) {
  // The baseline has a year, so the table counts as comparing, but 2040 matches neither row and
  // addDelta finds nothing to subtract.
  const auto columns = build({yearOf(2030, 5), yearOf(2031, 6)}, {C::netWorth}, {.summaries = {yearOf(2040, 100)}});
  for (const auto& c : columns.columns) {
    EXPECT_TRUE(
        c.tooltip.ends_with("\n\nThe smaller second line is this year's change against the saved plan. "
                            "Blank means no change."))
        << c.header;
    for (const auto& cell : c.cells) EXPECT_FALSE(cell.delta.has_value());
  }
  const auto alone = build({yearOf(2030, 5)}, {C::netWorth});
  EXPECT_EQ(column(alone, C::year).tooltip, "Calendar year of the projection period.");
}

TEST(ProjectionColumnsTest, TodaysMoneyDividesByTheInflationIndexUnlessItIsZero) {
  auto inflated = yearOf(2040, 3'000'000);
  inflated.relativeInflationIndex = 2.0;
  auto unindexed = yearOf(2041, 3'000'000);
  // Nothing can be divided by an index of 0, so the amount is expected unchanged.
  unindexed.relativeInflationIndex = 0;
  const auto today = build({inflated, unindexed}, {C::netWorth}, {}, MoneyDisplayMode::todayMoney);
  EXPECT_EQ(column(today, C::netWorth).cells.at(0).text, "$1,500,000");
  EXPECT_EQ(column(today, C::netWorth).cells.at(1).text, "$3,000,000");
  const auto future = build({inflated}, {C::netWorth}, {}, MoneyDisplayMode::futureMoney);
  EXPECT_EQ(column(future, C::netWorth).cells.at(0).text, "$3,000,000");
}

TEST(ProjectionColumnsTest, NetWorthChangeIsColouredBySignAndMediumWeight) {
  auto loss = yearOf(2030, 1);
  loss.networthChange = -1;
  auto flat = yearOf(2031, 1);
  // No change at all takes the positive accent, as the code tests for >= 0.
  flat.networthChange = 0;
  const auto columns = build({loss, flat}, {C::netWorthChange});
  EXPECT_EQ(column(columns, C::netWorthChange).cells,
            (std::vector<ProjectionCell>{{"-$1", Accent::negative, 500}, {"$0", Accent::positive, 500}}));
}

// In today's money the change is that of the real net worth: the year's end at the year's price
// level less its start at the start's, the first year starting at the run's level of 1.
TEST(ProjectionColumnsTest, NetWorthChangeInTodaysMoneyIsTheChangeOfTheRealValues) {
  // 2030 ends at 1,000,000 at a price level of 1.02 after a nominal gain of 20,000.
  auto first = yearOf(2030, 1'000'000);
  first.networthChange = 20'000;
  first.relativeInflationIndex = 1.02;
  // 2031 ends at 1,050,000 at 1.10 after a nominal gain of 50,000.
  auto second = yearOf(2031, 1'050'000);
  // 2031 starts at 1,050,000 − 50,000 = 1,000,000, and its starting price level of 1.02 is the
  // index of the summary before it. If 1.10 were used at both ends, the result would be 50,000 /
  // 1.10 = 45,455, a gain, and the loss would be missed.
  second.networthChange = 50'000;
  second.relativeInflationIndex = 1.10;

  const auto today = build({first, second}, {C::netWorthChange}, {}, MoneyDisplayMode::todayMoney);
  // 1,000,000 / 1.02 − 980,000 / 1 = 980,392.16 − 980,000 = 392.16.
  // 1,050,000 / 1.10 − 1,000,000 / 1.02 = 954,545.45 − 980,392.16 = −25,846.70: a real loss.
  EXPECT_EQ(column(today, C::netWorthChange).cells,
            (std::vector<ProjectionCell>{{"$392", Accent::positive, 500}, {"-$25,847", Accent::negative, 500}}));
  // The same summaries in nominal money are gains in both years, so the second year's accent
  // depends on the display mode alone.
  const auto future = build({first, second}, {C::netWorthChange}, {}, MoneyDisplayMode::futureMoney);
  EXPECT_EQ(column(future, C::netWorthChange).cells,
            (std::vector<ProjectionCell>{{"$20,000", Accent::positive, 500}, {"$50,000", Accent::positive, 500}}));
}

TEST(ProjectionColumnsTest, MissingFiguresReadNotAvailableOrMissingHistory) {
  auto year = yearOf(2030, 1);
  year.irmaaAssessmentStatus = engine::IrmaaAssessmentStatus::missingLookback;
  // The charge has a value here, so the test shows that the status wins over it; otherwise the
  // cell would read $0.
  year.irmaaCharge = 0;
  auto saved = yearOf(2030, 1);
  // A saved charge must not produce a change beside a cell without a figure. Comparing whole cells
  // below would catch a stray second line.
  saved.irmaaCharge = 900;
  const auto columns =
      build({year}, {C::irmaa, C::agi, C::realAssetValue, C::marginalOrdinaryRate}, {.summaries = {saved}});
  EXPECT_EQ(column(columns, C::irmaa).cells.at(0), ProjectionCell{"Missing history"});
  EXPECT_EQ(column(columns, C::agi).cells.at(0), ProjectionCell{"N/A"});
  EXPECT_EQ(column(columns, C::realAssetValue).cells.at(0), ProjectionCell{"N/A"});
  EXPECT_EQ(column(columns, C::marginalOrdinaryRate).cells.at(0), ProjectionCell{"N/A"});
  // "Missing history" counts as a value; the others are blank.
  EXPECT_EQ(columns.emptyColumns, (std::vector<ProjectionColumn>{C::realAssetValue, C::agi, C::marginalOrdinaryRate}));
}

TEST(ProjectionColumnsTest, ColumnsOfZerosAndBlanksAreEmptyAndHiddenOnRequest) {
  // FICA is $0 in both years and AGI N/A; Year and Net Worth are never empty even at $0.
  auto first = yearOf(2030, 0);
  auto second = yearOf(2031, 0);
  // AGI is now 0 in one year and missing in the other: zeros and missing figures may mix and the
  // column is still empty.
  second.federalAgi = 0;
  const app::ProjectionColumnSelection visible = {C::netWorth, C::ficaTax, C::agi, C::expenses};
  first.expensesByType = {{engine::ExpenseType::livingExpense, 40'000.0}};
  const auto shown = build({first, second}, visible);
  // AGI comes before FICA although it was requested after it, as the list follows the display
  // order.
  EXPECT_EQ(shown.emptyColumns, (std::vector<ProjectionColumn>{C::agi, C::ficaTax}));
  EXPECT_EQ(headersOf(shown), (std::vector<std::string>{"Year", "Net Worth", "AGI", "Expenses", "FICA Tax"}));

  const auto hidden = build({first, second}, visible, {}, MoneyDisplayMode::futureMoney, true);
  // Hiding takes the columns out of the table but leaves their ids in this list.
  EXPECT_EQ(hidden.emptyColumns, shown.emptyColumns);
  EXPECT_EQ(headersOf(hidden), (std::vector<std::string>{"Year", "Net Worth", "Expenses"}));

  // One change against the saved plan makes the FICA column count.
  auto savedSecond = yearOf(2031, 0);
  savedSecond.taxesByType = {{{engine::ProjectionTaxCategory::medicare}, 700.0}};
  // Only 2031 is saved, so 2030 has nothing to compare with, while 2031 changes by 0 − 700 = −700.
  // The FICA cells themselves still have no amount to show; the change alone takes the column off
  // the empty list. AGI has no saved figure and stays on it.
  const auto compared = build({first, second}, visible, {.summaries = {savedSecond}});
  EXPECT_EQ(column(compared, C::ficaTax).cells.at(1).delta, "-$700");
  EXPECT_EQ(compared.emptyColumns, (std::vector<ProjectionColumn>{C::agi}));

  const auto none = build({}, visible, {}, MoneyDisplayMode::futureMoney, true);
  // The year and the four requested columns. Without rows none of them counts as empty, so the
  // request to hide removes nothing.
  EXPECT_EQ(none.columns.size(), 5u);
  EXPECT_TRUE(none.emptyColumns.empty());
}

TEST(ProjectionColumnsTest, AgeColumnsFollowTheYearAndEndWithEachMembersLongevity) {
  engine::PlanMilestones milestones;
  milestones.users.push_back(engine::PlanUserMilestone{.userId = "ana", .longevityAge = 90});
  const std::vector<engine::UserProfile> users = {{.id = "ana", .name = "Ana", .birthYear = 1980},
                                                  {.id = "ben", .birthYear = 2072}};
  std::vector<ProjectionPeriodSummary> summaries;
  // Gives 22 rows, 2069 to 2090, beginning one year before Ana's last year and three years before
  // Ben's birth.
  for (int64_t year = 2069; year <= 2090; ++year) summaries.push_back(yearOf(year, 1));

  // Ana's last year is 2070; Ben has no milestone, so his is 2072 + 95.
  const auto columns = buildProjectionColumns({}, MoneyDisplayMode::futureMoney, false, milestones, summaries,
                                              fixedWidthText, users, {C::year, C::netWorth}, {"ana", "ben"});
  // Ben has no name, so his id heads the column.
  EXPECT_EQ(headersOf(columns), (std::vector<std::string>{"Year", "Ana", "ben", "Net Worth"}));
  const auto& ana = columns.columns[1];
  EXPECT_EQ(ana.tooltip, "Age of Ana at the end of the calendar year.");
  EXPECT_TRUE(ana.frozen);
  EXPECT_TRUE(ana.rightAligned);
  EXPECT_EQ(ana.id, C::year);
  // Rows go on for Ben's sake, so Ana's column keeps a cell for each of the 22 years. Her ages are
  // 2069 − 1980 = 89 and then 90, with blanks from 2071 on.
  EXPECT_EQ(ana.cells.size(), 22u);
  EXPECT_EQ(ana.cells[0].text, "89");
  EXPECT_EQ(ana.cells[1].text, "90");
  EXPECT_EQ(ana.cells[2].text, "");
  // Ben is born after the first rows: age 0 until then.
  EXPECT_EQ(columns.columns[2].cells[0].text, "0");
  // Row 4 is 2073, a year after his birth; row 0 would give 2069 − 2072 = −3 without the lower
  // bound.
  EXPECT_EQ(columns.columns[2].cells[4].text, "1");

  // Only Ana: rows stop after her last year; without milestones every summary is a row.
  const auto anaOnly = buildProjectionColumns({}, MoneyDisplayMode::futureMoney, false, milestones, summaries,
                                              fixedWidthText, {users[0]}, {C::netWorth}, {"ana"});
  // The rows are 2069 and 2070: with Ana alone, the household ends in her last year.
  EXPECT_EQ(column(anaOnly, C::netWorth).cells.size(), 2u);
  const auto noMilestones = buildProjectionColumns({}, MoneyDisplayMode::futureMoney, false, std::nullopt, summaries,
                                                   fixedWidthText, {users[0]}, {C::netWorth}, {"ana"});
  // 2090 − 1980 = 110: without milestones not even the default longevity ends her years.
  EXPECT_EQ(noMilestones.columns[1].cells.back().text, "110");
}

TEST(ProjectionColumnsTest, ShowsVisibleColumnsInDisplayOrderWithTheYearAlways) {
  // The request leaves out the year and names IRMAA before Total Tax and AGI; neither may affect
  // the result.
  const auto columns = build({yearOf(2030, 1)}, {C::netWorth, C::irmaa, C::totalTax, C::agi});
  EXPECT_EQ(headersOf(columns), (std::vector<std::string>{"Year", "Net Worth", "AGI", "Total Tax", "IRMAA"}));
  EXPECT_FALSE(column(columns, C::year).rightAligned);
  EXPECT_TRUE(column(columns, C::year).frozen);
  EXPECT_TRUE(column(columns, C::netWorth).frozen);
  EXPECT_FALSE(column(columns, C::agi).frozen);
  // "Total Tax" measures 9 × 7 = 63 as a header and "$0" 2 × 8 = 16 as a cell: 63 + 22.
  EXPECT_EQ(column(columns, C::totalTax).width, 85);
}

TEST(ProjectionColumnsTest, WidthFitsTheWidestOfHeaderCellsAndSecondLines) {
  // "Net Worth" is 63 wide; "$1,234,567" 80; the second line "+$1,234,566" 55.
  const auto columns = build({yearOf(2030, 1'234'567)}, {C::netWorth}, {.summaries = {yearOf(2030, 1)}});
  // The value decides: 80 + 22 = 102. The second line has 11 characters against its 10 but is set
  // smaller, so the longest text is not the widest one.
  EXPECT_EQ(column(columns, C::netWorth).width, 102);
}

// A first year that starts after January 1 says which of its figures cover the calendar year; a
// year that starts on January 1, or later than the balances' day, says nothing.
TEST(ProjectionColumnsTest, AFirstYearFromMidYearSaysWhatItsFiguresCover) {
  struct Case {
    int64_t firstYear;
    std::optional<DateTime> balancesFrom;
    std::string tooltip;
  };
  // In turn: balances from a day inside the first row's year, from January 1, from the year before
  // the first row, and from no given day. Only in the first case do the balances miss part of the
  // first row's year.
  const std::vector<Case> cases = {
      {2026, DateTime::utc(2026, 12, 25),
       "Income, expenses and taxes of 2026 cover the whole calendar year. Balances, net worth and its change count "
       "from December 25, 2026."},
      {2026, DateTime::utc(2026, 1, 1), ""},
      {2027, DateTime::utc(2026, 12, 25), ""},
      {2026, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto columns = buildProjectionColumns({}, MoneyDisplayMode::futureMoney, false, std::nullopt,
                                                {yearOf(c.firstYear, 1), yearOf(c.firstYear + 1, 2)}, fixedWidthText,
                                                {}, {C::year, C::netWorth}, {}, {}, c.balancesFrom);
    EXPECT_EQ(column(columns, C::year).cells.at(0).tooltip, c.tooltip) << c.firstYear;
    // The note belongs to the first year cell alone, so the next row and the net worth column must
    // stay without it.
    EXPECT_EQ(column(columns, C::year).cells.at(1).tooltip, "") << c.firstYear;
    EXPECT_EQ(column(columns, C::netWorth).cells.at(0).tooltip, "") << c.firstYear;
  }
}

}  // namespace
}  // namespace kestrova::ui
