/*
 * Checks the overlay's view rules and its full provider chain on a small, fixed history. A stub
 * stands in for the projection runner: it logs where each run starts and with how much cash, then
 * returns two yearly results. With the clock fixed as well, day offsets, amounts and verdict texts
 * can be compared exactly.
 */
#include "app/state/projection/history_overlay_providers.h"

#include "app/data/current_financial_state_service.h"
#include "app/state/core/app_clock.h"
#include "app/state/core/state_test_support.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using testing::emptyPlan;
using testing::runQueuedTurns;
using testing::StateTest;

TEST(HistoryOverlayViewTest, TheLatestDayMovesAHorizonOfNowToFiveYearsAndTheFirstDayKeepsIt) {
  reactive::ProviderContainer container;
  const auto view = container.notifier(historyOverlayViewProvider);
  EXPECT_EQ(container.read(historyOverlayViewProvider),
            (HistoryOverlayView{true, HistoryOverlayAnchor::firstSnapshot, HistoryOverlayHorizon::now}));
  EXPECT_EQ(view->setAnchor(HistoryOverlayAnchor::latestSnapshot).horizon, HistoryOverlayHorizon::fiveYears);
  // Returning to the first day does not bring back the earlier horizon of now.
  EXPECT_EQ(view->setAnchor(HistoryOverlayAnchor::firstSnapshot).horizon, HistoryOverlayHorizon::fiveYears);
  view->setHorizon(HistoryOverlayHorizon::tenYears);
  // Ten years already reaches past the latest day, so the anchor change leaves it untouched.
  EXPECT_EQ(view->setAnchor(HistoryOverlayAnchor::latestSnapshot).horizon, HistoryOverlayHorizon::tenYears);
  EXPECT_FALSE(view->setVisible(false).visible);
  EXPECT_EQ(container.read(historyOverlayViewProvider),
            (HistoryOverlayView{false, HistoryOverlayAnchor::latestSnapshot, HistoryOverlayHorizon::tenYears}));
}

// What the runner was asked: where the run starts and the cash it starts from.
struct RunnerCall {
  DateTime runStart;
  double cash = 0;
};

struct WithStubRunner {
  // Shared, because the runner copies the pointer: calls made through the container's copy are
  // visible to the test.
  std::shared_ptr<std::vector<RunnerCall>> calls = std::make_shared<std::vector<RunnerCall>>();

  // Yearly periods of 2024 and 2025, ending on days 366 and 731 of the history.
  ProjectionRunner runner() const {
    return [calls = calls](engine::FinancialPlanPtr, std::shared_ptr<const engine::CurrentFinancialState> state,
                           HouseholdPtr, DateTime runStart) -> QCoro::Task<PlanProjectionRunPtr> {
      calls->push_back({runStart, state->cashAccounts.front()->balance});
      engine::PlanProjectionRun run{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2024)},
                                    .startDate = DateTime::utc(2024),
                                    .endDate = DateTime::utc(2026),
                                    .runDate = DateTime::utc(2024)};
      // The first period ends on 2025-01-01 with 120000 and the second on 2026-01-01 with 150000;
      // the verdicts below are based on these figures.
      for (const auto& [year, netWorth] : {std::pair{2024, 120000.0}, std::pair{2025, 150000.0}}) {
        run.summaries.push_back({.period = engine::Period(DateTime::utc(year), engine::TimeSpan::year()),
                                 .networthByOwner = {{"shared", netWorth}},
                                 .relativeInflationIndex = 1.0});
      }
      co_return std::make_shared<const engine::PlanProjectionRun>(std::move(run));
    };
  }
};

// The order of the bases matters: WithStubRunner must be constructed first, since its runner and
// call log are handed to StateTest's constructor.
class HistoryOverlayProvidersTest : protected WithStubRunner, public StateTest {
 protected:
  HistoryOverlayProvidersTest()
      : StateTest({projectionRunnerProvider.overrideWithValue(runner()),
                   clockProvider.overrideWithValue([] { return DateTime::utc(2025, 1, 1, 12); })}) {}

