/*
 * Checks the pinning and wheel arithmetic with plain numbers, without widgets or a running
 * application. Each test runs a table of named cases through one function, and SCOPED_TRACE puts
 * the case's name into a failure message.
 */
#include "ui/results/projection_table_scrolling.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(ProjectionTableScrollingTest, TheHeaderSticksToTheTopUntilTheTableEnds) {
  struct Case {
    const char* what;
    int slotTop;
    int tableBottom;
    int top;
  };
  constexpr int header = 40;
  // The third case shows the push: the slot at -1000 is held at 0, but the table ends at 25, so a
  // header of 40 goes to 25 - 40 = -15.
  const Case cases[] = {
      {"slot in view", 120, 900, 120},
      {"slot scrolled past", -300, 600, 0},
      {"last row near the top pushes it up", -1000, 25, -15},
      {"table above the view", -2000, -100, -140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pinnedTableHeaderTop(c.slotTop, header, c.tableBottom), c.top);
  }
}

TEST(ProjectionTableScrollingTest, TheScrollBarSticksToTheBottomWhileTheRowsReachIt) {
  struct Case {
    const char* what;
    int rowsTop;
    int slotTop;
    int top;
  };
  constexpr int bar = 12;
  constexpr int viewport = 700;
  // The bar sticks at 700 - 12 = 688. A slot at exactly 688 counts as in view, and rows starting
  // at exactly 688 already reach the bar; at 750 they don't, so it stays in its slot at 2500.
  const Case cases[] = {
      {"slot in view", 100, 500, 500},
      {"slot just in view", 100, 688, 688},
      {"rows cut by the bottom edge", 100, 1800, 688},
      {"rows scrolled above the top", -1500, 300, 300},
      {"rows start at the bar's place", 688, 2400, 688},
      {"rows below the view", 750, 2500, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pinnedTableScrollBarTop(c.rowsTop, c.slotTop, bar, viewport), c.top);
  }
}

TEST(ProjectionTableScrollingTest, ShiftOrATiltedWheelMovesTheTableSideways) {
  struct Case {
    const char* what;
    QPoint angle;
    QPoint pixels;
    Qt::KeyboardModifiers modifiers;
    int sideways;
  };
  // Angles are halved and the sign turned, so -120 gives 60. Pixels win when present: -45 gives
  // 45, whatever the angle says. A sideways part is used before Shift is looked at, hence -120 for
  // the tilt of 240 with Shift.
  const Case cases[] = {
      {"a plain notch scrolls the page", {0, -120}, {}, Qt::NoModifier, 0},
      {"shift and a notch down go right", {0, -120}, {}, Qt::ShiftModifier, 60},
      {"shift and a notch up go left", {0, 120}, {}, Qt::ShiftModifier, -60},
      {"a wheel tilted right", {-120, 0}, {}, Qt::NoModifier, 60},
      {"a wheel tilted left with shift", {240, 0}, {}, Qt::ShiftModifier, -120},
      {"a touchpad swipe", {-90, 6}, {-45, 3}, Qt::NoModifier, 45},
      {"a touchpad scroll with shift", {0, -60}, {0, -30}, Qt::ShiftModifier, 30},
      {"a touchpad scroll down", {0, -60}, {0, -30}, Qt::NoModifier, 0},
      {"control alone", {0, -120}, {}, Qt::ControlModifier, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sidewaysWheelPixels(c.angle, c.pixels, c.modifiers), c.sideways);
  }
}

}  // namespace
}  // namespace kestrova::ui
