/*
 * Checks the comparison from its cells up to the widget: the wording of each kind of missing or
 * present value, a shown table taken through updates, a click and a key, and what screen readers
 * are given. The runs are built by hand because the years covered and the shortfall year come from
 * them. In the update test the order matters, as each setRows starts from the lines the one before
 * left.
 */
#include "ui/results/plan_comparison_table.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QTest>

#include "ui/controls/accessibility_test_support.h"

namespace kestrova::ui {
namespace {

using engine::DateTime;
using Texts = std::vector<QString>;

// A run from 2026 to 2065, one summary a year; with `stopYear` it ran out that year.
std::shared_ptr<const engine::PlanProjectionRun> runTo2065(std::optional<int64_t> stopYear = std::nullopt) {
  auto run = std::make_shared<engine::PlanProjectionRun>(
      engine::PlanProjectionRun{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2026)},
                                .startDate = DateTime::utc(2026, 1, 1),
                                .endDate = DateTime::utc(2065, 12, 31),
                                .runDate = DateTime::utc(2026, 1, 1)});
  // Both ends count: 2026 to 2065 gives 40 summaries, and a stop in 2041 gives 16, the year of the
  // stop included.
  for (int64_t year = 2026; year <= stopYear.value_or(2065); ++year) {
    run->summaries.push_back(
        engine::ProjectionPeriodSummary{.period = engine::Period(DateTime::utc(year, 1, 1), engine::TimeSpan::year())});
  }
  // The run stops on 1 March, within a year that already has its summary, so that year counts as
  // covered and as the first shortfall.
  if (stopYear) {
    run->status = engine::PlanProjectionStatus::outOfFunds;
    run->stoppedAt = DateTime::utc(*stopYear, 3, 1);
  }
  return run;
}

