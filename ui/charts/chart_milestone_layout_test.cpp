#include "ui/charts/chart_milestone_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kestrova::ui {
namespace {

using app::ChartEventKind;
using app::ChartEventMarker;

ChartEventMarker marker(int64_t year, ChartEventKind kind, const char* label) {
  return {.year = year, .label = label, .kind = kind, .description = label};
}

std::vector<QRectF> rectsOf(const ChartMilestoneLayout& layout) {
  std::vector<QRectF> rects;
  for (const auto& placement : layout.placements) rects.push_back(placement.rect);
  return rects;
}

TEST(ChartMilestoneLayoutTest, StacksKindsSideBySideOnOneBaseLine) {
  // Two members retire in 2030 and one claims Social Security then; the money runs out in 2040,
  // whose x lies so near the right edge that its badge is pulled left and its leader slants.
  const std::vector<ChartEventMarker> events = {
      marker(2030, ChartEventKind::retirement, "A retires"), marker(2030, ChartEventKind::retirement, "B retires"),
      marker(2030, ChartEventKind::socialSecurity, "A claims"), marker(2040, ChartEventKind::runOut, "Runs out")};
  const std::map<int64_t, double> xs = {{2030, 100}, {2040, 390}};
  const auto layout = layoutChartMilestoneBadges(
      events, [&](int64_t y) { return xs.at(y); }, 28, 400);

  // Badges 28 wide with 4 between stacks: 2030 is 60 wide and centred on 100; 2040 ends at 400.
  EXPECT_EQ(rectsOf(layout), (std::vector<QRectF>{QRectF(70, 0, 28, 28), QRectF(70, 32, 28, 28),
                                                  QRectF(102, 32, 28, 28), QRectF(372, 32, 28, 28)}));
  EXPECT_EQ(layout.placements[1].marker.label, "B retires");
  ASSERT_EQ(layout.leaders.size(), 2u);
  EXPECT_EQ(layout.leaders[0].start, QPointF(100, 60));
  EXPECT_EQ(layout.leaders[0].end, QPointF(100, 72));
  EXPECT_EQ(layout.leaders[1].start, QPointF(386, 60));
  EXPECT_EQ(layout.leaders[1].end, QPointF(390, 72));
  EXPECT_EQ(layout.height, 72);
}

TEST(ChartMilestoneLayoutTest, GroupsPushedTogetherStayApartAndInside) {
  // Two years whose centres are 10 apart: the first group starts at 0, the second keeps 8 away.
  const std::vector<ChartEventMarker> events = {marker(2030, ChartEventKind::retirement, "r"),
                                                marker(2031, ChartEventKind::socialSecurity, "s")};
  const auto layout = layoutChartMilestoneBadges(
      events, [](int64_t y) { return 5.0 + 10.0 * static_cast<double>(y - 2030); }, 28, 400);
  EXPECT_EQ(rectsOf(layout), (std::vector<QRectF>{QRectF(0, 0, 28, 28), QRectF(36, 0, 28, 28)}));
  EXPECT_EQ(layout.height, 40);
}

TEST(ChartMilestoneLayoutTest, TooManyBadgesShrinkByOneFactor) {
  // 20 single-badge years in 300 pixels need 20 × 28 + 19 × 8 = 712 at full size.
  std::vector<ChartEventMarker> events;
  for (int64_t year = 2000; year < 2020; ++year) events.push_back(marker(year, ChartEventKind::retirement, "r"));
  const double width = 300;
  const auto layout = layoutChartMilestoneBadges(
      events, [](int64_t y) { return 15.0 * static_cast<double>(y - 2000); }, 28, width);
  const double factor = 300.0 / 712.0;
  ASSERT_EQ(layout.placements.size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    const QRectF rect = layout.placements[i].rect;
    EXPECT_NEAR(rect.width(), 28 * factor, 1e-9);
    EXPECT_GE(rect.left(), -1e-9);
    EXPECT_LE(rect.right(), width + 1e-9);
    if (i > 0) {
      EXPECT_NEAR(rect.left() - layout.placements[i - 1].rect.right(), 8 * factor, 1e-9);
    }
  }
  EXPECT_NEAR(layout.height, 28 * factor + 12, 1e-9);
}

TEST(ChartMilestoneLayoutTest, NoEventsTakeNoRoom) {
  const auto layout = layoutChartMilestoneBadges(
      {}, [](int64_t) { return 0.0; }, 28, 300);
  EXPECT_EQ(layout.height, 0);
  EXPECT_TRUE(layout.placements.empty());
  EXPECT_TRUE(layout.leaders.empty());
}

TEST(ChartMilestoneFrameTest, WidensTheRangeToTheEventsAndLinesYearsUpWithThePlot) {
  // A two-stack year makes a 60-wide widest group: 30 free on the right, none extra on the left.
  const std::vector<ChartEventMarker> events = {marker(2024, ChartEventKind::retirement, "r"),
                                                marker(2024, ChartEventKind::socialSecurity, "s"),
                                                marker(2050, ChartEventKind::runOut, "o")};
  const auto frame = chartMilestoneFrame(events, 2026, 2045, 28, 502);
  EXPECT_EQ(frame.minX, 2024);
  EXPECT_EQ(frame.maxX, 2050);
  EXPECT_EQ(frame.half, 30);
  EXPECT_EQ(frame.leftInset, 0);
  EXPECT_EQ(frame.plotWidth, 400);
  EXPECT_EQ(frame.yearX(2024), 72);
  EXPECT_EQ(frame.yearX(2037), 272);
  EXPECT_EQ(frame.yearX(2050), 472);

  const auto single = chartMilestoneFrame({marker(2040, ChartEventKind::runOut, "o")}, 2040, 2040, 28, 300);
  EXPECT_EQ(single.minX, 2039.5);
  EXPECT_EQ(single.maxX, 2040.5);
  EXPECT_EQ(chartMilestoneBadgeSize(1), 28);
  EXPECT_EQ(chartMilestoneBadgeSize(2), 44);
}

}  // namespace
}  // namespace kestrova::ui
