/*
 * Exercises the page against a test container with stored data, a stubbed projection and a fixed
 * clock. A test first stores its plan and snapshots, then calls open(), which loads the plans,
 * shows the page and waits for it to leave the loading view. settle() follows, and again after
 * each change of the overlay's view, so that the checks see the finished overlay. The cases cover
 * the empty page, the comparison with the default plan, and the chart's transition.
 */
#include "ui/pages/history/financial_history_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVariantAnimation>

#include "app/data/current_financial_state_service.h"
#include "app/plan/plan_test_support.h"
#include "app/state/core/app_clock.h"
#include "app/state/core/state_test_support.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/history_overlay_providers.h"
#include "app/state/projection/projection_runner_provider.h"
#include "engine/state/saving_account.h"
#include "ui/charts/chart_widget.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/app_card.h"
#include "ui/controls/segmented_switch.h"
#include "ui/pages/history/financial_history_chart.h"
#include "ui/results/verdict_block.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;
using engine::DateTime;

// The plan grows to 120,000 by the end of 2024 and 150,000 by the end of 2025.
QCoro::Task<app::PlanProjectionRunPtr> stubRun(engine::FinancialPlanPtr,
                                               std::shared_ptr<const engine::CurrentFinancialState>, app::HouseholdPtr,
                                               DateTime) {
  // The parameters are unnamed because the result does not depend on them: the same two years come
  // back for whatever plan and state are passed.
  engine::PlanProjectionRun run{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2024)},
                                .startDate = DateTime::utc(2024),
                                .endDate = DateTime::utc(2026),
                                .runDate = DateTime::utc(2024)};
  // Each summary spans one calendar year. An index of 1.0 in both keeps inflation out of the
  // expected amounts.
  for (const auto& [year, netWorth] : {std::pair{2024, 120000.0}, std::pair{2025, 150000.0}}) {
    run.summaries.push_back({.period = engine::Period(DateTime::utc(year), engine::TimeSpan::year()),
                             .networthByOwner = {{"shared", netWorth}},
                             .relativeInflationIndex = 1.0});
  }
  co_return std::make_shared<const engine::PlanProjectionRun>(std::move(run));
}

class FinancialHistoryPageTest : public app::testing::StateTest {
 protected:
  // The clock stands on the later of the two days recorded in the comparison test. Noon UTC is
  // still 1 January in local time for offsets from 12 hours behind to just under 12 hours ahead.
  FinancialHistoryPageTest()
      : StateTest({app::projectionRunnerProvider.overrideWithValue(app::ProjectionRunner(stubRun)),
                   app::clockProvider.overrideWithValue([] { return DateTime::utc(2025, 1, 1, 12); })}) {}

  // One cash account is the whole state, so the day's net worth equals the amount given. A failed
  // ASSERT leaves only this helper, and the calling test runs on.
  void record(const DateTime& day, double cash) {
    const engine::CurrentFinancialState state{
        .currentDate = day, .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Checking", cash)}};
    ASSERT_FALSE(run(app::CurrentFinancialStateService(database.get()).recordSnapshot(state)).hasError());
  }

  // Call it after storePlan() and record(), since the plans are reloaded from storage here. The
  // subscription is kept in screens so that the plans stay listened to while the page is in use.
  void open() {
    screens.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    run(container->notifier(app::plansProvider)->reloadFromStorage());
    page = std::make_unique<FinancialHistoryPage>(*container,
                                                  [] { return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5); });
    page->resize(1000, 900);
    page->show();
    // qWaitFor() repeats the condition while it processes Qt events. Running the queued turns
    // inside it lets the providers' own work advance as well, without which the page could remain
    // loading until the timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      runQueuedTurns();
      return page->view() != FinancialHistoryPage::View::loading;
    }));
  }

  // Lets the overlay settle after a change of its view.
  void settle() {
    // The listener lasts only until this function returns. The turns run after the future
    // completes so that the page has taken in the new overlay before the test looks at it.
    const app::reactive::Subscription overlay = container->listen(app::historyOverlayProvider, [](auto&&, auto&&) {});
    run(container->readFuture(app::historyOverlayProvider));
    runQueuedTurns();
  }

  // Members are destroyed in reverse order, so the page goes first and these subscriptions outlive
  // it.
  std::vector<app::reactive::Subscription> screens;
  std::unique_ptr<FinancialHistoryPage> page;
};