TEST(PlanComparisonCellsTest, WordsEachMissingValue) {
  struct Case {
    const char* name;
    PlanComparisonRow row;
    std::vector<PlanComparisonCell> expected;
  };
  // Builds any placeholder cell, not just the running one: the last case passes "Not available"
  // through it.
  const auto running = [](const char* text = "Running…") {
    return PlanComparisonCell{.text = QString::fromUtf8(text), .placeholder = true};
  };
  // A changeable copy, since runTo2065 hands out a const run. Without summaries there are no years
  // to count, yet the projection exists, so the years read "Not available" and the shortfall
  // "None".
  auto noYears = std::make_shared<engine::PlanProjectionRun>(*runTo2065());
  noYears->summaries.clear();
  const std::vector<Case> cases = {
      {"still running",
       {.id = "a", .name = "A"},
       {{.text = "A", .emphasised = true}, running(), {.text = "Not run", .placeholder = true}, running(), running()}},
      {"lasts its horizon",
       {.id = "b", .name = "B", .projection = runTo2065(), .endingNetWorth = 1'234'567, .successRate = 0.9996},
       {{.text = "B", .emphasised = true},
        {.text = "$1.23M"},
        {.text = "99.96%"},
        {.text = "40 years"},
        {.text = "None"}}},
      {"runs out in 2041",
       {.id = "c", .name = "C", .projection = runTo2065(2041), .endingNetWorth = 0, .successRate = 1},
       {{.text = "C", .emphasised = true},
        {.text = "$0"},
        {.text = "100%"},
        {.text = "16 years"},
        {.text = "2041", .emphasised = true}}},
      {"a run without a year",
       {.id = "d", .name = "D", .projection = noYears},
       {{.text = "D", .emphasised = true},
        running("Not available"),
        {.text = "Not run", .placeholder = true},
        running("Not available"),
        {.text = "None"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(planComparisonCells(c.row, true), c.expected) << c.name;
  // Leaving the rate out drops its cell instead of blanking it, so the line has 4 cells, not 5.
  EXPECT_EQ(planComparisonCells(cases[1].row, false).size(), 4u);
}

TEST(PlanComparisonTableTest, ShowsTheRateColumnOnlyWhileAPlanHasOneAndKeepsLinesInPlace) {
  std::vector<std::string> selected;
  PlanComparisonTable table([&selected](const std::string& id) { selected.push_back(id); });
  // The size and the showing give the rows a real place on screen, which the click below needs.
  table.resize(900, 400);
  table.show();
  std::vector<PlanComparisonRow> rows = {{.id = "p1", .name = "Base", .projection = runTo2065(), .endingNetWorth = 5e5},
                                         {.id = "p2", .name = "Early"}};
  table.setRows(rows, app::MoneyDisplayMode::todayMoney);
  EXPECT_EQ(table.headingTexts(),
            (Texts{"Plan", "Ending net worth (Today's money)", "Years covered", "First shortfall"}));
  EXPECT_EQ(table.lineTexts("p1"), (Texts{"Base", "$500K", "40 years", "None"}));
  EXPECT_EQ(table.lineTexts("p2"), (Texts{"Early", "Running…", "Running…", "Running…"}));
  // A persistent index follows its row through inserts, removals and moves but is invalidated by a
  // reset, so its staying valid shows that the update was made in place.
  const QPersistentModelIndex first = table.line("p1");

  // Early now has a run and a rate but still no net worth, so that cell goes from "Running…" to
  // "Not available". Its rate brings the column for both lines, and Base reads "Not run" there.
  rows[1].projection = runTo2065(2041);
  rows[1].successRate = 0.5;
  table.setRows(rows, app::MoneyDisplayMode::futureMoney);
  EXPECT_EQ(table.headingTexts(),
            (Texts{"Plan", "Ending net worth (Future money)", "Success rate", "Years covered", "First shortfall"}));
  EXPECT_EQ(table.lineTexts("p1"), (Texts{"Base", "$500K", "Not run", "40 years", "None"}));
  EXPECT_EQ(table.lineTexts("p2"), (Texts{"Early", "Not available", "50.0%", "16 years", "2041"}));
  EXPECT_TRUE(first.isValid());
  EXPECT_EQ(table.line("p1"), QModelIndex(first));

  QTableView* view = table.view();
  // The position is taken from the line itself, so the click does not depend on row heights or
  // column widths.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(table.line("p2")).center());
  view->setFocus();
  // The click left p2 current; making p1 current means that Space has to hand on another id, which
  // gives "p2" and then "p1".
  view->setCurrentIndex(table.line("p1"));
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(selected, (std::vector<std::string>{"p2", "p1"}));
  EXPECT_TRUE(testing::controlsWithoutNameOrKey(&table).isEmpty())
      << testing::controlsWithoutNameOrKey(&table).join("; ").toStdString();

  // The plan that stays is the one with the rate, so the column stays with it and five headings
  // remain.
  table.setRows({rows[1]}, app::MoneyDisplayMode::futureMoney);
  // Carries out deletions postponed by deleteLater, so that the checks below also run after such
  // clean-up.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(table.line("p1").isValid());
  EXPECT_EQ(table.headingTexts().size(), 5u);
}

// Screen readers meet one named table: a row per plan, a cell per figure, the headings as its
// column headers.
TEST(PlanComparisonTableTest, ScreenReadersReadANamedTableOfLines) {
  PlanComparisonTable table([](const std::string&) {});
  table.resize(900, 400);
  table.show();
  table.setRows(
      {{.id = "p1", .name = "Base", .projection = runTo2065(), .endingNetWorth = 5e5}, {.id = "p2", .name = "Early"}},
      app::MoneyDisplayMode::todayMoney);
  // The inner view is asked, not the frame around it, since the view carries the table role and
  // the accessible name.
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(table.view());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role(), QAccessible::Table);
  EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Scenario comparison"));
  QAccessibleTableInterface* grid = node->tableInterface();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->rowCount(), 2);
  // Neither plan has a rate, so screen readers meet four columns and no trace of the hidden one.
  EXPECT_EQ(grid->columnCount(), 4);
  QAccessibleInterface* cell = grid->cellAt(0, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->role(), QAccessible::Cell);
  EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("$500K"));
  // The description comes from the model's heading, money mode included, though the headings are
  // no row of their own in the count above.
  EXPECT_EQ(grid->columnDescription(1), QStringLiteral("Ending net worth (Today's money)"));
}

}  // namespace
}  // namespace kestrova::ui
