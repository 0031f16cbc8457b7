/*
 * Checks the success-rate circle from its free functions up to the live widget, then the verdict
 * block. Colours and faces are plain tables of inputs and expected values, so those cases need no
 * window. The press and repaint cases drive a real widget with synthetic input and count the
 * signals or paint events that come out. The verdict cases look at label visibility, text and
 * colour after one or more calls to setVerdict on the same block.
 */
#include "ui/results/success_rate_circle.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include "ui/results/verdict_block.h"
#include "ui/theme/theme_test_support.h"

namespace kestrova::ui {
namespace {

using Kind = SuccessRateCircleFace::Kind;
using Lines = std::vector<std::string>;

// Expected colours are read from this theme's scheme where they depend on it, so the seed colour
// can change without touching the cases.
const AppTheme theme = AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5);

TEST(SuccessRateCircleTest, ArcColourFollowsFixedThresholds) {
  const QColor primary(theme.scheme.primary);
  // Written out because amber is a fixed colour, not one taken from the scheme.
  const QColor amber = QColor::fromRgba(0xFFFFA000);
  const QColor error(theme.scheme.error);
  // Both thresholds belong to the upper band: 0.9 is still primary while 0.8999 is amber, and 0.7
  // is still amber while 0.6999 is the error colour.
  const std::vector<std::pair<double, QColor>> cases = {{1.0, primary}, {0.9, primary},  {0.8999, amber},
                                                        {0.7, amber},   {0.6999, error}, {0.0, error}};
  for (const auto& [rate, colour] : cases) EXPECT_EQ(successRateArcColor(rate, theme), colour) << rate;
}

// Builds a result whose metrics are set directly, not worked out from its runs: with a rate of
// 0.836 all 250 runs are still marked successful. With `oneRunErrored` there must be at least one
// run, since the last one is altered.
engine::SimulationResult resultOf(int64_t runs, double rate, bool oneRunErrored = false) {
  engine::SimulationResult result{.scenario = engine::SimulationScenario(), .runDate = engine::DateTime::utc(2026)};
  result.metrics.totalRuns = runs;
  result.metrics.successRate = rate;
  for (int64_t i = 0; i < runs; ++i) result.runResults.push_back({.runIndex = i, .success = true});
  if (oneRunErrored) {
    result.runResults.back().success = false;
    // This reason is what separates a run that broke from one that merely missed its criterion;
    // the rate in the metrics is left as given.
    result.runResults.back().criterionResults.push_back({.criterionId = "c", .reason = "run_exception"});
  }
  return result;
}

TEST(SuccessRateCircleTest, CentreShowsEachPhase) {
  // The states below hold pointers to these results, so they must outlive the table of cases.
  const auto finished = resultOf(250, 0.836);
  const auto errored = resultOf(250, 0.996, true);
  const auto empty = resultOf(0, 0);
  struct Case {
    const char* name;
    SuccessRateCircleState state;
    bool hovered;
    Kind kind;
    Lines lines;
    std::string accessible;
  };
  // Hovering changes only a finished circle, so the running and failed cases are hovered too, to
  // show that they keep their face. The accessible name says what a press does and stays the same
  // whether hovered or not.
  const std::vector<Case> cases = {
      {"idle", {}, false, Kind::idle, {"Run simulation"}, "Run simulation"},
      {"hovering an idle circle changes nothing", {}, true, Kind::idle, {"Run simulation"}, "Run simulation"},
      {"running before progress", {.running = true}, false, Kind::running, {"Running..."}, "Simulation running"},
      {"running with progress",
       {.running = true, .progress = std::pair<int64_t, int64_t>{0, 250}},
       true,
       Kind::running,
       {"0 of 250"},
       "Simulation running"},
      {"done", {.result = &finished}, false, Kind::rate, {"83.6%", "success rate", "250 runs"}, "Re-run simulation"},
      {"hovering a finished circle",
       {.result = &finished},
       true,
       Kind::rerunHint,
       {"Re-run simulation"},
       "Re-run simulation"},
      {"one errored run",
       {.result = &errored},
       false,
       Kind::notAvailable,
       {"N/A", "success rate", "run errored"},
       "Re-run simulation"},
      {"no runs",
       {.result = &empty},
       false,
       Kind::notAvailable,
       {"N/A", "success rate", "no runs"},
       "Re-run simulation"},
      {"failed", {.failed = true}, true, Kind::failed, {"Run failed", "Tap to retry"}, "Run simulation"},
  };
  for (const auto& c : cases) {
    const auto face = successRateCircleFace(c.state, c.hovered);
    EXPECT_EQ(face.kind, c.kind) << c.name;
    EXPECT_EQ(face.lines, c.lines) << c.name;
    EXPECT_EQ(face.accessibleName, c.accessible) << c.name;
  }
  // The face carries the fraction as given, 0.836, while its first line holds the rounded text
  // "83.6%".
  EXPECT_EQ(successRateCircleFace({.result = &finished}, false).shownRate, 0.836);
  // The errored result still has 0.996 in its metrics, so an empty rate here shows that the face
  // withholds it.
  EXPECT_FALSE(successRateCircleFace({.result = &errored}, false).shownRate.has_value());
}

// The circle is a button by pointer, keyboard and accessibility tool alike, announced by what a
// press does, and asks for no run while one goes.
TEST(SuccessRateCircleTest, APressAsksForARunUnlessOneIsGoing) {
  SuccessRateCircle circle(theme);
  circle.show();
  QSignalSpy requests(&circle, &SuccessRateCircle::runRequested);
  // Qt owns this interface, so it is not deleted here. It reads from the widget on each query,
  // which lets the later check see the new name.
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&circle);
  EXPECT_EQ(button->role(), QAccessible::Button);
  EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Run simulation"));
  // Tab reaches the circle, but a mouse click does not move the focus to it.
  EXPECT_EQ(circle.focusPolicy(), Qt::TabFocus);
  QTest::mouseClick(&circle, Qt::LeftButton);
  QTest::keyClick(&circle, Qt::Key_Space);
  QTest::keyClick(&circle, Qt::Key_Return);
  EXPECT_EQ(requests.count(), 3);

