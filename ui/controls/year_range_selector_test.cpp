/*
 * Checks the track geometry with plain numbers, then drives a real selector in a shown window with
 * synthetic mouse and key events. The widget tests go through Host, which stands in for the owner
 * of the range: it logs live changes and commits separately and, unless told not to, feeds each
 * live change back through setRange. Pointer targets come from Host::thumb and Host::atYear, and
 * the latter fits only the 2030 to 2050 bounds that span sets.
 */
#include "ui/controls/year_range_selector.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace kestrova::ui {
namespace {

using Ranges = std::vector<YearRange>;

// Swapped years come back in order. When both lie past the maximum, as 2070 and 2065 do, they meet
// at 2060 and the range is one year long.
TEST(YearRangeGeometryTest, TheHostsRangeIsShownClampedAndOrdered) {
  EXPECT_EQ(effectiveYearRange(2040, 2030, 2025, 2060), (YearRange{2030, 2040}));
  EXPECT_EQ(effectiveYearRange(2010, 2090, 2025, 2060), (YearRange{2025, 2060}));
  EXPECT_EQ(effectiveYearRange(2070, 2065, 2025, 2060), (YearRange{2060, 2060}));
}

// 2030.5 rounds up to 2031 and 2029.4 down to 2029, then the two are swapped. 2024.6 rounds to
// 2025, already inside the bounds, while 2061 has to be clamped to 2060.
TEST(YearRangeGeometryTest, ThumbValuesBecomeWholeOrderedYears) {
  EXPECT_EQ(yearRangeFromValues(2030.5, 2029.4, 2025, 2060), (YearRange{2029, 2031}));
  EXPECT_EQ(yearRangeFromValues(2024.6, 2061, 2025, 2060), (YearRange{2025, 2060}));
}

TEST(YearRangeGeometryTest, ThePointerFindsTheYearOnTheUsableTrack) {
  // A track from 10 to 110, 4 high: its rounded ends leave 12 to 108, 96 wide, for 2020 to 2044
  // (four pixels a year).
  const QRectF track(10, 20, 100, 4);
  struct Case {
    std::string name;
    double x;
    bool rightToLeft;
    int64_t year;
  };
  // At x 14 the pointer is 2 past the start of 12, which is half of a 4 pixel year and rounds up
  // to 2021; at 13.9 it is 0.475 of a year and stays 2020. The middle, 60, is 48 along, so 12
  // years. Right to left, the points beyond the ends swap years.
  const std::vector<Case> cases{
      {"left of the track", 0, false, 2020},
      {"right of the track", 200, false, 2044},
      {"left of the track, right to left", 0, true, 2044},
      {"right of the track, right to left", 200, true, 2020},
      {"the usable track's start", 12, false, 2020},
      {"half a year in rounds up", 14, false, 2021},
      {"just below half a year", 13.9, false, 2020},
      {"the middle", 60, false, 2032},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The y of 5 lies above the track, which spans 20 to 24, so this also checks that only x
    // counts.
    EXPECT_EQ(yearAtPosition(QPointF(c.x, 5), track, true, 2020, 2044, c.rightToLeft), c.year);
  }
  EXPECT_EQ(yearAtPosition(std::nullopt, track, true, 2020, 2044, false), std::nullopt);
  EXPECT_EQ(yearAtPosition(QPointF(50, 5), std::nullopt, true, 2020, 2044, false), std::nullopt);
  EXPECT_EQ(yearAtPosition(QPointF(50, 5), QRectF(10, 20, 0, 4), true, 2020, 2044, false), std::nullopt);
  // A track no wider than its height has no usable length.
  EXPECT_EQ(usableTrack(QRectF(10, 20, 3, 4), true).width(), 0);
  // Unlike the track of width 0 above, this one exists, so it answers with the minimum year even
  // though there is no length to divide by.
  EXPECT_EQ(yearAtPosition(QPointF(50, 5), QRectF(10, 20, 3, 4), true, 2020, 2044, false), 2020);
}

TEST(YearRangeGeometryTest, TheTooltipStandsOverItsYearInsideTheSlider) {
  const QRectF track(10, 20, 100, 4);
  // 2032 is 12 years of 4 pixels past 12, so x is 60, and y is 8 above the track's top of 20.
  // Right to left, 2020 stands at the far end, 108. With a single year in the bounds there is no
  // span to divide by, and the anchor is the usable start.
  EXPECT_EQ(yearTooltipAnchor(2032, track, true, 2020, 2044, false), QPointF(60, 12));
  EXPECT_EQ(yearTooltipAnchor(2020, track, true, 2020, 2044, true), QPointF(108, 12));
  EXPECT_EQ(yearTooltipAnchor(2020, track, true, 2020, 2020, false), QPointF(12, 12));
  EXPECT_EQ(yearTooltipAnchor(2032, std::nullopt, true, 2020, 2044, false), QPointF(0, 0));
  // Centring a width of 40 on 60 gives 40. On 5 it would give -15 and is held at 0; on 115 it
  // would give 95 and is held at 80, where the right edge meets 120.
  EXPECT_EQ(yearTooltipLeft(60, 40, 120), 40);
  EXPECT_EQ(yearTooltipLeft(5, 40, 120), 0);
  EXPECT_EQ(yearTooltipLeft(115, 40, 120), 80);
}

// A selector in a window with a host that records both callbacks and hands every live change
// back, as the Roth conversion form does.
struct Host {
  // Replaces any callbacks in `options`. They capture `this`, so a Host must stay where it was
  // built. With `echo` off, the selector keeps showing the years it started with.
  explicit Host(YearRangeSelector::Options options, bool echo = true) {
    options.onChanged = [this, echo](int64_t start, int64_t end) {
      changes.push_back({start, end});
      if (echo) selector->setRange(start, end);
    };
    options.onChangeEnd = [this](int64_t start, int64_t end) { ends.push_back({start, end}); };
    selector = new YearRangeSelector(std::move(options), &window);
    // The window has no layout, so the selector is sized by hand. Showing the window and
    // processing events lets the inner layouts settle before a test asks for thumb positions.
    selector->resize(460, selector->sizeHint().height());
    window.resize(480, 300);
    window.show();
    QApplication::processEvents();
  }
  ChoiceDropdown<int64_t>* choices(const char* key) const { return window.findChild<ChoiceDropdown<int64_t>*>(key); }
  // Picks the entry by its value rather than its index. A year that is not in the list chooses
  // nothing, and the test then fails on its empty logs.
  void choose(const char* key, int64_t year) {
    auto* box = choices(key);
    for (size_t i = 0; i < box->entries().size(); ++i) {
      if (box->entries()[i].value == year) box->choose(static_cast<int>(i));
    }
  }
  QPoint thumb(RangeSlider::Thumb which) const { return selector->slider()->thumbCentre(which).toPoint(); }
  // The slider point over a year, in whole pixels. The 2030 and 20 are span's bounds: 2040 gives
  // 0.5, the middle of the usable track. Other bounds would need other numbers.
  QPoint atYear(int64_t year) const {
    const QRectF usable = usableTrack(*selector->slider()->trackRect(), true);
    const double t = static_cast<double>(year - 2030) / 20.0;
    return QPointF(usable.left() + t * usable.width(), usable.center().y()).toPoint();
  }

