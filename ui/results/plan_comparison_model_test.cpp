/*
 * Checks which changes the comparison model tells when its rows are set a second time, what it
 * holds afterwards, and the look of single cells. The first test gives each case a fresh model and
 * fills it before recording starts, so that only the second setRows is compared with the expected
 * strings. Expected texts come from planComparisonCells and planComparisonHeadings, so that test
 * proves agreement with them, not their wording.
 */
#include "ui/results/plan_comparison_model.h"

#include <gtest/gtest.h>

#include <QFont>
#include <string>
#include <vector>

#include "ui/controls/item_model_test_support.h"
#include "ui/results/projection_run_test_support.h"

namespace kestrova::ui {
namespace {

using testing::ModelTesterWarnings;
using testing::projectionRunOf;
using testing::recordChanges;
using ComparisonRows = std::vector<PlanComparisonRow>;

// Base lasts, Early is still running, Late runs out; none simulated.
ComparisonRows threePlans() {
  // No row has a success rate, so a model filled with these has four columns. Late's net worth is
  // a present 0, not a missing value.
  return {{.id = "base", .name = "Base", .projection = projectionRunOf(10), .endingNetWorth = 5e5},
          {.id = "early", .name = "Early"},
          {.id = "late", .name = "Late", .projection = projectionRunOf(10, true), .endingNetWorth = 0}};
}

// Each plan keeps its row while it stays: the next rows are told as the lines they add, remove
// and move, the cells they change, the success rate's column and the heading, and Qt's model
// tester finds every step consistent.
TEST(PlanComparisonModelTest, NextRowsAreToldAsTheChangesTheyMake) {
  // The projection and the net worth together replace three "Running…" cells, so one span over
  // columns 1-3 is expected; the name in column 0 stays.
  ComparisonRows earlyRan = threePlans();
  earlyRan[1].projection = projectionRunOf(10);
  earlyRan[1].endingNetWorth = 7e5;
  ComparisonRows oneMore = threePlans();
  // The copy takes row 1 and pushes Early and Late down with their cells unchanged, so an
  // insertion is all that is expected.
  oneMore.insert(oneMore.begin() + 1, {.id = "copy", .name = "Base (Copy)"});
  ComparisonRows oneLess = threePlans();
  oneLess.erase(oneLess.begin() + 1);
  // Late goes from row 2 to the front while Base and Early keep their order, so a single move is
  // enough.
  const ComparisonRows lateFirst = {threePlans()[2], threePlans()[0], threePlans()[1]};
  ComparisonRows lateSimulated = threePlans();
  // Two changes follow in this order: the column arrives showing the held "Not run" cells, then
  // Late's own cell in row 2 changes to its rate.
  lateSimulated[2].successRate = 0.5;
  ComparisonRows renamed = threePlans();
  renamed[0].name = "Base, renamed";
  // Two lines with the key "base" cannot be matched by id, which forces the reset.
  ComparisonRows repeated = threePlans();
  repeated[2].id = "base";

  struct Case {
    const char* label;
    ComparisonRows before;
    ComparisonRows next;
    app::MoneyDisplayMode mode;
    std::vector<std::string> expected;
  };
  // Each model is first filled in today's money, so a case in future money is the one that expects
  // a heading change.
  const auto today = app::MoneyDisplayMode::todayMoney;
  const std::vector<Case> cases = {
      {"the same rows", threePlans(), threePlans(), today, {}},
      {"a projection arrives", threePlans(), earlyRan, today, {"cells 1-3 of rows 1-1"}},
      {"a name changes", threePlans(), renamed, today, {"cells 0-0 of rows 0-0"}},
      {"a plan between others", threePlans(), oneMore, today, {"rows+ 1-1"}},
      {"a plan less", threePlans(), oneLess, today, {"rows- 1-1"}},
      {"every plan gone", threePlans(), {}, today, {"rows- 0-2"}},
      {"another order", threePlans(), lateFirst, today, {"move 2-2 to 0"}},
      {"the first success rate", threePlans(), lateSimulated, today, {"columns+ 2-2", "cells 2-2 of rows 2-2"}},
      {"the last success rate gone", lateSimulated, threePlans(), today, {"columns- 2-2"}},
      {"the other money", threePlans(), threePlans(), app::MoneyDisplayMode::futureMoney, {"headers 1-1"}},
      {"a plan gone and the rate with it", lateSimulated, oneLess, today, {"columns- 2-2", "rows- 1-1"}},
      {"an id twice", threePlans(), repeated, today, {"reset"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    const ModelTesterWarnings warnings;
    PlanComparisonModel model;
    model.setRows(testCase.before, today);
    // In this mode the tester logs an inconsistency instead of failing the test, so the collected
    // warnings are compared with an empty list below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<std::string> told;
    // Connected after the first fill, or the initial rows would stand in the record too.
    recordChanges(model, told);

    model.setRows(testCase.next, testCase.mode);

    EXPECT_EQ(told, testCase.expected);
    EXPECT_EQ(ModelTesterWarnings::seen(), std::vector<std::string>{});
    // Whatever it told, it now holds the next rows' lines under their headings.
    const bool rate = planComparisonShowsSuccessRate(testCase.next);
    const std::vector<QString> headings = planComparisonHeadings(testCase.mode, rate);
    // The counts are asserted rather than expected because the loops below index the headings and
    // the next rows by them.
    ASSERT_EQ(model.columnCount(), static_cast<int>(headings.size()));
    ASSERT_EQ(model.rowCount(), static_cast<int>(testCase.next.size()));
    for (int column = 0; column < model.columnCount(); ++column) {
      EXPECT_EQ(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                headings[static_cast<size_t>(column)]);
    }
    for (int row = 0; row < model.rowCount(); ++row) {
      const PlanComparisonRow& expected = testCase.next[static_cast<size_t>(row)];
      EXPECT_EQ(model.planId(row), expected.id);
      const std::vector<PlanComparisonCell> cells = planComparisonCells(expected, rate);
      for (int column = 0; column < model.columnCount(); ++column) {
        // The cells are built with the same rate flag as the headings, so a visible column number
        // is also the index into them.
        EXPECT_EQ(model.index(row, column).data().toString(), cells[static_cast<size_t>(column)].text)
            << row << ":" << column;
      }
    }
  }
}

// A placeholder is italic and muted, a stressed figure semi-bold, other cells keep the view's
// font; the plan's name stands left, the figures right.
TEST(PlanComparisonModelTest, CellsCarryTheirLookAndPlace) {
  PlanComparisonModel model;
  model.setRows(threePlans(), app::MoneyDisplayMode::todayMoney);
  // Returns the bare QVariant, so that a cell that sets no font can be told from one that sets a
  // default font.
  const auto font = [&model](int row, int column) { return model.index(row, column).data(Qt::FontRole); };
  const auto placeholder = [&model](int row, int column) {
    return model.index(row, column).data(PlanComparisonModel::PlaceholderRole).toBool();
  };
  // Early's "Running…" and Late's shortfall year, "2036".
  EXPECT_EQ(model.index(1, 1).data().toString(), QString::fromUtf8("Running…"));
  EXPECT_TRUE(placeholder(1, 1));
  EXPECT_TRUE(font(1, 1).value<QFont>().italic());
  // Without a rate column, column 3 is the first shortfall, which the model reads from the line's
  // cell 4.
  EXPECT_EQ(model.index(2, 3).data().toString(), QStringLiteral("2036"));
  EXPECT_FALSE(placeholder(2, 3));
  EXPECT_EQ(font(2, 3).value<QFont>().weight(), QFont::DemiBold);
  EXPECT_FALSE(font(2, 3).value<QFont>().italic());
  EXPECT_EQ(font(0, 0).value<QFont>().weight(), QFont::DemiBold);
  // Base's "$500K".
  EXPECT_FALSE(font(0, 1).isValid());
  EXPECT_FALSE(placeholder(0, 1));
  // The mask drops the vertical centring that the same role carries.
  EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
  for (int column = 1; column < model.columnCount(); ++column) {
    EXPECT_EQ(model.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
  }
}

}  // namespace
}  // namespace kestrova::ui