TEST_F(FinancialHistoryPageTest, WithoutHistoryTheEmptyCardStandsAlone) {
  open();
  EXPECT_EQ(page->view(), FinancialHistoryPage::View::empty);
  EXPECT_TRUE(page->findChild<QWidget*>("history-empty")->isVisibleTo(page.get()));
  EXPECT_FALSE(page->chartCard()->isVisibleTo(page.get()));
  EXPECT_FALSE(page->verdict()->isVisibleTo(page.get()));
}

TEST_F(FinancialHistoryPageTest, TheRecordedDaysAreChartedAgainstTheDefaultPlanUntilTheOverlayIsSwitchedOff) {
  storePlan(app::testing::emptyPlan("p").copyWith({.name = "Retire at 60"}));
  record(DateTime::local(2024, 1, 1), 100000);
  record(DateTime::local(2025, 1, 1), 130000);
  open();
  settle();
  ASSERT_EQ(page->view(), FinancialHistoryPage::View::chart);
  EXPECT_EQ(page->latest()->value()->text(), "$130.0K");
  // The stub's plan ends 2024 at 120,000 and the record of 1 January 2025 is 130,000, which puts
  // the household 10,000 ahead.
  EXPECT_EQ(page->verdict()->headline()->text(), "You are $10K ahead of Retire at 60");
  const HistoryChartData& data = page->chart()->data();
  // 2024 is a leap year, so the second day lies 366 days after the first. Amounts are plotted in
  // thousands, which turns 130,000 into 130.
  EXPECT_EQ(data.recorded, (std::vector<QPointF>{{0, 100}, {366, 130}}));
  EXPECT_TRUE(data.overlay());
  EXPECT_TRUE(page->chart()->legend()->isVisibleTo(page.get()));
  EXPECT_EQ(page->overlaySwitch()->text(), "Compare with Retire at 60");
  EXPECT_TRUE(page->overlaySwitch()->isChecked());
  EXPECT_TRUE(testing::controlsWithoutNameOrKey(page.get()).isEmpty())
      << testing::controlsWithoutNameOrKey(page.get()).join("; ").toStdString();

  // Hovering the last recorded day tells both values.
  ChartWidget* chart = page->chart()->chart();
  // The chart's own transform gives the pixel, so the event meets the point whatever size the
  // layout gave the chart.
  const QPointF last = chart->transform().toPixel({366, 130});
  QMouseEvent move(QEvent::MouseMove, last, chart->mapToGlobal(last), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(chart, &move);
  EXPECT_EQ(chart->tooltip(), (QStringList{"2025-01-01", "Actual $130.0K", "Retire at 60 $120.0K", "Δ +$10.0K"}));

  // From today the horizon moves to five years.
  page->anchorChoice()->segment(1)->click();
  settle();
  EXPECT_EQ(page->horizonChoice()->currentText(), "5 years");

  // click() emits clicked, the signal the page listens to; setChecked() would change the box
  // without reaching the notifier.
  page->overlaySwitch()->click();
  settle();
  EXPECT_FALSE(page->chart()->data().overlay());
  EXPECT_FALSE(page->chart()->legend()->isVisibleTo(page.get()));
  EXPECT_FALSE(page->anchorChoice()->isVisibleTo(page.get()));
  EXPECT_FALSE(page->horizonChoice()->isVisibleTo(page.get()));
  EXPECT_TRUE(page->overlaySwitch()->isVisibleTo(page.get()));
  // With the comparison off, the recorded value loses its "Actual" prefix and the lines for the
  // plan and the difference disappear.
  QCoreApplication::sendEvent(chart, &move);
  EXPECT_EQ(chart->tooltip(), (QStringList{"2025-01-01", "$130.0K"}));
}

// The chart's points move to new places linearly over 150 ms.
TEST_F(FinancialHistoryPageTest, TheChartMovesToNewPointsOver150Milliseconds) {
  record(DateTime::local(2024, 1, 1), 100000);
  open();
  settle();
  ASSERT_EQ(page->view(), FinancialHistoryPage::View::chart);
  // Reads the animation's settings only, so the test need not wait for a movement to play.
  const QVariantAnimation* transition = page->chart()->chart()->transition();
  EXPECT_EQ(transition->duration(), 150);
  EXPECT_EQ(transition->easingCurve().type(), QEasingCurve::Linear);
}

}  // namespace
}  // namespace kestrova::ui