  QWidget window;
  YearRangeSelector* selector;
  Ranges changes;
  Ranges ends;
};

// Passes the years on unordered, so a test can hand the selector a reversed range.
YearRangeSelector::Options span(int64_t start, int64_t end) {
  return {.minYear = 2030, .maxYear = 2050, .startYear = start, .endYear = end};
}

// Both bounds are in the list, hence 21 entries for 2030 to 2050. Putting the host's reversed
// range in order is for display only and must not be reported as a change.
TEST(YearRangeSelectorTest, ShowsTheRangeClampedAndOrdered) {
  Host host(span(2040, 2030));
  EXPECT_EQ(host.choices("year-range-start-dropdown")->currentText(), "2030");
  EXPECT_EQ(host.choices("year-range-end-dropdown")->currentText(), "2040");
  EXPECT_EQ(host.selector->slider()->low(), 2030);
  EXPECT_EQ(host.selector->slider()->high(), 2040);
  EXPECT_EQ(host.selector->accessibleName(), "Year range");
  EXPECT_EQ(host.selector->accessibleDescription(), "Start 2030, end 2040");
  EXPECT_EQ(host.choices("year-range-start-dropdown")->count(), 21);
  EXPECT_EQ(host.choices("year-range-start-dropdown")->itemText(0), "2030");
  EXPECT_TRUE(host.changes.empty());
}

TEST(YearRangeSelectorTest, OneYearHasNoSlider) {
  Host host({.minYear = 2040, .maxYear = 2040, .startYear = 2040, .endYear = 2040});
  EXPECT_FALSE(host.selector->slider()->isVisibleTo(&host.window));
  for (const char* key : {"year-range-start-dropdown", "year-range-end-dropdown"}) {
    EXPECT_EQ(host.choices(key)->count(), 1);
    EXPECT_EQ(host.choices(key)->currentText(), "2040");
  }
  // One more year is enough to bring the slider back.
  host.selector->setBounds(2040, 2041);
  EXPECT_TRUE(host.selector->slider()->isVisibleTo(&host.window));
}

TEST(YearRangeSelectorTest, ADropDownChoiceMovesTheOtherEndWhenItMust) {
  struct Case {
    std::string name;
    const char* key;
    int64_t year;
    YearRange expected;
  };
  const std::vector<Case> cases{
      {"a start after the end moves the end", "year-range-start-dropdown", 2045, {2045, 2045}},
      {"a start before the end keeps it", "year-range-start-dropdown", 2032, {2032, 2040}},
      {"an end before the start moves the start", "year-range-end-dropdown", 2033, {2033, 2033}},
      {"an end after the start keeps it", "year-range-end-dropdown", 2048, {2035, 2048}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new host, because the echo would otherwise leave the previous case's range
    // in place. Comparing with a one-element list also checks that a choice reports exactly once
    // to each callback.
    Host host(span(2035, 2040));
    host.choose(c.key, c.year);
    EXPECT_EQ(host.changes, Ranges{c.expected});
    EXPECT_EQ(host.ends, Ranges{c.expected});
  }
}

TEST(YearRangeSelectorTest, ADragReportsWholeOrderedYearsAndOneEnd) {
  Host host(span(2035, 2040));
  auto* slider = host.selector->slider();
  QTest::mousePress(slider, Qt::LeftButton, {}, host.thumb(RangeSlider::Thumb::low));
  const QPoint start = host.thumb(RangeSlider::Thumb::low);
  // The selector is 460 wide for 20 years, so a year takes at most 23 pixels and many of these 3
  // pixel steps stay within one. The loop below checks that such steps send no repeat of the last
  // range.
  for (int dx = 1; dx <= 60; dx += 3) QTest::mouseMove(slider, start + QPoint(dx, 0));
  // Past the high thumb the low one stops at it.
  QTest::mouseMove(slider, host.atYear(2048));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, host.atYear(2048));

  ASSERT_GE(host.changes.size(), 3u);
  for (size_t i = 0; i < host.changes.size(); ++i) {
    EXPECT_LE(host.changes[i].start, host.changes[i].end);
    EXPECT_EQ(host.changes[i].end, 2040);
    if (i > 0) {
      EXPECT_NE(host.changes[i], host.changes[i - 1]);
    }
  }
  EXPECT_EQ(host.changes.back(), (YearRange{2040, 2040}));
  // However many moves there were, the release commits once.
  EXPECT_EQ(host.ends, (Ranges{{2040, 2040}}));
  EXPECT_EQ(host.selector->effectiveRange(), (YearRange{2040, 2040}));
}

TEST(YearRangeSelectorTest, AReleasedDragFromTheHighThumbLandsOnTheNearestYear) {
  Host host(span(2035, 2040), /*echo=*/false);
  auto* slider = host.selector->slider();
  QTest::mousePress(slider, Qt::LeftButton, {}, host.thumb(RangeSlider::Thumb::high));
  // One pixel off the year still rounds to 2044. As nothing is echoed, effectiveRange still ends
  // in 2040, so the committed year must come from the values the slider passes on release.
  QTest::mouseMove(slider, host.atYear(2044) + QPoint(1, 0));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, host.atYear(2044) + QPoint(1, 0));
  EXPECT_EQ(host.changes.back(), (YearRange{2035, 2044}));
  EXPECT_EQ(host.ends, (Ranges{{2035, 2044}}));
  // Without the host's echo the thumbs stay where the host has them.
  EXPECT_EQ(slider->high(), 2040);
}

