/*
 * Drives the real widget through setInput and checks what a user would meet: tooltip text, badges
 * and leaders, the AGI notice and hover behaviour. Tests that move the mouse first show the window
 * and wait until it is exposed, because hover needs a window on screen. Others read the chart's
 * content or visibility flags directly. The summaries are locals passed by pointer, and the chart
 * turns them into its own points during setInput.
 */
#include "ui/charts/projection_field_chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

namespace kestrova::ui {
namespace {

using engine::DateTime;
using C = app::ProjectionColumn;

// Leaves federal AGI unset, which is what makes the notice appear in the AGI test.
engine::ProjectionPeriodSummary yearOf(int64_t year, double netWorth) {
  engine::ProjectionPeriodSummary summary{.period =
                                              engine::Period(DateTime::utc(year, 1, 1), engine::TimeSpan::year())};
  summary.networthByOwner = {{"u1", netWorth}};
  return summary;
}

TEST(ProjectionFieldChartTest, TooltipComparesWithTheSavedPlanOnlyWhereItDiffers) {
  const std::vector<engine::ProjectionPeriodSummary> draft = {yearOf(2030, 100'000), yearOf(2031, 150'000),
                                                              yearOf(2032, 90'000)};
  // The saved plan matches the draft in 2030, differs in 2031 and has no 2032, one year for each
  // shape of tooltip.
  const std::vector<engine::ProjectionPeriodSummary> saved = {yearOf(2030, 100'000), yearOf(2031, 120'000)};
  ProjectionFieldChart chart(AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5));
  chart.resize(600, 400);
  // Future money shows the amounts as entered, so 150,000 reads $150K with no inflation
  // adjustment.
  chart.setInput({.current = {.summaries = &draft},
                  .baseline = ProjectionChartRun{.summaries = &saved},
                  .mode = app::MoneyDisplayMode::futureMoney,
                  .column = C::netWorth,
                  .member = engine::UserProfile{.id = "ana", .birthYear = 1970},
                  .markers = {{.year = 2031, .label = "Retires", .description = "Ana retires"}}});
  chart.show();
  QApplication::processEvents();

  const auto& tooltip = chart.chart()->content().tooltipLines;
  // The age is the year less the birth year, 2030 - 1970 = 60. Equal amounts still name the saved
  // plan but add no difference line.
  EXPECT_EQ(tooltip(0), (QStringList{"2030", "Age 60", "$100K", "Saved plan: $100K"}));
  EXPECT_EQ(tooltip(1), (QStringList{"2031", "Age 61", "$150K", "Saved plan: $120K", "Δ +$30K"}));
  EXPECT_EQ(tooltip(2), (QStringList{"2032", "Age 62", "$90K"}));
  EXPECT_FALSE(chart.findChildren<QLabel*>().isEmpty());
  ASSERT_EQ(chart.chart()->content().series.size(), 2u);
  EXPECT_TRUE(chart.chart()->content().series.front().dashed);
  EXPECT_EQ(chart.chart()->content().verticalLines, (std::vector<double>{2031}));
  EXPECT_EQ(chart.milestones()->badgeLayout().placements.size(), 1u);
  // The badge's leader ends at the year's x on the plot below.
  const auto& leader = chart.milestones()->badgeLayout().leaders.at(0);
  // The transform answers in the plot's own pixels, so mapTo moves the point into the outer
  // widget's coordinates. toPoint rounds to whole pixels, which the tolerance of 1 allows for.
  const QPointF yearOnPlot = chart.chart()->mapTo(&chart, chart.chart()->transform().toPixel({2031, 0}).toPoint());
  EXPECT_NEAR(leader.end.x(), yearOnPlot.x(), 1.0);
}

// Each badge and leader is its own widget with its key; a badge is read out as its event and
// year, and its tooltip shows once the pointer has rested on it 300 ms, not the platform's 700.
TEST(ProjectionFieldChartTest, BadgesAndLeadersHaveKeysNamesAndAQuickTooltip) {
  const std::vector<engine::ProjectionPeriodSummary> draft = {yearOf(2030, 100'000), yearOf(2031, 150'000),
                                                              yearOf(2032, 90'000)};
  ProjectionFieldChart chart(AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5));
  chart.resize(600, 400);
  // Two events share 2031, so the test can tell what is made per event from what is made per year.
  chart.setInput({.current = {.summaries = &draft},
                  .mode = app::MoneyDisplayMode::futureMoney,
                  .column = C::netWorth,
                  .markers = {{.year = 2031, .label = "Retires", .description = "Ana retires"},
                              {.year = 2031,
                               .label = "Claims",
                               .kind = app::ChartEventKind::socialSecurity,
                               .description = "Ana claims Social Security"}}});
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));

  auto* first = chart.findChild<QWidget*>(QStringLiteral("milestone-badge-0"));
  auto* second = chart.findChild<QWidget*>(QStringLiteral("milestone-badge-1"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->accessibleName(), QStringLiteral("Ana retires 2031"));
  EXPECT_EQ(second->accessibleName(), QStringLiteral("Ana claims Social Security 2031"));
  auto* leader = chart.findChild<QWidget*>(QStringLiteral("milestone-leader-2031"));
  ASSERT_NE(leader, nullptr);
  // Mouse events pass through the leader to whatever lies beneath, so it cannot block hovering
  // there.
  EXPECT_TRUE(leader->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Badges are numbered per event while leaders are keyed by year: two badges, one leader.
  EXPECT_EQ(chart.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^milestone-leader-"))).size(), 1);

  QTest::mouseMove(first, first->rect().center());
  QTest::qWait(150);
  // Only about 150 ms have passed, short of the 300 ms delay.
  EXPECT_FALSE(QToolTip::isVisible());
  QTest::qWait(250);
  // The pointer has now rested about 400 ms: past 300 ms, yet well before the 700 ms at which the
  // platform's own delay would show it.
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Ana retires 2031"));
  // The tooltip belongs to the whole application, so left open it could carry over into a later
  // test.
  QToolTip::hideText();
}

TEST(ProjectionFieldChartTest, AgiWithoutValuesShowsTheNoticeInsteadOfAChart) {
  const std::vector<engine::ProjectionPeriodSummary> draft = {yearOf(2030, 1)};
  ProjectionFieldChart chart(AppTheme::dark(SchemeVariant::tonalSpot, 0xFF3B6EA5));
  chart.setInput({.current = {.summaries = &draft}, .column = C::agi});
  EXPECT_TRUE(chart.data().agiUnavailable);
  // The window is not shown in this test, so isVisible would be false whatever the widget did.
  // isHidden and isVisibleTo tell what would appear once it is shown.
  EXPECT_TRUE(chart.chart()->isHidden() || !chart.chart()->parentWidget()->isVisibleTo(&chart));
}

// Hovering the chart shows the tooltip of the current line's point nearest the pointer, within
// ten pixels of it sideways; moving away or leaving hides it.
TEST(ProjectionFieldChartTest, HoveringAPointShowsItsTooltip) {
  const std::vector<engine::ProjectionPeriodSummary> draft = {yearOf(2030, 100'000), yearOf(2031, 150'000),
                                                              yearOf(2032, 90'000)};
  ProjectionFieldChart chart(AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5));
  chart.resize(600, 400);
  // No column is given, so the input's default, net worth, is charted.
  chart.setInput({.current = {.summaries = &draft},
                  .mode = app::MoneyDisplayMode::futureMoney,
                  .member = engine::UserProfile{.id = "ana", .birthYear = 1970}});
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  ChartWidget* plot = chart.chart();
  // The plot's y values are in thousands, so 150 stands for 150,000.
  const QPointF point = plot->transform().toPixel({2031, 150});
  // Taken before hovering, so the later comparison proves that the tooltip is painted and not
  // merely stored.
  const QImage before = plot->grab().toImage();

  // Six pixels to the side is inside the ten-pixel reach. The height of 100 need not match the
  // point, as only sideways distance counts.
  QTest::mouseMove(plot, QPoint(static_cast<int>(point.x()) + 6, 100));
  EXPECT_EQ(plot->tooltip(), (QStringList{"2031", "Age 61", "$150K"}));
  EXPECT_NE(plot->grab().toImage(), before);
  // Halfway between two years is more than ten pixels from either.
  QTest::mouseMove(plot, plot->transform().toPixel({2031.5, 100}).toPoint());
  EXPECT_TRUE(plot->tooltip().isEmpty());
  // The last year stands on the chart's right edge.
  QTest::mouseMove(plot, QPoint(plot->width() - 4, 200));
  EXPECT_EQ(plot->tooltip(), (QStringList{"2032", "Age 62", "$90K"}));
  // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plot, &leave);
  EXPECT_TRUE(plot->tooltip().isEmpty());
}

}  // namespace
}  // namespace kestrova::ui
