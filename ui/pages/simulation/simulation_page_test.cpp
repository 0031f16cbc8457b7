/*
 * Drives a real SimulationPage over a provider container and checks what the user sees: the tax
 * card, the run circle and button, the results, the scroll position and the settings drawer. SetUp
 * stores a plan and a cash balance, cuts the draft to eight runs and shows the page for a
 * household without a state. A test then usually calls setHousehold("TX") to bring the circle up,
 * and runToResult() to click it and wait for the provider's result. Queued turns are run after
 * state changes so that the page has caught up before it is checked.
 */
#include "ui/pages/simulation/simulation_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include "app/state/core/engine_data_folders.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/simulation/yearly_percentile_series_provider.h"
#include "engine/base/errors.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/state/saving_account.h"
#include "ui/charts/yearly_net_worth_percentile_chart.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/app_error_state.h"
#include "ui/pages/cards/tax_profile_required_card.h"
#include "ui/pages/simulation/simulation_settings_drawer.h"
#include "ui/results/net_worth_percentiles_panel.h"
#include "ui/results/scenario_projection_card.h"
#include "ui/results/success_rate_circle.h"
#include "ui/results/verdict_block.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;

// The resolver finishes at once with no path, so nothing that asks for this folder gets one.
app::DataFolderResolver noFolder() {
  return []() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; };
}

// One user, who is also the primary user. Only the state code varies, and nullopt stands for a
// household that has not given its state yet.
std::shared_ptr<const engine::UserAccountContext> householdIn(std::optional<std::string> stateCode) {
  return std::make_shared<const engine::UserAccountContext>(
      engine::UserAccountContext{.users = {{.id = "u1", .name = "Sam", .birthYear = 1970, .birthMonth = 3}},
                                 .primaryUserId = "u1",
                                 .stateCode = std::move(stateCode)});
}

// A short plan with constant assumptions, run from a household with cash only; no rule packs and
// no historical dataset; eight runs from a fixed seed.
class SimulationPageTest : public app::testing::StateTest {
 protected:
  // Takes extra overrides so that a derived fixture can replace further providers before the
  // container is built.
  explicit SimulationPageTest(std::vector<app::reactive::Override> overrides = {})
      : StateTest(withNoDataFolders(std::move(overrides))) {}

  static std::vector<app::reactive::Override> withNoDataFolders(std::vector<app::reactive::Override> overrides) {
    overrides.push_back(
        app::engineDataFoldersProvider.overrideWithValue(app::EngineDataFolders{noFolder(), noFolder()}));
    return overrides;
  }

  // The order matters: the plan is stored before the plans are reloaded, the reloaded plan and the
  // saved balance come before the plan review is listened to, and the draft settings are changed
  // before the page is built on them.
  void SetUp() override {
    storePlan(engine::testing::planOf(2030, 2032));
    screens.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    run(container->notifier(app::plansProvider)->reloadFromStorage());
    const engine::CurrentFinancialState state{
        .currentDate = engine::DateTime::utc(2030),
        .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Checking", 50000.0)}};
    // A failed save stops the set-up here. Otherwise the tests would run on a household without
    // its cash and fail far from the cause.
    ASSERT_FALSE(
        run(container->notifier(app::currentFinancialStateProvider)->saveCurrentFinancialState(state)).hasError());
    screens.push_back(container->listen(app::planReviewProvider("p1"), [](auto&&, auto&&) {}));
    // Waits for the review to load, then changes a copy of its draft settings, so that the other
    // settings keep the values they were loaded with.
    app::SimulationSettings settings = settled(app::planReviewProvider("p1")).draftSimulationSettings;
    settings.runCount = 8;
    container->notifier(app::planReviewProvider("p1"))->updateDraftSimulationSettings(settings);
    // Starts without a state, which is why tests that need the circle call setHousehold("TX")
    // first.
    setHousehold(std::nullopt);
    page = std::make_unique<SimulationPage>(*container, "p1",
                                            [] { return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5); });
    page->resize(1100, 900);
    page->show();
    runQueuedTurns();
  }