TEST(YearRangeSelectorTest, TheHoverTooltipHidesWhileDragging) {
  Host host(span(2035, 2040));
  auto* slider = host.selector->slider();
  QTest::mouseMove(slider, host.atYear(2045));
  EXPECT_EQ(host.selector->hoverTooltipText(), "2045");
  EXPECT_EQ(host.selector->hoverTooltip()->objectName(), "year-range-hover-tooltip");
  const QRect tooltip = host.selector->hoverTooltip()->geometry();
  EXPECT_LE(tooltip.bottom(), slider->y() + slider->trackRect()->top());
  // 2045 is three quarters along the track, away from the edges where the tooltip would be pushed
  // sideways, so it is centred on the year give or take rounding.
  EXPECT_NEAR(tooltip.center().x(), slider->x() + host.atYear(2045).x(), 2);

  QTest::mousePress(slider, Qt::LeftButton, {}, host.thumb(RangeSlider::Thumb::high));
  EXPECT_EQ(host.selector->hoverTooltipText(), std::nullopt);
  QTest::mouseMove(slider, host.atYear(2043));
  EXPECT_EQ(host.selector->hoverTooltipText(), std::nullopt);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, host.atYear(2043));
  // The tooltip is back after the release with no further move, from the pointer position
  // remembered during the drag.
  EXPECT_EQ(host.selector->hoverTooltipText(), "2043");

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(slider, &leave);
  EXPECT_EQ(host.selector->hoverTooltipText(), std::nullopt);
}