  void record(const DateTime& day, double cash) {
    const engine::CurrentFinancialState state{
        .currentDate = day, .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Checking", cash)}};
    ASSERT_FALSE(run(CurrentFinancialStateService(database.get()).recordSnapshot(state)).hasError());
  }
  HistoryOverlay overlay() {
    // Keeps a listener on the overlay while it settles, as a visible screen would.
    const reactive::Subscription screen = container->listen(historyOverlayProvider, [](auto&&, auto&&) {});
    return settled(historyOverlayProvider);
  }
};

TEST_F(HistoryOverlayProvidersTest, TheDefaultPlanRunsFromTheFirstRecordedDayAndIsJudgedOnTheLastOne) {
  storePlan(emptyPlan("p").copyWith({.name = "Retire at 60"}));
  record(DateTime::local(2024, 1, 1), 100000);
  record(DateTime::local(2025, 1, 1), 130000);

  const HistoryOverlay shown = overlay();
  ASSERT_EQ(calls->size(), 1u);
  // The snapshot was recorded under a local date, yet the run starts at midnight UTC of the same
  // calendar day.
  EXPECT_EQ(calls->front().runStart, DateTime::utc(2024, 1, 1));
  EXPECT_EQ(calls->front().cash, 100000);
  // 2024 is a leap year, so the second snapshot lies 366 days after the first.
  EXPECT_EQ(shown.actual, (std::vector<HistoryOverlayPoint>{{0, 100000}, {366, 130000}}));
  EXPECT_EQ(shown.horizonDayOffset, 366);
  ASSERT_TRUE(shown.verdict.has_value());
  // On day 366 the record says 130000 and the stub 120000, which puts the user 10000 ahead.
  EXPECT_EQ(shown.verdict->headline, "You are $10K ahead of Retire at 60");
  EXPECT_EQ(shown.verdict->detail, "$130K actual against $120K projected on 2025-01-01");

  // From the latest day the horizon becomes five years, cut to the plan's last period end.
  container->notifier(historyOverlayViewProvider)->setAnchor(HistoryOverlayAnchor::latestSnapshot);
  const HistoryOverlay latest = overlay();
  // Another anchor is another member of the projection family, hence a second run, now starting
  // from the later snapshot's cash.
  ASSERT_EQ(calls->size(), 2u);
  EXPECT_EQ(calls->back().runStart, DateTime::utc(2025, 1, 1));
  EXPECT_EQ(calls->back().cash, 130000);
  // Offsets still count from the first recorded day: 366 for 2024 plus 365 for 2025. Five years
  // from 2025-01-01 would reach 2030, but the stub's last period ends on 2026-01-01.
  EXPECT_EQ(latest.horizonDayOffset, 731);
  ASSERT_TRUE(latest.verdict.has_value());
  EXPECT_EQ(latest.verdict->headline, "Retire at 60 expects $150K by 2026-01-01");
}

TEST_F(HistoryOverlayProvidersTest, WithoutADefaultPlanOrWhileHiddenThereIsNothingToOverlay) {
  record(DateTime::local(2024, 1, 1), 100000);
  record(DateTime::local(2025, 1, 1), 130000);
  HistoryOverlay shown = overlay();
  // The overlay is visible here, but without a default plan the projection ends before the runner
  // is called.
  EXPECT_TRUE(calls->empty());
  EXPECT_TRUE(shown.actual.empty());
  // The horizon is still measured from the two recorded days, although no points are shown.
  EXPECT_EQ(shown.horizonDayOffset, 366);
  EXPECT_FALSE(shown.verdict.has_value());

  storePlan(emptyPlan("p"));
  // A plan now exists, so it is the hidden state alone that leaves the overlay empty.
  container->notifier(historyOverlayViewProvider)->setVisible(false);
  shown = overlay();
  EXPECT_TRUE(shown.projected.empty());
  EXPECT_TRUE(shown.actual.empty());
  EXPECT_FALSE(shown.caption.has_value());
}

}  // namespace
}  // namespace kestrova::app