  circle.setState({.running = true});
  EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Simulation running"));
  QTest::mouseClick(&circle, Qt::LeftButton);
  QTest::keyClick(&circle, Qt::Key_Return);
  // Still the three requests from before the run started, so neither the click nor the key got
  // through.
  EXPECT_EQ(requests.count(), 3);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  // Returning false passes the event on, so counting does not stop the widget from painting.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(SuccessRateCircleTest, ProgressRepaintsAreThrottledButTheLastOneIsShown) {
  SuccessRateCircle circle(theme);
  circle.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&circle));
  // The first report and its paint are done before the counter is installed, so they are not
  // counted.
  circle.setState({.running = true, .progress = std::pair<int64_t, int64_t>(0, 200)});
  QCoreApplication::processEvents();
  PaintCounter counter;
  circle.installEventFilter(&counter);
  // Every report in a turn of its own, far faster than 30 a second.
  for (int64_t completed = 1; completed <= 200; ++completed) {
    // Without a turn of the event loop after each report, Qt would merge the updates by itself and
    // a low count would prove nothing about the throttle.
    circle.setState({.running = true, .progress = std::pair<int64_t, int64_t>(completed, 200)});
    QCoreApplication::processEvents();
  }
  // At about 30 repaints a second, 20 would take some two thirds of a second, far longer than the
  // loop should need.
  EXPECT_LT(counter.paints, 20);
  // Only painting is held back: the state already stands at 200 of 200.
  EXPECT_EQ(circle.face().lines,
            successRateCircleFace({.running = true, .progress = std::pair<int64_t, int64_t>(200, 200)}, false).lines);
  // The last report is painted once the interval ends.
  const int before = counter.paints;
  // More than two intervals of about 33 ms, so the pending repaint has time to come.
  QTest::qWait(80);
  EXPECT_GT(counter.paints, before);
  // A finished run paints at once.
  const engine::SimulationResult result{.scenario = engine::SimulationScenario(),
                                        .runDate = engine::DateTime::utc(2030)};
  circle.setState({.result = &result});
  // Read before events are processed, and with no wait after it, so a paint still held for the
  // interval would be missed.
  const int afterProgress = counter.paints;
  QCoreApplication::processEvents();
  EXPECT_GT(counter.paints, afterProgress);
}

TEST(VerdictBlockTest, ShowsDetailInTheTonesColourAndOnlyWhatIsGiven) {
  testing::AppliedTheme applied(theme);
  VerdictBlock block;
  block.setVerdict({"Money lasts through 2065 on this fixed-return path.", std::nullopt, app::VerdictTone::positive});
  // The block is never shown, so isVisible() would be false for each label; isHidden() tells what
  // was asked of the label itself.
  EXPECT_TRUE(block.detail()->isHidden());
  EXPECT_TRUE(block.footnote()->isHidden());
  block.setVerdict({"Money runs out in 2058 on this fixed-return path.", "7 years short of the 2065 horizon",
                    app::VerdictTone::negative},
                   "Simulation not run yet.");
  EXPECT_FALSE(block.detail()->isHidden());
  EXPECT_EQ(block.detail()->text(), QStringLiteral("7 years short of the 2065 horizon"));
  EXPECT_EQ(block.footnote()->text(), QStringLiteral("Simulation not run yet."));
}

// One block shown again with another tone takes that tone's colour, in either brightness: the
// detail keeps no colour of an earlier verdict or theme.
TEST(VerdictBlockTest, TheDetailTakesEachTonesColourOfTheThemeInUse) {
  for (const bool dark : {false, true}) {
    const AppTheme shown = testing::defaultTheme(dark);
    // The block is built under the opposite brightness and switched afterwards, so a colour kept
    // from its construction would fail the checks.
    testing::AppliedTheme applied(testing::defaultTheme(!dark));
    VerdictBlock block;
    applied.switchTo(shown);
    // Negative comes first and last, so the block also has to return to a tone it has already
    // left.
    const std::pair<app::VerdictTone, QColor> cases[] = {
        {app::VerdictTone::negative, shown.negativeValue()},
        {app::VerdictTone::positive, shown.positiveValue()},
        {app::VerdictTone::caution, shown.cautionValue()},
        {app::VerdictTone::neutral, QColor(shown.scheme.onSurfaceVariant)},
        {app::VerdictTone::negative, shown.negativeValue()},
    };
    for (const auto& [tone, colour] : cases) {
      SCOPED_TRACE(::testing::PrintToString(static_cast<int>(tone)) + (dark ? " dark" : " light"));
      block.setVerdict({"Headline", "Detail", tone});
      EXPECT_EQ(testing::textColourOf(*block.detail()), colour);
    }
  }
}

}  // namespace
}  // namespace kestrova::ui
