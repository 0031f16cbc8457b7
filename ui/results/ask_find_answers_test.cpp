/*
 * Checks how a question about a plan reaches the solver session and the navigation state. The
 * fixture swaps the solver runner, the delay scheduler and the clock for controlled ones, stores a
 * plan with two expenses and loads it. A test then edits the draft or starts a solve, calls ask()
 * and reads session() and destination(). A started solve stays open until answer() completes it,
 * which lets a test act in the middle of a run.
 */
#include "ui/results/ask_find_answers.h"

#include <gtest/gtest.h>

#include "app/state/core/app_clock.h"
#include "app/state/core/delay_timer.h"
#include "app/state/core/state_test_support.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/solver/solver_provider.h"
#include "app/workers/completer.h"
#include "engine/runner/loop/runner_test_support.h"

namespace kestrova::ui {
namespace {

using app::SolverQuestion;
using app::SolverRunPhase;
using app::testing::runQueuedTurns;

// A solve the test answers by hand.
class HeldSolve final : public app::SolverRunHandle {
 public:
  void listen(ProgressListener) override {}
  // Pending until the test completes `answer`; stop() does not complete it either.
  QCoro::Task<engine::SolverResult> result() override { return answer.future(); }
  QCoro::Task<> stop() override { co_return; }
  app::workers::Completer<engine::SolverResult> answer;
};

// Timers that never fire: no re-run starts behind the test's back.
struct IdleTimer final : app::DelayTimer {
  void cancel() override {}
};

// Each override replaces something the outcome would otherwise depend on: the real solve, elapsed
// time and today's date. The clock stands at 15 June 2030, inside the stored plan's 2030 to 2040.
class AskFindAnswersTest : public app::testing::StateTest {
 protected:
  AskFindAnswersTest()
      : StateTest({app::solverRunnerProvider.overrideWithValue(
                       app::SolverRunner([this](app::SolverExecutionInput) -> QCoro::Task<app::SolverRunHandlePtr> {
                         auto solve = std::make_shared<HeldSolve>();
                         // The handle is shared with the code under test, so the test can still
                         // answer it after the runner has returned. The latest solve is at the
                         // back.
                         solves.push_back(solve);
                         co_return solve;
                       })),
                   app::delaySchedulerProvider.overrideWithValue(app::DelayScheduler(
                       [](std::chrono::milliseconds, std::function<void()>) -> std::unique_ptr<app::DelayTimer> {
                         return std::make_unique<IdleTimer>();
                       })),
                   app::clockProvider.overrideWithValue(
                       app::NowFunction([] { return engine::DateTime::utc(2030, 6, 15); }))}) {}

  void SetUp() override {
    stored = storePlan(
        engine::testing::planOf(2030, 2040)
            .copyWith({.expenses = std::vector{app::testing::expense("rent"), app::testing::expense("food")}}));
    // The listeners do nothing; what counts is that the subscriptions are held for as long as the
    // fixture lives.
    screens.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    // The plan is stored before this reload, and its review is listened to only afterwards, by the
    // id that storing gave it.
    run(container->notifier(app::plansProvider)->reloadFromStorage());
    screens.push_back(container->listen(app::planReviewProvider(stored->id), [](auto&&, auto&&) {}));
    runQueuedTurns();
  }

  app::SolverSessionState session() { return container->read(app::solverProvider); }
  // Whether Find Answers opened on the stored plan.
  bool ask(std::optional<SolverQuestion> question) {
    return run(askFindAnswersAboutPlan(*container, stored->id, question)).value();
  }
  app::ShellDestination destination() { return container->read(app::navigationProvider).destination; }

  // An unsaved draft with one more expense than the stored plan.
  void editDraft() {
    // Works on a copy, so `stored` keeps its two expenses. The draft has the same id, which means
    // that only the \"travel\" expense tells the two apart in a test.
    std::vector<engine::ExpensePtr> expenses = stored->expenses;
    expenses.push_back(app::testing::expense("travel"));
    container->notifier(app::draftPlanProvider(stored->id))
        ->update(app::testing::share(stored->copyWith({.expenses = expenses})));
    runQueuedTurns();
  }

  // Starts the spending question about the stored plan; the solve stays open until answered.
  QCoro::Task<> startSpendingSolve() {
    const auto solver = container->notifier(app::solverProvider);
    solver->selectSourcePlan(stored);
    app::SolverDraft draft = session().draft;
    draft.question = SolverQuestion::spending;
    draft.requireSuccessRate = false;
    solver->updateDraft(draft, true);
    // The task is handed back without being awaited, because it cannot finish before the answer
    // comes. The queued turns let it get as far as asking the runner for a handle.
    QCoro::Task<> running = solver->run();
    runQueuedTurns();
    return running;
  }

