#include "ui/results/picker_tile_grid.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "ui/results/picker_tile_model.h"

namespace kestrova::ui {
namespace {

// Seven tiles, the first fixed.
std::vector<PickerTile> sevenTiles() {
  std::vector<PickerTile> tiles;
  for (int i = 0; i < 7; ++i) {
    const std::string id = "t" + std::to_string(i);
    tiles.push_back({.id = id, .key = QString::fromStdString(id), .title = QStringLiteral("Tile %1").arg(i)});
  }
  tiles[0].fixed = tiles[0].ticked = true;
  tiles[0].subtitle = QStringLiteral("Always shown");
  return tiles;
}

struct GridFixture : ::testing::Test {
  PickerTileModel tiles;
  PickerTileGrid grid{&tiles, QStringLiteral("grid"), QStringLiteral("Tiles")};

  void showAt(int width) {
    tiles.setTiles(sevenTiles());
    grid.resize(width, 300);
    grid.show();
    QApplication::processEvents();
    grid.doItemsLayout();
  }
  QRect rectOf(int row) const { return grid.visualRect(tiles.index(row)); }
};

// Three tiles a line from 680 pixels, two from 440, else one; each takes an even share of the
// width less 8 pixels between tiles, and the grid is as tall as its lines.
TEST_F(GridFixture, TilesStandAsManyToALineAsTheWidthTakes) {
  struct Case {
    int width;
    std::vector<int> lefts;
  };
  const std::vector<Case> cases = {
      {700, {0, 236, 472}},  // (700 − 16) / 3 = 228
      {500, {0, 254}},       // (500 − 8) / 2 = 246
      {400, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    showAt(c.width);
    const int perLine = static_cast<int>(c.lefts.size());
    for (int row = 0; row < tiles.rowCount(); ++row) {
      EXPECT_EQ(rectOf(row).left(), c.lefts[static_cast<size_t>(row % perLine)]) << row;
      EXPECT_EQ(rectOf(row).top(), rectOf(row - row % perLine).top()) << row;
    }
    EXPECT_GT(rectOf(perLine).top(), rectOf(0).bottom());
    EXPECT_EQ(grid.height(), rectOf(tiles.rowCount() - 1).bottom() + 1 - 8);
  }
}

// Arrow keys move between tiles and Space asks for the tick of the current one, as a click
// anywhere on a tile does; the fixed tile takes neither.
TEST_F(GridFixture, TheKeyboardAndTheMouseTickTiles) {
  showAt(700);
  QSignalSpy toggled(&tiles, &PickerTileModel::tileToggled);
  grid.setFocus();
  grid.setCurrentIndex(tiles.index(1));
  QTest::keyClick(&grid, Qt::Key_Right);
  EXPECT_EQ(grid.currentIndex().row(), 2);
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.currentIndex().row(), 5);
  QTest::keyClick(&grid, Qt::Key_Space);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rectOf(3).center());
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rectOf(0).center());
  ASSERT_EQ(toggled.count(), 2);
  EXPECT_EQ(toggled.at(0).at(0).value<std::string>(), "t5");
  EXPECT_EQ(toggled.at(1).at(0).value<std::string>(), "t3");
  EXPECT_EQ(grid.currentIndex().row(), 3);
}

// A screen reader meets a named list of check items, each ticked or not, with its note as
// description: the fixed one says "Always shown".
TEST_F(GridFixture, AScreenReaderReadsAListOfTicks) {
  showAt(700);
  std::vector<PickerTile> next = sevenTiles();
  next[2].ticked = true;
  tiles.setTiles(next);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&grid);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Tiles"));
  ASSERT_EQ(list->childCount(), 7);
  struct Case {
    int row;
    bool checked;
    QString description;
  };
  for (const Case& c :
       std::vector<Case>{{0, true, QStringLiteral("Always shown")}, {1, false, QString()}, {2, true, QString()}}) {
    SCOPED_TRACE(c.row);
    QAccessibleInterface* item = list->child(c.row);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Tile %1").arg(c.row));
    EXPECT_TRUE(item->state().checkable);
    EXPECT_EQ(static_cast<bool>(item->state().checked), c.checked);
    EXPECT_EQ(item->text(QAccessible::Description), c.description);
  }
}

}  // namespace
}  // namespace kestrova::ui