  // Saves the household and lets the queued turns run, so a page that is already shown has reacted
  // when this returns. SetUp also calls it before there is a page.
  void setHousehold(std::optional<std::string> stateCode) {
    run(app::saveHouseholdSettings(*container, {.userContext = householdIn(std::move(stateCode))}, {}));
    runQueuedTurns();
  }
  // Runs the simulation with the circle, as the user does, and waits for its result.
  void runToResult() {
    // Needs a household with a state: without one circle() is null and there is nothing to click.
    QTest::mouseClick(page->circle(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // An error ends the wait too, so that a failed run is reported by the assertion below at
          // once and not after the full minute. A value that is null counts as no result yet.
          const auto simulation = container->read(app::planSimulationProvider("p1"));
          return simulation.hasError() || (!simulation.isLoading() && simulation.hasValue() && simulation.value());
        },
        60'000));
    ASSERT_FALSE(container->read(app::planSimulationProvider("p1")).hasError());
    runQueuedTurns();
  }
  // The card may exist and be hidden, so finding it is not enough. Visibility is asked relative to
  // the page, which does not depend on the page itself being on screen.
  bool showsTaxCard() {
    auto* card = page->findChild<TaxProfileRequiredCard*>();
    return card && card->isVisibleTo(page.get());
  }

  // Declared before the page, so that the page is destroyed first and the subscriptions are
  // dropped after it.
  std::vector<app::reactive::Subscription> screens;
  std::unique_ptr<SimulationPage> page;
};

// The same page goes from card to circle when the state arrives; it is not built again in between.
TEST_F(SimulationPageTest, TheTaxProfileCardStandsInUntilTheHouseholdHasAState) {
  EXPECT_TRUE(showsTaxCard());
  EXPECT_EQ(page->circle(), nullptr);
  setHousehold("TX");
  EXPECT_FALSE(showsTaxCard());
  ASSERT_NE(page->circle(), nullptr);
  EXPECT_EQ(page->verdict()->headline()->text(), "Run a simulation to see how often this plan survives.");
  EXPECT_FALSE(page->scenario()->isVisibleTo(page.get()));
}

TEST_F(SimulationPageTest, TheCircleRunsTheSimulationAndTheResultsFollow) {
  setHousehold("TX");
  runToResult();
  EXPECT_NE(page->verdict()->headline()->text(), "Run a simulation to see how often this plan survives.");
  EXPECT_TRUE(page->distribution()->isVisibleTo(page.get()));
  EXPECT_FALSE(page->distribution()->rows().empty());
  EXPECT_TRUE(page->scenario()->isVisibleTo(page.get()));
  EXPECT_TRUE(page->scenario()->selectedRun().has_value());
  // Joins the offending controls into one string, so that a failure names them.
  EXPECT_EQ(testing::controlsWithoutNameOrKey(page.get()).join(", ").toStdString(), "");
}

// The series fails while `failing` holds; after that it is worked out from steady yearly points,
// one vector per run: without rule packs the runs themselves have none.
class YearlyRetryTest : public SimulationPageTest {
 protected:
  // Gives run n the index n and a flat 50000 in 2030, 2031 and 2032, both nominal and real. Eight
  // runs thus give eight equal vectors with indexes 0 to 7.
  static app::YearlyPercentilePayload steadyRuns(size_t runCount) {
    app::YearlyPercentilePayload payload{.percentiles = app::yearlyPercentiles()};
    for (size_t run = 0; run < runCount; ++run) {
      payload.vectors.push_back({.years = {2030, 2031, 2032},
                                 .nominalValues = {50000, 50000, 50000},
                                 .realValues = {50000, 50000, 50000},
                                 .runIndex = static_cast<int64_t>(run)});
    }
    return payload;
  }

