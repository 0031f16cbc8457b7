/*
 * Checks which signals the model sends when one set of rows replaces another, and on which side
 * headings and cells stand. Each case fills a fresh model, attaches Qt's model tester and a
 * recorder, and only then sets the next rows, so the first filling is not recorded. The recorded
 * texts name the kind of change and the rows or columns it covers, counted from 0.
 */
#include "ui/results/net_worth_percentile_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/item_model_test_support.h"

namespace kestrova::ui {
namespace {

using testing::ModelTesterWarnings;
using testing::recordChanges;
using PercentileRows = std::vector<NetWorthPercentileRow>;

// The last amount is a text without money: the model treats both cells as plain text.
PercentileRows threePercentiles() {
  return {{"Top 10%", "$2,500,000"}, {"Median", "$800,000"}, {"Bottom 10%", "depleted 2051"}};
}

// Each percentile keeps its row while it stays: the next rows are told as the lines they add,
// remove and move and the cells they change, and Qt's model tester finds every step consistent.
TEST(NetWorthPercentileModelTest, NextRowsAreToldAsTheChangesTheyMake) {
  PercentileRows otherMoney = threePercentiles();
  otherMoney[0].netWorth = "$5,000,000";
  otherMoney[1].netWorth = "$1,600,000";
  PercentileRows oneMore = threePercentiles();
  // Goes in before "Bottom 10%", so the new line is row 2 and the only step expected is "rows+
  // 2-2".
  oneMore.insert(oneMore.begin() + 2, {"Bottom 25%", "$300,000"});
  PercentileRows oneLess = threePercentiles();
  oneLess.erase(oneLess.begin() + 1);
  // "Median" and "Top 10%" trade places, which is told as one move of row 1 to the front and not
  // as a removal and an insertion.
  const PercentileRows medianFirst = {threePercentiles()[1], threePercentiles()[0], threePercentiles()[2]};
  PercentileRows repeated = threePercentiles();
  // Now two lines share the key "Median", which rules out matching by label and makes setRows
  // reset the model.
  repeated[2].percentile = "Median";

  struct Case {
    const char* label;
    PercentileRows before;
    PercentileRows next;
    std::vector<std::string> expected;
  };
  // In the other money "depleted 2051" stays the same, so only rows 0 and 1 report a change, each
  // for its net worth cell alone.
  const std::vector<Case> cases = {
      {"the same rows", threePercentiles(), threePercentiles(), {}},
      {"the other money", threePercentiles(), otherMoney, {"cells 1-1 of rows 0-0", "cells 1-1 of rows 1-1"}},
      {"a percentile between others", threePercentiles(), oneMore, {"rows+ 2-2"}},
      {"a percentile less", threePercentiles(), oneLess, {"rows- 1-1"}},
      {"every percentile gone", threePercentiles(), {}, {"rows- 0-2"}},
      {"the first percentiles", {}, threePercentiles(), {"rows+ 0-2"}},
      {"another order", threePercentiles(), medianFirst, {"move 1-1 to 0"}},
      {"a label twice", threePercentiles(), repeated, {"reset"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    const ModelTesterWarnings warnings;
    NetWorthPercentileModel model;
    model.setRows(testCase.before);
    // In this mode the tester reports an inconsistency as a warning and does not abort, so the
    // case can go on and check that none was seen.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<std::string> told;
    recordChanges(model, told);

    model.setRows(testCase.next);

    EXPECT_EQ(told, testCase.expected);
    EXPECT_EQ(ModelTesterWarnings::seen(), std::vector<std::string>{});
    // Asserted, because the loop below uses the model's row numbers to index the expected rows.
    ASSERT_EQ(model.rowCount(), static_cast<int>(testCase.next.size()));
    ASSERT_EQ(model.columnCount(), 2);
    // The contents are compared as well, since the right signals alone would not show that the
    // right texts were stored.
    for (int row = 0; row < model.rowCount(); ++row) {
      const NetWorthPercentileRow& expected = testCase.next[static_cast<size_t>(row)];
      EXPECT_EQ(model.index(row, 0).data().toString(), expected.percentile) << row;
      EXPECT_EQ(model.index(row, 1).data().toString(), expected.netWorth) << row;
    }
  }
}

// "Percentile" and its labels stand left, "Net worth" and the amounts right.
TEST(NetWorthPercentileModelTest, HeadingsAndCellsTakeTheirColumnsSide) {
  NetWorthPercentileModel model;
  model.setRows(threePercentiles());
  // The model joins vertical centring to the side, so only the horizontal part is compared.
  const auto side = [](const QVariant& alignment) {
    return alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
  };
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Percentile"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Net worth"));
  EXPECT_EQ(side(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole)), Qt::AlignLeft);
  EXPECT_EQ(side(model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole)), Qt::AlignRight);
  for (int row = 0; row < model.rowCount(); ++row) {
    EXPECT_EQ(side(model.index(row, 0).data(Qt::TextAlignmentRole)), Qt::AlignLeft);
    EXPECT_EQ(side(model.index(row, 1).data(Qt::TextAlignmentRole)), Qt::AlignRight);
  }
}

}  // namespace
}  // namespace kestrova::ui
