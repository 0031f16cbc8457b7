/*
 * Places event badges over a chart and finds the horizontal frame that lines their years up with
 * the plot. Both tasks group events by year and kind with the same helpers. The frame reserves
 * margins for the widest group at full size; the layout picks one shrink factor, settles the
 * groups in two passes, then emits badges and leaders. Groups keep their order of first
 * appearance, so the layout needs events in ascending years.
 */
#include "ui/charts/chart_milestone_layout.h"

#include <algorithm>

#include "ui/charts/chart_geometry.h"

namespace kestrova::ui {
namespace {

constexpr double stackGap = 4;
constexpr double yearGap = 8;
// Added unscaled even when badges and gaps shrink.
constexpr double leaderLength = 12;

// The events of one year, split into stacks by kind in order of first appearance.
struct YearGroup {
  int64_t year = 0;
  std::vector<std::vector<app::ChartEventMarker>> stacks;
};

std::vector<YearGroup> groupByYearAndKind(const std::vector<app::ChartEventMarker>& events) {
  std::vector<YearGroup> groups;
  for (const auto& event : events) {
    auto group = std::ranges::find(groups, event.year, &YearGroup::year);
    // Inserting may move the vector's storage, so the returned iterator replaces the old one.
    if (group == groups.end()) group = groups.insert(groups.end(), YearGroup{event.year, {}});
    auto stack = std::ranges::find_if(group->stacks, [&](const auto& s) { return s.front().kind == event.kind; });
    if (stack == group->stacks.end()) {
      group->stacks.push_back({event});
    } else {
      stack->push_back(event);
    }
  }
  return groups;
}

double groupWidth(size_t stacks, double badge, double gap) {
  // Needs at least one stack, or stacks - 1 wraps around; groupByYearAndKind never makes a group
  // without one.
  return static_cast<double>(stacks) * badge + static_cast<double>(stacks - 1) * gap;
}

}  // namespace

ChartMilestoneLayout layoutChartMilestoneBadges(const std::vector<app::ChartEventMarker>& events,
                                                const std::function<double(int64_t)>& yearX, double badgeSize,
                                                double width) {
  ChartMilestoneLayout layout;
  if (events.empty()) return layout;
  const std::vector<YearGroup> groups = groupByYearAndKind(events);

  size_t stackCount = 0;
  size_t rows = 0;
  for (const auto& group : groups) {
    stackCount += group.stacks.size();
    for (const auto& stack : group.stacks) rows = std::max(rows, stack.size());
  }
  const double stacks = static_cast<double>(stackCount);
  const double years = static_cast<double>(groups.size());
  // The full width is the badges, the gaps inside years and the gaps between years: 20 single
  // badges need 20 * 28 + 19 * 8 = 712, so a width of 300 gives a scale of about 0.42.
  const double scale =
      std::min(1.0, width / (stacks * badgeSize + (stacks - years) * stackGap + (years - 1) * yearGap));
  const double badge = badgeSize * scale;
  const double gap = stackGap * scale;
  const double between = yearGap * scale;

  std::vector<double> widths;
  std::vector<double> lefts;
  for (size_t i = 0; i < groups.size(); ++i) {
    widths.push_back(groupWidth(groups[i].stacks.size(), badge, gap));
    // Keeps each group clear of the one before: with centres 5 and 15 and badges 28 wide, the
    // lefts become 0 and 36.
    const double after = i == 0 ? 0.0 : lefts[i - 1] + widths[i - 1] + between;
    lefts.push_back(std::max(yearX(groups[i].year) - widths[i] / 2, after));
  }
  // The way back pulls groups in from the right edge. Rounding aside, it cannot push the first
  // below 0, since the scale made the whole row fit.
  for (size_t i = groups.size(); i-- > 0;) {
    const double limit = i + 1 == groups.size() ? width : lefts[i + 1] - between;
    lefts[i] = std::min(lefts[i], limit - widths[i]);
  }

  const double badgeHeight = static_cast<double>(rows) * badge + static_cast<double>(rows - 1) * gap;
  for (size_t i = 0; i < groups.size(); ++i) {
    for (size_t j = 0; j < groups[i].stacks.size(); ++j) {
      const auto& stack = groups[i].stacks[j];
      for (size_t k = 0; k < stack.size(); ++k) {
        const double left = lefts[i] + static_cast<double>(j) * (gap + badge);
        // Shorter stacks start lower: one badge beside a stack of two gets row 1, top 32 at full
        // size. No stack is taller than rows, so the subtraction cannot wrap.
        const double top = static_cast<double>(rows - stack.size() + k) * (gap + badge);
        layout.placements.push_back({stack[k], QRectF(left, top, badge, badge)});
      }
    }
    layout.leaders.push_back({groups[i].year, QPointF(lefts[i] + widths[i] / 2, badgeHeight),
                              QPointF(yearX(groups[i].year), badgeHeight + leaderLength)});
  }
  layout.height = badgeHeight + leaderLength;
  return layout;
}

double ChartMilestoneFrame::yearX(int64_t year) const {
  const double span = maxX - minX;
  const double fraction = span == 0 ? 0 : (static_cast<double>(year) - minX) / span;
  return leftInset + chartLeftAxisWidth + fraction * plotWidth;
}

ChartMilestoneFrame chartMilestoneFrame(const std::vector<app::ChartEventMarker>& events, double minX, double maxX,
                                        double badgeSize, double width) {
  ChartMilestoneFrame frame{.minX = minX, .maxX = maxX};
  double widestGroup = 0;
  for (const auto& group : groupByYearAndKind(events)) {
    widestGroup = std::max(widestGroup, groupWidth(group.stacks.size(), badgeSize, stackGap));
    frame.minX = std::min(frame.minX, static_cast<double>(group.year));
    frame.maxX = std::max(frame.maxX, static_cast<double>(group.year));
  }
  // A single year gets a span of 1 and so stands mid-plot; with no span, yearX would put it at the
  // left end.
  if (frame.minX == frame.maxX) {
    frame.minX -= 0.5;
    frame.maxX += 0.5;
  }
  // With width 502 and a widest group of 60, half is 30; the axis width of 72 already covers that
  // on the left, so plotWidth is 400.
  frame.half = std::min(widestGroup / 2, std::max(0.0, (width - 1) / 2));
  frame.leftInset = std::max(0.0, frame.half - chartLeftAxisWidth);
  frame.plotWidth = std::max(0.0, width - frame.leftInset - frame.half - chartLeftAxisWidth);
  return frame;
}

double chartMilestoneBadgeSize(double textScale) {
  // Scale 2 gives 16 * 2 + 12 = 44; below scale 1 the minimum holds.
  return std::max(28.0, 16 * textScale + 12);
}

}  // namespace kestrova::ui
