/*
 * Checks how the tile model reports its changes and how it handles ticks. The first test moves a
 * fresh model from the same three tiles to another set, and compares the recorded signals and then
 * every row with what is expected. The second plays the owner's part: it asks for ticks, sees that
 * nothing shows yet, then sends the tiles that hold them. Qt's model tester watches the model in
 * both.
 */
#include "ui/results/picker_tile_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>
#include <vector>

#include "ui/controls/item_model_test_support.h"

namespace kestrova::ui {
namespace {

using testing::ModelTesterWarnings;
using testing::recordChanges;

// The key differs from the id, so a lookup that mixes up the two finds nothing.
PickerTile tile(const std::string& id, const char* title, bool ticked = false) {
  return {.id = id,
          .key = QStringLiteral("tile-") + QString::fromStdString(id),
          .title = QString::fromUtf8(title),
          .ticked = ticked};
}

// Year (fixed), AGI (ticked) and Income.
std::vector<PickerTile> threeColumns() {
  PickerTile year = tile("year", "Year", true);
  year.fixed = true;
  year.subtitle = QStringLiteral("Always shown");
  return {year, tile("agi", "AGI", true), tile("income", "Income")};
}

// Each tile keeps its row while it stays: another set of tiles is told as the rows it adds and
// removes and the tiles it changes, and Qt's model tester finds every step consistent.
TEST(PickerTileModelTest, AnotherSetOfTilesIsToldAsTheChangesItMakes) {
  std::vector<PickerTile> incomeTicked = threeColumns();
  incomeTicked[2].ticked = true;
  std::vector<PickerTile> agiNoted = threeColumns();
  agiNoted[1].subtitle = QStringLiteral("No values in this plan");
  std::vector<PickerTile> oneMore = threeColumns();
  // Lands between Year and AGI, so the one new row is row 1 and the later tiles only move down.
  oneMore.insert(oneMore.begin() + 1, tile("netWorth", "Net Worth"));
  std::vector<PickerTile> twoMoreAtTheEnd = threeColumns();
  twoMoreAtTheEnd.push_back(tile("niit", "NIIT"));
  twoMoreAtTheEnd.push_back(tile("irmaa", "IRMAA"));
  std::vector<PickerTile> oneLess = threeColumns();
  oneLess.erase(oneLess.begin() + 1);
  // AGI gone, Income ticked, NIIT first.
  std::vector<PickerTile> mixed = {tile("niit", "NIIT"), threeColumns()[0], tile("income", "Income", true)};
  // The ids are the same three, so only their order can cause the reset.
  std::vector<PickerTile> reordered = {threeColumns()[2], threeColumns()[0], threeColumns()[1]};
  std::vector<PickerTile> repeatedId = threeColumns();
  // Only the id repeats. The key is still "tile-income", so looking up rows by key below stays
  // unambiguous.
  repeatedId[2].id = "agi";

  struct Case {
    const char* label;
    std::vector<PickerTile> next;
    std::vector<std::string> expected;
  };
  // Row numbers are those at the time of each step. In the mixed case AGI leaves row 1, giving
  // Year, Income; NIIT enters at row 0, giving NIIT, Year, Income; so Income's new tick is told
  // for row 2.
  const std::vector<Case> cases = {
      {"the same tiles", threeColumns(), {}},
      {"one tick", incomeTicked, {"cells 0-0 of rows 2-2"}},
      {"a note", agiNoted, {"cells 0-0 of rows 1-1"}},
      {"a tile between others", oneMore, {"rows+ 1-1"}},
      {"two tiles at the end", twoMoreAtTheEnd, {"rows+ 3-4"}},
      {"a tile less", oneLess, {"rows- 1-1"}},
      {"every tile gone", {}, {"rows- 0-2"}},
      {"one gone, one added, one ticked", mixed, {"rows- 1-1", "rows+ 0-0", "cells 0-0 of rows 2-2"}},
      {"another order", reordered, {"reset"}},
      {"an id twice", repeatedId, {"reset"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    const ModelTesterWarnings warnings;
    PickerTileModel model;
    model.setTiles(threeColumns());
    // In Warning mode the tester logs what it finds instead of failing the test, so the check of
    // seen() below is what fails the case.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<std::string> told;
    // Recording starts after the first tiles are in, or their arrival would be among the changes
    // told.
    recordChanges(model, told);

    model.setTiles(testCase.next);

    EXPECT_EQ(told, testCase.expected);
    EXPECT_EQ(ModelTesterWarnings::seen(), std::vector<std::string>{});
    EXPECT_EQ(model.tiles(), testCase.next);
    // Asserted, not expected, because the loop uses the model's rows to index the expected tiles.
    ASSERT_EQ(model.rowCount(), static_cast<int>(testCase.next.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
      const PickerTile& expected = testCase.next[static_cast<size_t>(row)];
      const QModelIndex index = model.index(row);
      EXPECT_EQ(index.data().toString(), expected.title);
      EXPECT_EQ(index.data(Qt::CheckStateRole).value<Qt::CheckState>(), expected.ticked ? Qt::Checked : Qt::Unchecked);
      EXPECT_EQ(index.data(PickerTileModel::KeyRole).toString(), expected.key);
      EXPECT_EQ(model.rowOfKey(expected.key), row);
    }
  }
}

// The user's tick is passed on, and shows once the owner's next tiles hold it; a fixed tile keeps
// its tick and takes no keyboard or mouse, so a screen reader reads it as an unavailable ticked box.
TEST(PickerTileModelTest, TheUserTicksTheTilesThatAreNotFixed) {
  const ModelTesterWarnings warnings;
  PickerTileModel model;
  model.setTiles(threeColumns());
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  QSignalSpy toggled(&model, &PickerTileModel::tileToggled);
  const auto tick = [&model](int row) { return model.index(row).data(Qt::CheckStateRole).value<Qt::CheckState>(); };

  // Income is stored unticked and AGI ticked, so both calls ask for a real change and are passed
  // on. Year is fixed and refuses.
  EXPECT_TRUE(model.setData(model.index(2), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(model.setData(model.index(1), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(model.setData(model.index(0), Qt::Unchecked, Qt::CheckStateRole));
  // Already so: nothing to pass on.
  EXPECT_FALSE(model.setData(model.index(1), Qt::Checked, Qt::CheckStateRole));
  EXPECT_FALSE(model.setData(model.index(2), QStringLiteral("Income, again"), Qt::DisplayRole));
  // The two refusals that follow add no signal. The count is asserted because at() below needs
  // both entries.
  ASSERT_EQ(toggled.count(), 2);
  EXPECT_EQ(toggled.at(0).at(0).value<std::string>(), "income");
  EXPECT_EQ(toggled.at(1).at(0).value<std::string>(), "agi");
  // Income was asked for but the owner has not answered, so the old tick still shows.
  EXPECT_EQ(tick(2), Qt::Unchecked);

  std::vector<PickerTile> answer = threeColumns();
  answer[1].ticked = false;
  answer[2].ticked = true;
  model.setTiles(answer);
  EXPECT_EQ(tick(0), Qt::Checked);
  EXPECT_EQ(tick(1), Qt::Unchecked);
  EXPECT_EQ(tick(2), Qt::Checked);
  // Not enabled but still checkable: that pair makes the fixed tile read as an unavailable box and
  // not as plain text.
  EXPECT_FALSE(model.flags(model.index(0)).testFlag(Qt::ItemIsEnabled));
  EXPECT_TRUE(model.flags(model.index(0)).testFlag(Qt::ItemIsUserCheckable));
  EXPECT_TRUE(model.flags(model.index(1)).testFlag(Qt::ItemIsEnabled));
  EXPECT_EQ(model.index(0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Always shown"));
  EXPECT_EQ(ModelTesterWarnings::seen(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestrova::ui