  // The override captures the fixture itself, so a test can change `failing` between two builds
  // and read `builds` afterwards.
  YearlyRetryTest()
      : SimulationPageTest({app::yearlyPercentileSeriesProvider.overrideWith(
            [this](app::reactive::Ref& ref, const std::string& planId) -> QCoro::Task<app::YearlyPercentileSeriesPtr> {
              const auto simulation = ref.watch(app::planSimulationProvider(planId));
              // Without a finished simulation the series is null and the build is not counted, so
              // `builds` holds only the attempts that had a result to work on.
              if (simulation.isLoading() || simulation.hasError() || !simulation.value()) {
                co_return app::YearlyPercentileSeriesPtr();
              }
              ++builds;
              // Thrown after the count goes up, so a failed attempt counts as well.
              if (failing) throw engine::StateError("Percentile worker stopped.");
              co_return std::make_shared<const app::YearlyPercentileSeries>(
                  app::computeYearlyPercentiles(steadyRuns(simulation.value()->runResults.size())));
            })}) {}

  int builds = 0;
  bool failing = true;
};

// Goes through failure, a pause in which nothing is retried, and a retry by hand. The count of
// builds tells a real new attempt from a card that merely redraws.
TEST_F(YearlyRetryTest, RetryInTheYearlyCardWorksTheSeriesOutAgainAndShowsIt) {
  setHousehold("TX");
  runToResult();
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->yearlyError() != nullptr; }, 10'000));
  EXPECT_FALSE(page->yearlyChart()->isVisibleTo(page.get()));
  auto* retry = page->yearlyError()->findChild<QPushButton*>();
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->text(), "Retry");
  // The rest of the tab stands.
  EXPECT_TRUE(page->distribution()->isVisibleTo(page.get()));

  // Not tried again by itself.
  const int failedBuilds = builds;
  // The cause of the failure is gone, yet the count must stay the same until the button is
  // clicked.
  failing = false;
  runQueuedTurns();
  EXPECT_EQ(builds, failedBuilds);
  // The button belongs to the error state, which is gone once the chart shows, so `retry` must not
  // be used after this.
  QTest::mouseClick(retry, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->yearlyChart()->isVisibleTo(page.get()); }, 10'000));
  EXPECT_GT(builds, failedBuilds);
  EXPECT_EQ(page->yearlyError(), nullptr);
  const auto status = page->findChild<QWidget*>("simulation-yearly-net-worth-card")->findChildren<QLabel*>();
  QStringList texts;
  for (const QLabel* label : status) {
    // Hidden labels are skipped, since text the user cannot see would prove nothing.
    if (label->isVisibleTo(page.get())) texts << label->text();
  }
  // The 8 is the run count from SetUp: the override makes one vector for each run result.
  EXPECT_TRUE(texts.contains("Percentile trajectories across 8 runs.")) << texts.join(" | ").toStdString();
}

TEST_F(SimulationPageTest, ThePageBuiltAgainForThePlanOpensWhereItWasLeft) {
  setHousehold("TX");
  runToResult();
  // Only 400 high, so that the content overflows. The assertion below makes sure 300 is within
  // range; a scroll bar would otherwise cut the value down to its maximum.
  page->resize(900, 400);
  runQueuedTurns();
  QScrollBar* bar = page->scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 300);
  bar->setValue(300);

  // The new page is constructed before the assignment destroys the old one, so the position has to
  // be kept somewhere outside the page. `bar` dangles from here on.
  page = std::make_unique<SimulationPage>(*container, "p1",
                                          [] { return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5); });
  page->resize(900, 400);
  page->show();
  runQueuedTurns();
  EXPECT_EQ(page->scrollArea()->verticalScrollBar()->value(), 300);
}

// The results header stands side by side from 720 of its own width, which the page's margins
// leave less of than the page has.
TEST_F(SimulationPageTest, TheCircleAndTheDistributionShareARowFrom720OfTheHeadersWidth) {
  setHousehold("TX");
  auto* header = page->findChild<QWidget*>(QStringLiteral("simulation-results-header"));
  ASSERT_NE(header, nullptr);
  // The cast is unchecked and relies on the header being laid out by a box layout.
  const auto direction = [header] { return static_cast<QBoxLayout*>(header->layout())->direction(); };
  page->resize(900, 900);
  QApplication::processEvents();
  // Measured and not written down, so the test holds when the margins change. If a 900 wide page
  // had an 852 wide header, the margins would be 48 and a page of 768 would give the header
  // exactly 720.
  const int margins = page->width() - header->width();
  ASSERT_GT(margins, 0);
  page->resize(720 + margins, 900);
  QApplication::processEvents();
  ASSERT_EQ(header->width(), 720);
  EXPECT_EQ(direction(), QBoxLayout::LeftToRight);
  page->resize(719 + margins, 900);
  QApplication::processEvents();
  ASSERT_EQ(header->width(), 719);
  EXPECT_EQ(direction(), QBoxLayout::TopToBottom);
  // The page itself is still wider than 720.
  EXPECT_GT(page->width(), 720);
}