  void answer(QCoro::Task<> running) {
    // Without a started solve, back() on the empty list would be undefined.
    ASSERT_FALSE(solves.empty());
    engine::SolverResult result;
    result.status = engine::SolverStatus::solved;
    result.answer = 4000;
    // The order matters: the result is completed first, then the queued turns pass it on, and only
    // then is the run awaited. Awaiting it first would wait for an answer that nobody gives.
    solves.back()->answer.complete(result);
    runQueuedTurns();
    ASSERT_FALSE(run(std::move(running)).hasError());
  }

  engine::FinancialPlanPtr stored;
  std::vector<std::shared_ptr<HeldSolve>> solves;
  std::vector<app::reactive::Subscription> screens;
};

// The source id is the same for the stored plan and the draft, so the id alone proves little;
// finding \"travel\" among the expenses shows that the draft was taken.
TEST_F(AskFindAnswersTest, TheUnsavedDraftBecomesTheSourceWithTheQuestionChosen) {
  editDraft();
  EXPECT_TRUE(ask(SolverQuestion::retirement));
  const app::SolverSessionState state = session();
  EXPECT_EQ(state.draft.sourcePlanId, stored->id);
  EXPECT_EQ(state.draft.question, SolverQuestion::retirement);
  // Every expense of the draft, the unsaved one too, is a target and an offset.
  for (const char* id : {"rent", "food", "travel"}) {
    EXPECT_TRUE(state.draft.targetExpenseIds.contains(id)) << id;
    EXPECT_TRUE(state.draft.offsetExpenseIds.contains(id)) << id;
  }
  EXPECT_EQ(destination(), app::ShellDestination::solver);
}

TEST_F(AskFindAnswersTest, AnotherQuestionDropsTheAnswerHeldAndTheSameOneKeepsIt) {
  struct Case {
    SolverQuestion asked;
    bool answerKept;
  };
  // Both cases share one fixture. Each round begins with a fresh spending solve that is answered,
  // so the second does not lean on what the first left: asking about spending again keeps the
  // result, asking about retirement clears it and returns the phase to idle.
  for (const Case& c : {Case{SolverQuestion::spending, true}, Case{SolverQuestion::retirement, false}}) {
    answer(startSpendingSolve());
    ASSERT_EQ(session().phase, SolverRunPhase::completed);
    EXPECT_TRUE(ask(c.asked));
    EXPECT_EQ(session().draft.question, c.asked);
    EXPECT_EQ(session().result.has_value(), c.answerKept) << app::jsonName(c.asked);
    EXPECT_EQ(session().phase, c.answerKept ? SolverRunPhase::completed : SolverRunPhase::idle);
  }
}

TEST_F(AskFindAnswersTest, WhileASolveRunsOnlyThePageOpens) {
  QCoro::Task<> running = startSpendingSolve();
  ASSERT_EQ(session().phase, SolverRunPhase::running);
  // The edit comes after the solve has started from the stored plan. If the request did replace
  // the source, \"travel\" would turn up among the targets.
  editDraft();
  EXPECT_TRUE(ask(SolverQuestion::retirement));
  EXPECT_EQ(session().draft.question, SolverQuestion::spending);
  EXPECT_FALSE(session().draft.targetExpenseIds.contains("travel"));
  EXPECT_EQ(destination(), app::ShellDestination::solver);
  // Completes the held solve, so that the run does not outlast the test unfinished.
  answer(std::move(running));
}

// The error arises while the navigation is being prepared and has to come out through the returned
// task, with neither the source nor the destination changed.
TEST_F(AskFindAnswersTest, APlanWithNoDraftNorStoredVersionFailsWithoutOpeningThePage) {
  const app::reactive::AsyncValue<bool> asked =
      run(askFindAnswersAboutPlan(*container, "gone", SolverQuestion::spending));
  // Must hold before the next line, since rethrowing a null exception pointer is undefined.
  ASSERT_TRUE(asked.hasError());
  EXPECT_THROW(std::rethrow_exception(asked.error()), engine::StateError);
  EXPECT_FALSE(session().draft.sourcePlanId);
  EXPECT_NE(destination(), app::ShellDestination::solver);
}

}  // namespace
}  // namespace kestrova::ui
