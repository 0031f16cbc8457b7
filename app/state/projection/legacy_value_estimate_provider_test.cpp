/*
 * Tests the run estimate at two levels. One test runs the engine's estimator on a real one-thread
 * pool to show that the work leaves the main thread. The others put a controllable folder and
 * estimator into a container and check what the provider publishes when the folder changes, when
 * there is nothing to estimate and when the estimator fails. In those the test completes the
 * recorded answers itself, in the order it needs, and runs queued turns before reading the
 * outcome.
 */
#include "app/state/projection/legacy_value_estimate_provider.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/reactive/notifier.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/services/built_in_data_folders.h"
#include "app/workers/completer.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using reactive::AsyncValue;
using reactive::testing::runQueuedTurns;
using Estimate = std::optional<engine::LegacyValueEstimate>;

// A run that ended on 31 December 2040 with a net worth of 700,000 and nothing tax-deferred.
PlanProjectionRunPtr runEnding2040(bool withFinalSnapshot = true) {
  // The one date serves as start, end and run date, so the run spans no time; the tests need only
  // its end state.
  const engine::DateTime end = engine::DateTime::utc(2040, 12, 31);
  engine::PlanProjectionRun run{
      .baseSnapshot = engine::FinancialSnapshot{.date = end}, .startDate = end, .endDate = end, .runDate = end};
  run.terminalNetWorth = 700000;
  if (withFinalSnapshot) run.finalFinancialSnapshot = engine::FinancialSnapshot{.date = end};
  return std::make_shared<const engine::PlanProjectionRun>(std::move(run));
}