// While a run is in progress the button reads "Running..." with an hourglass, else the play icon.
TEST_F(SimulationPageTest, TheRunButtonShowsAnHourglassWhileRunning) {
  setHousehold("TX");
  app::SimulationSettings settings = settled(app::planReviewProvider("p1")).draftSimulationSettings;
  // Eight runs could be over before the wait below sees the running state; 4000 keep it up longer.
  settings.runCount = 4000;
  container->notifier(app::planReviewProvider("p1"))->updateDraftSimulationSettings(settings);
  runQueuedTurns();
  QPushButton* button = page->runButton();
  ASSERT_NE(button, nullptr);
  // QIcon has no equality operator, so icons are compared by the pixels they draw at the same
  // size.
  const auto drawn = [](const QIcon& shown) { return shown.pixmap(18, 18).toImage(); };
  const QImage play = drawn(icon(IconName::play, QPalette::HighlightedText, 18));
  const QImage hourglass = drawn(icon(IconName::hourglass, QPalette::HighlightedText, 18));
  // If both icons drew the same image, the comparisons below would pass whatever the button
  // showed.
  ASSERT_NE(play, hourglass);
  EXPECT_EQ(drawn(button->icon()), play);

  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->text() == QStringLiteral("Running..."); }, 10'000));
  EXPECT_EQ(drawn(button->icon()), hourglass);
  EXPECT_FALSE(button->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->text() == QStringLiteral("Re-run simulation"); }, 60'000));
  EXPECT_EQ(drawn(button->icon()), play);
}

// The drawer slides in from the window's right edge over 200 ms, easing out, to its place.
TEST_F(SimulationPageTest, TheSettingsDrawerSlidesInFromTheRightEdge) {
  setHousehold("TX");
  page->openSettings();
  auto* drawer = page->findChild<SimulationSettingsDrawer*>(QStringLiteral("simulation-settings-drawer"));
  ASSERT_NE(drawer, nullptr);
  QVariantAnimation* slide = drawer->slide();
  EXPECT_EQ(slide->duration(), 200);
  EXPECT_EQ(slide->easingCurve().type(), QEasingCurve::BezierSpline);
  // The page is 1100 wide, above the limit of 620, so the drawer gets its full 560.
  const QRect placed =
      SimulationSettingsDrawer::placement(QRect(page->window()->mapToGlobal(QPoint(0, 0)), page->window()->size()));
  EXPECT_EQ(placed.width(), 560);
  // Seeks the running animation to its start, so the check does not depend on how much time has
  // passed. The width is then 1 and not 0, because slidIn keeps at least one pixel.
  slide->setCurrentTime(0);
  EXPECT_LE(drawer->width(), 1);
  EXPECT_EQ(drawer->geometry().right(), placed.right());
  // Eased out: past halfway at half the time.
  slide->setCurrentTime(100);
  // 280 is half of 560, the width a linear slide would have reached at 100 of 200 ms.
  EXPECT_GT(drawer->width(), 280);
  EXPECT_LT(drawer->width(), 560);
  EXPECT_EQ(drawer->geometry().right(), placed.right());
  ASSERT_TRUE(QTest::qWaitFor([&] { return slide->state() == QAbstractAnimation::Stopped; }, 2000));
  EXPECT_EQ(drawer->geometry(), placed);
  // Closes the popup before the fixture takes the page down.
  drawer->reject();
}

}  // namespace
}  // namespace kestrova::ui
