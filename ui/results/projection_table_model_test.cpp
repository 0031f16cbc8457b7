#include "ui/results/projection_table_model.h"

#include <gtest/gtest.h>

#include <QPersistentModelIndex>
#include <string>
#include <vector>

#include "ui/controls/item_model_test_support.h"

namespace kestrova::ui {
namespace {

using C = app::ProjectionColumn;
using testing::ModelTesterWarnings;
using testing::recordChanges;

// A column whose cells read its header and the row: "nw0", "nw1", …
ProjectionColumnRender column(C id, const std::string& header, int rows, bool frozen = false) {
  ProjectionColumnRender render{.id = id, .header = header, .width = 80, .frozen = frozen};
  for (int row = 0; row < rows; ++row) render.cells.push_back({.text = header + std::to_string(row)});
  return render;
}

ProjectionColumns table(std::vector<ProjectionColumnRender> columns) {
  return {.columns = std::move(columns)};
}

// Three years of the year, net worth and AGI columns, as the table starts.
ProjectionColumns threeYears(int rows = 3) {
  return table({column(C::year, "y", rows, true), column(C::netWorth, "nw", rows, true), column(C::agi, "agi", rows)});
}

// Rows are years and stay rows: another input is told as the rows, columns and cells it changes,
// and Qt's model tester finds every step consistent.
TEST(ProjectionTableModelTest, AnotherInputIsToldAsTheChangesItMakes) {
  ProjectionColumns otherMoney = threeYears();
  otherMoney.columns[1].cells[2].text = "nw2 in future money";
  ProjectionColumns withoutAgi = table({column(C::year, "y", 3, true), column(C::netWorth, "nw", 3, true)});
  ProjectionColumns incomeShown = threeYears();
  incomeShown.columns.insert(incomeShown.columns.begin() + 2, column(C::income, "inc", 3));
  ProjectionColumns newTooltip = threeYears();
  newTooltip.columns[2].tooltip = "Adjusted gross income";
  ProjectionColumns wider = threeYears();
  wider.columns[1].width = 120;

  struct Case {
    const char* label;
    ProjectionColumns next;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"the same input", threeYears(), {}},
      {"one cell in another money mode", otherMoney, {"cells 1-1 of rows 2-2"}},
      {"two more years",
       threeYears(5),
       {"rows+ 3-4", "cells 0-0 of rows 3-4", "cells 1-1 of rows 3-4", "cells 2-2 of rows 3-4"}},
      {"a year less", threeYears(2), {"rows- 2-2"}},
      {"a column hidden", withoutAgi, {"columns- 2-2"}},
      {"a column shown between others", incomeShown, {"columns+ 2-2"}},
      {"a header's tooltip", newTooltip, {"headers 2-2"}},
      {"a wider column", wider, {"headers 1-1"}},
      {"no column in common", table({column(C::expenses, "exp", 3)}), {"reset"}},
      {"no columns at all", {}, {"reset"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    const ModelTesterWarnings warnings;
    ProjectionTableModel model;
    model.setColumns(threeYears());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<std::string> told;
    recordChanges(model, told);

    model.setColumns(testCase.next);

    EXPECT_EQ(told, testCase.expected);
    EXPECT_EQ(ModelTesterWarnings::seen(), std::vector<std::string>{});
    // Whatever it told, it now holds the input.
    ASSERT_EQ(model.columnCount(), static_cast<int>(testCase.next.columns.size()));
    for (int at = 0; at < model.columnCount(); ++at) {
      const ProjectionColumnRender& expected = testCase.next.columns[static_cast<size_t>(at)];
      EXPECT_EQ(model.headerData(at, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), expected.header);
      ASSERT_EQ(model.rowCount(), static_cast<int>(expected.cells.size()));
      for (int row = 0; row < model.rowCount(); ++row) {
        EXPECT_EQ(model.data(model.index(row, at), Qt::DisplayRole).toString().toStdString(),
                  expected.cells[static_cast<size_t>(row)].text);
      }
    }
  }
}

// A view's hold on a cell outlives a new input that keeps the cell's row and column.
TEST(ProjectionTableModelTest, AHeldCellFollowsItsRowAndColumnThroughAnotherInput) {
  ProjectionTableModel model;
  model.setColumns(threeYears());
  const QPersistentModelIndex held(model.index(1, 2));
  ProjectionColumns next = threeYears();
  next.columns.erase(next.columns.begin() + 1);
  next.columns[1].cells[1].text = "agi1 changed";
  model.setColumns(next);
  ASSERT_TRUE(held.isValid());
  EXPECT_EQ(held.row(), 1);
  EXPECT_EQ(held.column(), 1);
  EXPECT_EQ(held.data().toString(), QStringLiteral("agi1 changed"));
}

// A cell that says what it covers tells it as its tooltip and to screen readers; the others say nothing.
TEST(ProjectionTableModelTest, ACellsCoverageIsItsTooltipAndAccessibleDescription) {
  ProjectionColumns columns = threeYears();
  columns.columns[0].cells[0].tooltip = "Balances count from December 25, 2026.";
  ProjectionTableModel model;
  model.setColumns(std::move(columns));
  for (const int role : {int(Qt::ToolTipRole), int(Qt::AccessibleDescriptionRole)}) {
    EXPECT_EQ(model.data(model.index(0, 0), role).toString(), QStringLiteral("Balances count from December 25, 2026."));
    EXPECT_FALSE(model.data(model.index(1, 0), role).isValid());
    EXPECT_FALSE(model.data(model.index(0, 1), role).isValid());
  }
}

}  // namespace
}  // namespace kestrova::ui
