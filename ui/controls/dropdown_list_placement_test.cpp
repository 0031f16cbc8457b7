/*
 * Checks dropdownListGeometry on plain rectangles, so no combo box has to be opened.
 */
#include "ui/controls/dropdown_list_placement.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(DropdownListPlacementTest, TheListStaysInsideTheWindowAndUnderItsHeight) {
  struct Case {
    const char* what;
    QRect window;
    int fieldTop;
    int listHeight;
    std::optional<int> maxHeight;
    int top;
    int height;
  };
  const QRect window(0, 0, 800, 600);
  // The field is 40 tall. At 450 it leaves 110 below and 450 above, so a list held to 400 goes
  // above, from 450 - 400 = 50. At 250 it leaves 310 below and 250 above; 1100 fits neither, so it
  // is cut to 310 and starts at 290.
  const Case cases[] = {
      {"fits under the field", window, 100, 320, std::nullopt, 140, 320},
      {"cut to the host's height", window, 100, 1100, 400, 140, 400},
      {"above a field near the bottom", window, 450, 1100, 400, 50, 400},
      {"cut to the roomier side", window, 250, 1100, std::nullopt, 290, 310},
      {"above, in a window away from the screen's corner", QRect(1000, 200, 800, 600), 700, 300, 400, 400, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect field(c.window.left() + 100, c.fieldTop, 200, 40);
    const QRect list(c.window.left() + 100, 0, 200, c.listHeight);
    const QRect placed = dropdownListGeometry(list, field, c.window, c.maxHeight);
    EXPECT_EQ(placed, QRect(list.left(), c.top, list.width(), c.height));
    EXPECT_TRUE(c.window.contains(placed));
  }
}

}  // namespace
}  // namespace kestrova::ui