// The label subtracts 1970, so 2035 reads as age 65. The drop-down, the accessible description and
// the tooltip must all show the custom text.
TEST(YearRangeSelectorTest, YearLabelsAreUsedEverywhere) {
  auto options = span(2035, 2040);
  options.yearLabel = [](int64_t year) {
    return QString::number(year) + QStringLiteral(" (age ") + QString::number(year - 1970) + QLatin1Char(')');
  };
  Host host(options);
  EXPECT_EQ(host.choices("year-range-start-dropdown")->currentText(), "2035 (age 65)");
  EXPECT_EQ(host.selector->accessibleDescription(), "Start 2035 (age 65), end 2040 (age 70)");
  QTest::mouseMove(host.selector->slider(), host.atYear(2050));
  EXPECT_EQ(host.selector->hoverTooltipText(), "2050 (age 80)");
}

TEST(YearRangeSelectorTest, TheKeyboardStepsEachThumb) {
  Host host(span(2035, 2040));
  auto* slider = host.selector->slider();
  // A widget has keyboard focus only in the active window, so this must come before setFocus.
  QApplication::setActiveWindow(&host.window);
  slider->setFocus(Qt::TabFocusReason);
  QTest::keyClick(slider, Qt::Key_Right);
  QTest::keyClick(slider, Qt::Key_Tab);
  ASSERT_TRUE(slider->hasFocus());
  QTest::keyClick(slider, Qt::Key_End);
  QTest::keyClick(slider, Qt::Key_Left);
  // Right takes the low thumb from 2035 to 2036. Tab moves to the high thumb while the slider
  // keeps the focus, End jumps to 2050 and Left steps back to 2049. Each key is a change and a
  // commit at once, and a second Tab leaves the slider.
  EXPECT_EQ(host.changes, (Ranges{{2036, 2040}, {2036, 2050}, {2036, 2049}}));
  EXPECT_EQ(host.ends, host.changes);
  QTest::keyClick(slider, Qt::Key_Tab);
  EXPECT_FALSE(slider->hasFocus());
}

}  // namespace
}  // namespace kestrova::ui
