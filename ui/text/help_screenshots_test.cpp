/*
 * Pins the facts about the help pictures that the page builds on: image paths, order, sizes,
 * button targets and mark positions. The tests check the data alone and open no image file.
 */
#include "ui/text/help_screenshots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

TEST(HelpScreenshots, AssetsNameTheIdAndTheBrightness) {
  // Copied out, because the list it comes from is gone at the end of this statement.
  const HelpScreenshot projection = buildHelpScreenshots()[1];
  EXPECT_EQ(projection.assetFor(true), "assets/help/projection-dark.png");
  EXPECT_EQ(projection.assetFor(false), "assets/help/projection-light.png");
  EXPECT_EQ(projection.darkAsset(), projection.assetFor(true));
  EXPECT_EQ(projection.lightAsset(), projection.assetFor(false));
}

// The how-it-works steps take the picture at their own position, and the script renders each at
// these sizes.
TEST(HelpScreenshots, ListsTheThreePicturesInStepOrder) {
  struct Expected {
    std::string id;
    double width, height;
    FaqTarget target;
    std::string actionLabel;
    std::size_t marks;
  };
  const std::vector<Expected> expected = {
      {"find-answers", 1722, 1479, FaqTarget::findAnswers, "Open Find Answers", 4},
      {"projection", 1722, 1389, FaqTarget::planProjection, "Open Projection", 4},
      {"roth-strategies", 2112, 1929, FaqTarget::planSettings, "Open Plan Settings", 3},
  };
  const std::vector<HelpScreenshot> shots = buildHelpScreenshots();
  // Both lists are indexed together below, so a different length has to stop the test.
  ASSERT_EQ(shots.size(), expected.size());
  for (std::size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(shots[i].id, expected[i].id);
    EXPECT_EQ(shots[i].width, expected[i].width);
    // Whole numbers of this size are exact in a double, so plain equality is enough.
    EXPECT_EQ(shots[i].height, expected[i].height);
    EXPECT_EQ(shots[i].target, expected[i].target);
    EXPECT_EQ(shots[i].actionLabel, expected[i].actionLabel);
    EXPECT_EQ(shots[i].marks.size(), expected[i].marks);
  }
}

TEST(HelpScreenshots, EveryMarkLiesInsideItsPicture) {
  for (const HelpScreenshot& shot : buildHelpScreenshots()) {
    for (const HelpScreenshotMark& mark : shot.marks) {
      SCOPED_TRACE(shot.id + ": " + mark.label);
      EXPECT_GE(mark.left, 0);
      EXPECT_GE(mark.top, 0);
      EXPECT_GT(mark.width, 0);
      EXPECT_GT(mark.height, 0);
      // Touching the edge is allowed: the second Roth mark starts at 0 and is 2112 wide in a
      // picture 2112 wide.
      EXPECT_LE(mark.left + mark.width, shot.width);
      EXPECT_LE(mark.top + mark.height, shot.height);
    }
  }
}

// A mark's number is its position in the list, so the order is part of what the reader sees.
TEST(HelpScreenshots, RothStrategiesMarksFollowTheLegendOrder) {
  const HelpScreenshot roth = buildHelpScreenshots()[2];
  ASSERT_EQ(roth.marks.size(), 3u);
  EXPECT_EQ(roth.marks[0].label, "The draft turns on a strategy: fill the 22% federal bracket from 2038 to 2055.");
  EXPECT_EQ(roth.marks[0].badge, HelpScreenshotBadge::bottomCorner);
  EXPECT_EQ(roth.marks[1].badge, HelpScreenshotBadge::right);
  EXPECT_EQ(roth.marks[2].label, "Save the draft, or discard it to keep the saved plan.");
  EXPECT_EQ(roth.marks[2].badge, HelpScreenshotBadge::left);
}

}  // namespace
}  // namespace kestrova::ui