TEST(EngineLegacyValueEstimatorTest, TheEstimateIsWorkedOutOnAWorkerWhileTheMainThreadTurns) {
  workers::WorkerPool pool(1);
  // Holds the worker until the test sets it; the job captures its own copy of the shared future.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The pool's only worker is busy: an estimate worked out on the main thread would not wait for it.
  QCoro::Task<int> busy = pool.run([released] {
    released.wait();
    return 0;
  });
  QObject context;
  std::optional<engine::LegacyValueEstimate> estimate;
  // The estimator object is a temporary that is gone after this statement. The queued job holds
  // the run and the folder itself.
  QCoro::connect(engineLegacyValueEstimator(pool)(runEnding2040(), "unused: nothing is tax-deferred"), &context,
                 [&](const engine::LegacyValueEstimate& done) { estimate = done; });
  runQueuedTurns();
  // The estimate is queued behind the busy job, so turning the main loop cannot bring it yet.
  EXPECT_FALSE(estimate.has_value());

  release.set_value();
  // The loop stops once the estimate arrives or the five seconds are over, so a lost result fails
  // the assertion below instead of hanging the test.
  const QDeadlineTimer deadline(5'000);
  while (!estimate && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(estimate.has_value());
  // Nothing tax-deferred, so nothing is taxed: the whole 700,000 is left, at 2040's rules.
  EXPECT_EQ(estimate->netOfTaxLegacyValue, 700000);
  EXPECT_EQ(estimate->taxDeferredBalance, 0);
  EXPECT_EQ(estimate->taxYear, 2040);
}

// The rule-pack folder the test chooses.
class FolderChoice : public reactive::Notifier<std::optional<std::string>> {
 public:
  // Starts with a folder, so watching a run leads to an estimator call without further setup.
  std::optional<std::string> build(reactive::Ref&) override { return "packs-a"; }
  void set(std::optional<std::string> folder) { setState(std::move(folder)); }
};
const reactive::NotifierProvider<FolderChoice> folderChoiceProvider("folderChoiceProvider");

// Estimates that end when the test completes them, one per call, with the folder each was for.
struct EstimatorCall {
  std::string folder;
  workers::Completer<engine::LegacyValueEstimate> answer;
};

class LegacyValueEstimateProviderTest : public ::testing::Test {
 protected:
  // Declared before container, whose estimator override captures this pointer.
  std::shared_ptr<std::vector<EstimatorCall>> calls = std::make_shared<std::vector<EstimatorCall>>();
  reactive::ProviderContainer container{{
      taxRulePackBaseDirectoryProvider.overrideWith([](reactive::Ref& ref) -> QCoro::Task<std::optional<std::string>> {
        co_return ref.watch(folderChoiceProvider);
      }),
      legacyValueEstimatorProvider.overrideWithValue(
          [calls = calls](PlanProjectionRunPtr, std::string folder) -> QCoro::Task<engine::LegacyValueEstimate> {
            // Only the folder is recorded; the run is left unnamed because these tests tell calls
            // apart by folder and order.
            calls->push_back({std::move(folder), {}});
            return calls->back().answer.future();
          }),
  }};
  // Every state the estimate of the watched run published.
  std::vector<AsyncValue<Estimate>> published;
  // Declared last, so it is destroyed before container and before published, which its callback
  // writes to.
  std::optional<reactive::Subscription> screen;

  AsyncValue<Estimate> watch(const PlanProjectionRunPtr& run) {
    // A second call replaces the subscription to the earlier run, while published keeps what was
    // collected so far.
    screen = container.listen(legacyValueEstimateProvider({run}),
                              [this](const auto&, const AsyncValue<Estimate>& next) { published.push_back(next); });
    // In these turns the folder resolves and the estimator is called. Its answer is still open, so
    // the state read next is loading unless there was nothing to estimate.
    runQueuedTurns();
    return container.read(legacyValueEstimateProvider({run}));
  }
  // The tax year acts as a tag that shows which answer a published estimate came from.
  static engine::LegacyValueEstimate estimateFor(int64_t taxYear) {
    return {.netOfTaxLegacyValue = 1000, .taxYear = taxYear};
  }
};

TEST_F(LegacyValueEstimateProviderTest, AnEstimateSupersededByANewFolderNeverPublishes) {
  const PlanProjectionRunPtr run = runEnding2040();
  EXPECT_TRUE(watch(run).isLoading());
  ASSERT_EQ(calls->size(), 1u);
  EXPECT_EQ(calls->at(0).folder, "packs-a");

  // The first answer is still open, so from here on two estimates are pending at once.
  container.notifier(folderChoiceProvider)->set("packs-b");
  runQueuedTurns();
  ASSERT_EQ(calls->size(), 2u);
  EXPECT_EQ(calls->at(1).folder, "packs-b");

  // 2002 marks the answer for packs-b and 2001 the one for packs-a. Completing the newer one first
  // gives the older one the chance to overwrite it.
  calls->at(1).answer.complete(estimateFor(2002));
  runQueuedTurns();
  // The first estimate, for the folder no longer chosen, ends last.
  calls->at(0).answer.complete(estimateFor(2001));
  runQueuedTurns();

  const AsyncValue<Estimate> shown = container.read(legacyValueEstimateProvider({run}));
  ASSERT_FALSE(shown.isLoading());
  ASSERT_TRUE(shown.value().has_value());
  EXPECT_EQ(shown.value()->taxYear, 2002);
  // Looks through the whole history, because a stale value shown for a moment and then replaced
  // would not appear in the read above.
  for (const AsyncValue<Estimate>& state : published) {
    const Estimate* value = state.valueOrNull();
    // Both levels are tested before the year is read: a state may carry no value, and a value may
    // be an empty optional.
    EXPECT_FALSE(value && *value && (*value)->taxYear == 2001) << "the superseded estimate was published";
  }
}

TEST_F(LegacyValueEstimateProviderTest, WithoutAFinalSnapshotOrAFolderThereIsNoEstimateAndNoneIsAskedFor) {
  // The folder is still packs-a here, so the missing snapshot alone accounts for the empty result.
  const AsyncValue<Estimate> noSnapshot = watch(runEnding2040(false));
  ASSERT_FALSE(noSnapshot.isLoading());
  EXPECT_FALSE(noSnapshot.value().has_value());

  container.notifier(folderChoiceProvider)->set(std::nullopt);
  // This run has a final snapshot, so now only the missing folder can be the reason. It is a new
  // object and therefore a new member of the family.
  const AsyncValue<Estimate> noFolder = watch(runEnding2040());
  ASSERT_FALSE(noFolder.isLoading());
  EXPECT_FALSE(noFolder.value().has_value());
  // Covers both halves of the test: neither case reached the estimator.
  EXPECT_TRUE(calls->empty());
}

TEST_F(LegacyValueEstimateProviderTest, ARunTheRulesCannotJudgeHoldsTheirError) {
  const PlanProjectionRunPtr run = runEnding2040();
  watch(run);
  ASSERT_EQ(calls->size(), 1u);
  // Neither estimateWithRulePacks nor the build function catches the exception, so it travels
  // through both tasks into the provider's state.
  calls->at(0).answer.fail(std::make_exception_ptr(engine::StateError("no rule pack for 2040")));
  runQueuedTurns();
  EXPECT_TRUE(container.read(legacyValueEstimateProvider({run})).hasError());
}

}  // namespace
}  // namespace kestrova::app
