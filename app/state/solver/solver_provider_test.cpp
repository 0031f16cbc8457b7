/*
 * Drives the solver notifier through its public calls and checks the session state it publishes,
 * the request it hands to a solve, and what it writes into plans, settings and accounts. Most
 * tests use a fake runner that records each started solve, and timers the test moves by hand, so
 * the test decides when progress, answers and delays arrive. The usual path is to set a draft,
 * start a run, answer the recorded solve, await the run's task and read the session again.
 * Answering must come before awaiting, because nothing else completes a fake solve. The last
 * fixture swaps the fake for the real runner and checks one whole solve.
 */
#include "app/state/solver/solver_provider.h"

#include <chrono>

#include "app/state/core/app_clock.h"
#include "app/state/core/engine_data_folders.h"
#include "app/state/core/manual_timers_test_support.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/settings/simulation_settings_provider.h"
#include "app/workers/completer.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/state/date_anchor.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using namespace std::chrono_literals;
using testing::ManualTimers;
using testing::runQueuedTurns;
using testing::StateTest;

// One solve the test answers by hand.
struct FakeSolve {
  // The request as the notifier assembled it, kept so that a test can check what a solve would
  // have worked on.
  SolverExecutionInput input;
  // The run stays suspended on this future until the test completes it or makes it fail.
  workers::Completer<engine::SolverResult> result;
  // Empty until the notifier calls listen on the handle, which is why report checks it before
  // calling.
  SolverRunHandle::ProgressListener listener;
  // Counts stop requests only; a stop does not complete the result, so the test still has to
  // answer the solve.
  int stops = 0;

  // Delivers one progress event and then runs the queued turns, so the session can be checked as
  // soon as this returns.
  void report(const engine::SolverProgressEvent& event) {
    if (listener) listener(event);
    runQueuedTurns();
  }
  // Completes the result and runs the queued turns, which lets the code waiting for the answer
  // continue before the test's next line.
  void answer(engine::SolverResult answer) {
    result.complete(std::move(answer));
    runQueuedTurns();
  }
};

// The handle shares the solve with the list in SolverFakes, so a test can still report to it or
// answer it after the notifier has let the handle go.
class FakeHandle final : public SolverRunHandle {
 public:
  explicit FakeHandle(std::shared_ptr<FakeSolve> solve) : solve_(std::move(solve)) {}
  void listen(ProgressListener listener) override { solve_->listener = std::move(listener); }
  QCoro::Task<engine::SolverResult> result() override { return solve_->result.future(); }
  // Only counts the request. Leaving the result open lets a test look at the session between the
  // stop and the answer, or send an answer that comes too late.
  QCoro::Task<> stop() override {
    ++solve_->stops;
    co_return;
  }

 private:
  std::shared_ptr<FakeSolve> solve_;
};

struct SolverFakes {
  ManualTimers timers;
  // One entry for each solve that reached the runner, in starting order, so its size tells whether
  // a run was started or refused. The entries are shared pointers, so a reference to a solve stays
  // valid when the vector grows.
  std::vector<std::shared_ptr<FakeSolve>> solves;

  SolverRunner runner() {
    // The body has no suspension point, so the solve is already in the list when the call returns.
    // The lambda keeps a pointer to this object, which must therefore outlive the provider
    // container that holds the runner.
    return [this](SolverExecutionInput input) -> QCoro::Task<SolverRunHandlePtr> {
      auto solve = std::make_shared<FakeSolve>();
      solve->input = std::move(input);
      solves.push_back(solve);
      co_return std::make_shared<FakeHandle>(solve);
    };
  }
};

// Sets only the status and the answer. A test that applies or saves the answer must add the
// resolved plan itself, since without one there is nothing to apply.
engine::SolverResult answerOf(double answer, engine::SolverStatus status = engine::SolverStatus::solved) {
  engine::SolverResult result;
  result.status = status;
  result.answer = answer;
  return result;
}

// The state code is needed because a quick question without one is refused before any solve
// starts. The flag picks the kind of answer: false gives a deterministic one that edits run again,
// true a simulated one that edits only mark stale.
SolverDraft spendingQuestion(bool requireSuccessRate) {
  SolverDraft draft;
  draft.question = SolverQuestion::spending;
  draft.quickInputs.stateCode = "CA";
  draft.requireSuccessRate = requireSuccessRate;
  return draft;
}

// SolverFakes has to stay the first base. Bases are built in the order listed, and StateTest's
// constructor arguments already use the timers and the runner; in the other order they would be
// used before they exist. Destruction runs the other way, so the fakes also outlast StateTest.
class SolverNotifierTest : protected SolverFakes, public StateTest {
 protected:
  SolverNotifierTest()
      : StateTest({solverRunnerProvider.overrideWithValue(runner()),
                   delaySchedulerProvider.overrideWithValue(timers.scheduler()),
                   clockProvider.overrideWithValue(NowFunction([] { return engine::DateTime::utc(2030, 6, 15); }))}) {}

  void SetUp() override {
    // Plans are listened to for the whole test, with the subscription held in a member rather than
    // a local that would end with this function.
    screens.push_back(container->listen(plansProvider, [](auto&&, auto&&) {}));
    runQueuedTurns();
  }

  std::shared_ptr<SolverNotifier> solver() { return container->notifier(solverProvider); }
  // Returns a copy of the state at this moment. Read it again after each step; a copy taken
  // earlier does not follow the notifier.
  SolverSessionState session() { return container->read(solverProvider); }

  // Starts a run and lets it reach its worker.
  QCoro::Task<> start() {
    // The task is held rather than awaited, because awaiting it here would wait for an answer that
    // the test can only give after this function returns.
    QCoro::Task<> running = solver()->run();
    // Carries the run through assembling its request up to the runner, so that callers find the
    // new solve at the end of the list.
    runQueuedTurns();
    return running;
  }

  // A completed answer to the question.
  void answer(const SolverDraft& question, double value) {
    // Passing true drops any earlier answer, so the completed phase checked below belongs to this
    // run.
    solver()->updateDraft(question, true);
    auto running = start();
    // A fatal assertion returns from the function it stands in, which is why this helper returns
    // void; it ends the helper and not the calling test.
    ASSERT_FALSE(solves.empty());
    solves.back()->answer(answerOf(value));
    ASSERT_FALSE(run(std::move(running)).hasError());
    ASSERT_EQ(session().phase, SolverRunPhase::completed);
  }

  void editSpending(double annualSpending) {
    SolverDraft draft = session().draft;
    draft.quickInputs.annualSpending = annualSpending;
    // The answer is kept here, not cleared, so the edit makes it stale. Touching the field marks
    // the value as the user's own.
    solver()->updateDraft(draft.touch("annualSpending"));
  }

  // Members of a derived class are destroyed before its bases, so these subscriptions end before
  // StateTest is taken down.
  std::vector<reactive::Subscription> screens;
};

TEST_F(SolverNotifierTest, EditsAfterADeterministicAnswerRunItAgainOnce250MillisecondsAfterTheLast) {
  answer(spendingQuestion(false), 4000);

  // The edits fall at 0, 100 and 200 milliseconds and the loop ends at 300. A delay counted from
  // the first edit would have run out at 250, so finding a single solve after the loop shows that
  // each edit starts the wait afresh.
  for (const double spending : {61000.0, 62000.0, 63000.0}) {
    editSpending(spending);
    EXPECT_TRUE(session().resultStale);
    timers.advance(100ms);
  }
  EXPECT_EQ(solves.size(), 1u);
  // The last edit was at 200 and the time is now 300, so 149 more makes 249 since that edit, one
  // short of the delay. The next single millisecond reaches 250 and starts the run.
  timers.advance(149ms);
  EXPECT_EQ(solves.size(), 1u);
  timers.advance(1ms);
  ASSERT_EQ(solves.size(), 2u);
  EXPECT_EQ(session().phase, SolverRunPhase::running);
  // The second request carries the last of the three values, so the edits are merged into one run
  // instead of being solved one after another.
  EXPECT_EQ(std::get<engine::QuickInputsPlanSource>(solves[1]->input.request.planSource).inputs.annualSpending, 63000);
  // The timer started this run, so the test has no task to await; the queued turns inside answer
  // are enough to finish it.
  solves[1]->answer(answerOf(4100));
  EXPECT_EQ(session().phase, SolverRunPhase::completed);
  EXPECT_FALSE(session().resultStale);
}

// Asking about a plan right after an edit: the edit schedules a refresh of the answer, the new
// question then drops that answer, and nothing may run until the user asks.
TEST_F(SolverNotifierTest, AnotherQuestionDropsTheAnswerAndItsPendingRerun) {
  answer(spendingQuestion(false), 4000);

  editSpending(61000);
  solver()->selectQuestion(SolverQuestion::requiredReturn);
  // Four times the delay, so a re-run still pending from the edit would have fired by now.
  timers.advance(1000ms);

  EXPECT_EQ(solves.size(), 1u);
  EXPECT_EQ(session().phase, SolverRunPhase::idle);
  EXPECT_FALSE(session().result);
}

TEST_F(SolverNotifierTest, AFieldTurningInvalidCancelsThePendingRunAndBlocksRuns) {
  answer(spendingQuestion(false), 4000);

  editSpending(61000);
  timers.advance(100ms);
  // Comes 100 milliseconds into the wait, while the re-run is still pending, so the missing second
  // solve is due to the cancellation.
  solver()->setNumberFieldValidity("quick-age", false);
  timers.advance(1000ms);
  EXPECT_EQ(solves.size(), 1u);

  // With an invalid field the run ends by itself without reaching the runner, so it can be awaited
  // directly with no solve to answer.
  run(solver()->run());
  EXPECT_EQ(solves.size(), 1u);
  EXPECT_EQ(session().phase, SolverRunPhase::failed);
  EXPECT_EQ(session().error, "Complete or correct highlighted fields before solving.");
  // A blocked run reports its error beside the earlier answer and does not remove it.
  ASSERT_TRUE(session().result);
  EXPECT_EQ(session().result->answer, 4000);

  // Once the last invalid key is gone the error goes too, with no new run needed.
  solver()->setNumberFieldValidity("quick-age", true);
  EXPECT_TRUE(session().invalidNumberFieldKeys.empty());
  EXPECT_FALSE(session().error);
}

TEST_F(SolverNotifierTest, AnEditAfterASimulatedAnswerOnlyMarksItStale) {
  // The same answer and edit as in the deterministic tests; only the success rate requirement
  // differs, and with it the notifier starts no second solve even long after the delay.
  answer(spendingQuestion(true), 4000);

  editSpending(61000);
  timers.advance(1000ms);

  EXPECT_EQ(solves.size(), 1u);
  EXPECT_TRUE(session().resultStale);
  EXPECT_EQ(session().phase, SolverRunPhase::completed);
}

TEST_F(SolverNotifierTest, StopAndUseThisWaitsForABestAnswerThenFinishesWithIt) {
  solver()->updateDraft(spendingQuestion(true), true);
  auto running = start();
  ASSERT_EQ(solves.size(), 1u);
  FakeSolve& solve = *solves[0];

  // Asked before any progress, this does nothing. The next attempt also does nothing, because a
  // candidate of 5000 was reported but no best feasible value yet.
  run(solver()->stopAndUseThis());
  solve.report({.stage = engine::SolverStage::expand, .candidate = 5000});
  run(solver()->stopAndUseThis());
  EXPECT_EQ(solve.stops, 0);
  EXPECT_EQ(session().phase, SolverRunPhase::running);

  // What allows the stop is the best feasible value of 4200, not the candidate of 4500 being tried
  // at the moment.
  solve.report({.stage = engine::SolverStage::bisect, .candidate = 4500, .feasible = true, .bestFeasible = 4200});
  run(solver()->stopAndUseThis());
  EXPECT_EQ(solve.stops, 1);
  // The run is not over yet: the progress stays visible and the phase stays at stopping until the
  // solve delivers its result.
  EXPECT_EQ(session().phase, SolverRunPhase::stopping);
  EXPECT_EQ(session().progress->bestFeasible, 4200);

  // A solve cut short ends with a status other than solved, yet its answer is published as a
  // normal completed one.
  solve.answer(answerOf(4200, engine::SolverStatus::budgetExhausted));
  ASSERT_FALSE(run(std::move(running)).hasError());
  EXPECT_EQ(session().phase, SolverRunPhase::completed);
  EXPECT_EQ(session().result->answer, 4200);
}

TEST_F(SolverNotifierTest, DeletingTheSourcePlanAbandonsItsRunAndTheLateAnswerIsDropped) {
  const auto plan = storePlan(engine::testing::planOf(2030, 2040));
  // The plan was put into storage directly, so the notifier's list has to be reloaded before the
  // solver can be asked about it.
  run(container->notifier(plansProvider)->reloadFromStorage());
  solver()->selectSourcePlan(plan);
  SolverDraft draft = session().draft;
  draft.question = SolverQuestion::spending;
  draft.requireSuccessRate = false;
  solver()->updateDraft(draft, true);
  auto running = start();
  ASSERT_EQ(solves.size(), 1u);
  ASSERT_TRUE(solves[0]->input.plan);
  // Read once the run is on, so the increase by one checked below comes from the deletion alone
  // and not from setting up the question.
  const int64_t revision = session().revision;

  run(container->notifier(plansProvider)->deletePlan(plan->id));
  runQueuedTurns();

  // The deletion both stops the solve and returns the session to idle at once, without waiting for
  // the solve to end.
  EXPECT_EQ(solves[0]->stops, 1);
  EXPECT_EQ(session().phase, SolverRunPhase::idle);
  EXPECT_FALSE(session().draft.sourcePlanId);
  EXPECT_EQ(session().revision, revision + 1);
  // The fake still holds its listener, so this event does reach the notifier, which must drop it
  // because the run's generation is no longer current. The answer on the next line is dropped for
  // the same reason.
  solves[0]->report({.candidate = 100, .bestFeasible = 100});
  solves[0]->answer(answerOf(4000));
  // An abandoned run still has a task waiting for its result; answering the solve lets that task
  // finish within the test.
  run(std::move(running));
  EXPECT_EQ(session().phase, SolverRunPhase::idle);
  EXPECT_FALSE(session().result);
  EXPECT_FALSE(session().progress);
}

TEST_F(SolverNotifierTest, AnAnswerWhoseSourcePlanChangedDuringTheRunArrivesStale) {
  const auto plan = storePlan(engine::testing::planOf(2030, 2040));
  run(container->notifier(plansProvider)->reloadFromStorage());
  screens.push_back(container->listen(planReviewProvider(plan->id), [](auto&&, auto&&) {}));
  solver()->selectSourcePlan(plan);
  SolverDraft draft = session().draft;
  draft.question = SolverQuestion::spending;
  draft.requireSuccessRate = false;
  solver()->updateDraft(draft, true);

  // A first run with no change in between serves as the control: it ends fresh, so the stale mark
  // on the second can only come from the plan edit.
  auto unchanged = start();
  solves.back()->answer(answerOf(4000));
  run(std::move(unchanged));
  EXPECT_EQ(session().phase, SolverRunPhase::completed);
  EXPECT_FALSE(session().resultStale);

  auto changed = start();
  // Changes the plan's draft while the solve is waiting. The solve works on the plan as it was
  // when the run began, so its answer is still shown but arrives already stale.
  container->notifier(draftPlanProvider(plan->id))
      ->update(testing::share(plan->copyWith({.endDate = engine::DateTime::utc(2045, 12, 31)})));
  runQueuedTurns();
  solves.back()->answer(answerOf(4100));
  run(std::move(changed));
  EXPECT_EQ(session().phase, SolverRunPhase::completed);
  EXPECT_TRUE(session().resultStale);
}

TEST_F(SolverNotifierTest, FailuresShowTheRefusalOrTheGeneralText) {
  SolverDraft withoutState = spendingQuestion(false);
  // Without a state the question is refused while the request is being prepared, so no solve is
  // recorded and the message tells the user what to fill in.
  withoutState.quickInputs.stateCode.reset();
  solver()->updateDraft(withoutState, true);
  run(solver()->run());
  EXPECT_TRUE(solves.empty());
  EXPECT_EQ(session().phase, SolverRunPhase::failed);
  EXPECT_EQ(session().error,
            "Select your state in Your starting point before solving so state taxes can be calculated.");

  solver()->updateDraft(spendingQuestion(false), true);
  auto running = start();
  ASSERT_EQ(solves.size(), 1u);
  // The failure's own text is meant for developers; the session shows the general message instead.
  solves[0]->result.fail(
      std::make_exception_ptr(engine::StateError("Solver isolate exited before returning a result.")));
  run(std::move(running));
  EXPECT_EQ(session().phase, SolverRunPhase::failed);
  EXPECT_EQ(session().error, "The answer could not be calculated. Please try again.");

  // A refused request is still an answer to show.
  running = start();
  // The helper always sets a number, so it is taken out again: a refused request has a status and
  // warnings but no answer.
  engine::SolverResult refused = answerOf(0, engine::SolverStatus::invalidRequest);
  refused.answer.reset();
  refused.warnings = {"bad request"};
  // This is the second recorded solve although it is the third run, because the run without a
  // state never reached the runner.
  solves[1]->answer(refused);
  run(std::move(running));
  EXPECT_EQ(session().phase, SolverRunPhase::completed);
  EXPECT_EQ(session().result->status, engine::SolverStatus::invalidRequest);
  EXPECT_FALSE(session().error);
}

TEST_F(SolverNotifierTest, AQuickQuestionWithoutAHouseholdRunsOnQuickProfiles) {
  SolverDraft draft = spendingQuestion(false);
  // Asking for a spouse is what adds the second profile; no birth years or names are needed from a
  // recorded household.
  draft.quickInputs.includeSpouse = true;
  solver()->updateDraft(draft, true);
  auto running = start();
  ASSERT_EQ(solves.size(), 1u);
  const SolverExecutionInput& input = solves[0]->input;

  EXPECT_FALSE(input.plan);
  ASSERT_TRUE(input.household);
  ASSERT_EQ(input.household->users.size(), 2u);
  EXPECT_EQ(input.household->users[0].id, "quick-primary");
  EXPECT_EQ(input.household->users[1].id, "quick-spouse");
  EXPECT_EQ(input.household->primaryUserId, "quick-primary");
  EXPECT_EQ(input.household->countryCode, "USA");
  EXPECT_EQ(input.household->currencyCode, "USD");
  EXPECT_EQ(input.household->stateCode, "CA");
  // No finances were recorded in this test, so the solve gets a state that exists but has no
  // accounts.
  EXPECT_TRUE(input.state->cashAccounts.empty());
  EXPECT_TRUE(input.state->investmentAccounts.empty());
  solves[0]->answer(answerOf(4000));
  run(std::move(running));
}

TEST_F(SolverNotifierTest, ARunWhileOneIsOnChangesNothing) {
  solver()->updateDraft(spendingQuestion(true), true);
  auto running = start();
  // A copy made while the run is on, so that the checks below compare against values the later
  // calls cannot change.
  const SolverSessionState before = session();

  run(solver()->run());
  // Edits are ignored too while a solve runs; the unchanged revision shows that the draft was not
  // replaced, even by an equal one.
  editSpending(70000);

  EXPECT_EQ(solves.size(), 1u);
  EXPECT_EQ(session().revision, before.revision);
  EXPECT_EQ(session().draft.quickInputs.annualSpending, before.draft.quickInputs.annualSpending);
  solves[0]->answer(answerOf(4000));
  run(std::move(running));
}

TEST_F(SolverNotifierTest, QuickInputsArePrefilledFromTheHouseholdAndTodaysAccounts) {
  // The birth years are counted back from the real year and not from the fixture's fixed clock in
  // 2030, so the expected ages hold in whichever year the test runs.
  const int64_t thisYear = engine::DateTime::now().toLocal().year();
  GlobalSettings settings = settled(globalSettingsProvider);
  // Born in January: 46 and 44 on every day of this year.
  settings.userContext = std::make_shared<const engine::UserAccountContext>(engine::UserAccountContext{
      .users = {{.id = "me", .birthYear = thisYear - 46}, {.id = "partner", .birthYear = thisYear - 44}},
      .primaryUserId = "me",
      .stateCode = "NY"});
  container->notifier(globalSettingsProvider)->adopt(settings);
  const auto recorded =
      engine::testing::stateOf(R"({"cashAccounts": [{"id": "c", "name": "Checking", "balance": 1500.0}],
      "investmentAccounts": [{"id": "b", "name": "Brokerage", "type": "taxableInvestment", "balance": 8500.0,
                              "allocation": {"stock": 0.6, "bond": 0.4}}]})",
                               engine::DateTime::utc(2030, 1, 1));
  ASSERT_FALSE(run(container->notifier(currentFinancialStateProvider)->saveCurrentFinancialState(recorded)).hasError());
  const int64_t revision = session().revision;

  run(solver()->prefillStandaloneInputs());

  const SolverDraft draft = session().draft;
  EXPECT_EQ(draft.quickInputs.currentAge, 46);
  // Cash and investments are added up: 1500 in checking and 8500 in the brokerage account make
  // 10000.
  EXPECT_EQ(draft.quickInputs.totalSavings, 10000);
  EXPECT_EQ(draft.quickInputs.stateCode, "NY");
  EXPECT_TRUE(draft.quickInputs.includeSpouse);
  EXPECT_EQ(draft.quickInputs.spouseCurrentAge, 44);
  // The prefill marks the fields it filled as touched, in the order it filled them. That is what
  // makes a second prefill leave them alone.
  EXPECT_EQ(draft.touchedFields.values(), (std::vector<std::string>{"primary.currentAge", "totalSavings", "stateCode",
                                                                    "spouse", "spouse.currentAge"}));
  // A prefill does not count as a change of the question, so the revision stays as it was.
  EXPECT_EQ(session().revision, revision);

  // Touched inputs are the user's: no second prefill.
  SolverDraft edited = draft;
  // The edit needs no touch call, because the first prefill already marked the age as touched.
  edited.quickInputs.currentAge = 30;
  solver()->updateDraft(edited);
  run(solver()->prefillStandaloneInputs());
  EXPECT_EQ(session().draft.quickInputs.currentAge, 30);
}

// A deterministic spending answer about a plan with one expense and one savings rule.
class QuestionAboutAPlanTest : public SolverNotifierTest {
 protected:
  void SetUp() override {
    // The base setup comes first, so plans are already being listened to when this one stores and
    // reloads its own.
    SolverNotifierTest::SetUp();
    plan =
        storePlan(engine::testing::planOf(2030, 2040)
                      .copyWith({.expenses = std::vector{testing::expense("living")},
                                 .autoInvestments = std::vector{testing::investment("monthly", "cash", "brokerage")}}));
    run(container->notifier(plansProvider)->reloadFromStorage());
    // Fills the draft with the plan's id and the ids of its expenses and savings rules, so the
    // draft must be read after this call.
    solver()->selectSourcePlan(plan);
    SolverDraft draft = session().draft;
    draft.question = SolverQuestion::spending;
    draft.requireSuccessRate = false;
    // The spending, the retiring person and the cash policy are set to values that differ from an
    // untouched draft, so the tests can tell which of them survive a change of question.
    draft.quickInputs.annualSpending = 72000;
    draft.retirementUserId = "me";
    draft.cashPolicyOverride = engine::CashManagementPolicy{};
    solver()->updateDraft(draft, true);
    auto running = start();
    // A fatal failure during setup makes gtest skip the test body. This solve takes index 0, so a
    // run started by a test begins at index 1.
    ASSERT_EQ(solves.size(), 1u);
    solves[0]->answer(answerOf(4000));
    ASSERT_FALSE(run(std::move(running)).hasError());
    ASSERT_EQ(session().phase, SolverRunPhase::completed);
  }

  engine::FinancialPlanPtr plan;
};

TEST_F(QuestionAboutAPlanTest, AnotherQuestionKeepsThePlanAndItsChoicesButDropsTheAnswer) {
  const int64_t revision = session().revision;
  // Choosing the question already chosen changes nothing: the answer stays and the revision does
  // not move.
  solver()->selectQuestion(SolverQuestion::spending);
  EXPECT_EQ(session().revision, revision);
  ASSERT_TRUE(session().result);

  solver()->selectQuestion(SolverQuestion::savings);

  const SolverSessionState after = session();
  EXPECT_EQ(after.draft.question, SolverQuestion::savings);
  EXPECT_EQ(after.draft.sourcePlanId, plan->id);
  EXPECT_EQ(after.draft.targetExpenseIds.values(), std::vector<std::string>{"living"});
  // The helper derives a rule's id from its name by adding a suffix, whereas the expense uses its
  // name as its id.
  EXPECT_EQ(after.draft.targetSavingsRuleIds.values(), std::vector<std::string>{"monthly-id"});
  EXPECT_EQ(after.draft.retirementUserId, "me");
  EXPECT_EQ(after.phase, SolverRunPhase::idle);
  EXPECT_FALSE(after.result);
  // The request goes together with the answer, so nothing of the previous question remains to be
  // compared with the new one.
  EXPECT_FALSE(after.lastRequest);
  EXPECT_FALSE(after.resultStale);
  EXPECT_GT(after.revision, revision);
}

TEST_F(QuestionAboutAPlanTest, AStandaloneQuestionLeavesThePlanAndItsChoicesBehindButKeepsTheQuickNumbers) {
  solver()->startStandaloneQuestion(SolverQuestion::retirement);

  const SolverDraft draft = session().draft;
  EXPECT_EQ(draft.question, SolverQuestion::retirement);
  EXPECT_FALSE(draft.sourcePlanId);
  EXPECT_FALSE(draft.cashPolicyOverride);
  EXPECT_FALSE(draft.retirementUserId);
  EXPECT_TRUE(draft.targetExpenseIds.empty());
  EXPECT_TRUE(draft.offsetExpenseIds.empty());
  EXPECT_TRUE(draft.targetSavingsRuleIds.empty());
  // The quick numbers are the user's own entries and do not depend on the plan, so they are
  // carried over.
  EXPECT_EQ(draft.quickInputs.annualSpending, 72000);
  EXPECT_EQ(session().phase, SolverRunPhase::idle);
  EXPECT_FALSE(session().result);
}

TEST_F(QuestionAboutAPlanTest, AStandaloneQuestionWaitsForTheRunningSolve) {
  SolverDraft simulated = session().draft;
  simulated.requireSuccessRate = true;
  solver()->updateDraft(simulated, true);
  auto running = start();
  ASSERT_EQ(solves.size(), 2u);

  // While the solve runs, the call leaves the plan, the question and the phase untouched.
  solver()->startStandaloneQuestion(SolverQuestion::retirement);

  EXPECT_EQ(session().draft.sourcePlanId, plan->id);
  EXPECT_EQ(session().draft.question, SolverQuestion::spending);
  EXPECT_EQ(session().phase, SolverRunPhase::running);
  solves[1]->answer(answerOf(3900));
  run(std::move(running));
}

TEST_F(SolverNotifierTest, TheSuccessRateFollowsTheSettingsUntilTheUserSetsIt) {
  run(container->notifier(globalSettingsProvider)->updateSuccessRateTarget(0.8));
  runQueuedTurns();
  EXPECT_EQ(session().draft.minSuccessRate, 0.8);

  SolverDraft draft = session().draft;
  draft.minSuccessRate = 0.85;
  // Touching the field is what ends the link to the settings: 0.8 was taken over before it, 0.95
  // is ignored after it.
  solver()->updateDraft(draft.touch("minSuccessRate"));
  run(container->notifier(globalSettingsProvider)->updateSuccessRateTarget(0.95));
  runQueuedTurns();
  EXPECT_EQ(session().draft.minSuccessRate, 0.85);
}

// A plan with constant growth of 6% and dividends of 2%, simulated with dividends of 2% too,
// asked about by the solver with random yearly returns.
class SolverAnswerTest : public SolverNotifierTest {
 protected:
  // Stores a plan with the given rows, gives its simulation the same dividend yield, and leaves
  // the solver with a question about it, ready to run. Returns the stored plan so that tests can
  // compare the draft against it.
  engine::FinancialPlanPtr askAbout(SolverQuestion question, const engine::FinancialPlanPatch& rows = {}) {
    engine::Json assumptions = engine::testing::constantAssumptions();
    assumptions["dividendYield"] = {{"type", "constant"}, {"params", {{"value", 0.02}}}};
    const auto plan = storePlan(engine::testing::planOf(2030, 2040, {{"assumptions", assumptions}}).copyWith(rows));
    run(container->notifier(plansProvider)->reloadFromStorage());
    screens.push_back(container->listen(planReviewProvider(plan->id), [](auto&&, auto&&) {}));
    screens.push_back(container->listen(simulationSettingsProvider(plan->id), [](auto&&, auto&&) {}));
    // The simulation keeps its own assumptions beside those of the plan, so the yield has to be
    // set in both places for them to agree.
    SimulationSettings settings = settled(simulationSettingsProvider(plan->id));
    settings.assumptions.dividendYield = 0.02;
    run(container->notifier(simulationSettingsProvider(plan->id))->save(settings));
    solver()->selectSourcePlan(plan);
    // Read after the plan is selected. A copy taken earlier would lack the plan's id, and updating
    // with it would undo the selection.
    SolverDraft draft = session().draft;
    draft.question = question;
    draft.marketModel = SolverMarketModel::randomAnnualRate;
    solver()->updateDraft(draft, true);
    return plan;
  }

  void answerWith(engine::SolverResult result) {
    auto running = start();
    ASSERT_FALSE(solves.empty());
    // The last entry is the run started just above, so this helper can be used more than once in a
    // test.
    solves.back()->answer(std::move(result));
    run(std::move(running));
    ASSERT_EQ(session().phase, SolverRunPhase::completed);
  }
};

TEST_F(SolverAnswerTest, ARequiredReturnBecomesTheGrowthRateOfThePlanAndOfItsSimulation) {
  const auto plan = askAbout(SolverQuestion::requiredReturn);
  // The answer is a total return. Of 0.07 the dividends already supply 0.02, so the growth rate to
  // be written is 0.05.
  engine::SolverResult result = answerOf(0.07);
  result.resolvedPlan = plan;
  answerWith(result);

  run(solver()->applyToPlan());

  const auto draft = container->read(draftPlanProvider(plan->id));
  std::vector<double> growthRates;
  for (const auto& generator : draft->assumptionGenerators) {
    if (generator->assumptionType() != engine::AssumptionKind::capitalGrowthRate) continue;
    // A cast to a reference throws when the generator is of another class, so a growth rate that
    // is no longer constant fails the test.
    growthRates.push_back(dynamic_cast<const engine::ConstantCapitalGrowthRateGenerator&>(*generator).rate());
  }
  // Exactly one growth rate shows that the old generator was replaced and not joined by a second.
  ASSERT_EQ(growthRates.size(), 1u);
  // Compared as nearly equal, because 0.07 minus 0.02 need not give exactly 0.05 in binary.
  EXPECT_DOUBLE_EQ(growthRates[0], 0.05);
  EXPECT_DOUBLE_EQ(settled(simulationSettingsProvider(plan->id)).assumptions.capitalGrowthRate.mean, 0.05);
  EXPECT_EQ(container->read(selectedPlanIdProvider), plan->id);
  EXPECT_EQ(container->read(planWorkspaceTabProvider), PlanWorkspaceTab::assumptions);
  EXPECT_EQ(container->read(navigationProvider).destination, ShellDestination::planWorkspace);
}

TEST_F(SolverAnswerTest, ASpendingAnswerReplacesTheExpensesAndOpensIncomeAndExpenses) {
  const auto plan = askAbout(SolverQuestion::spending);
  engine::SolverResult result = answerOf(4000);
  result.resolvedPlan = testing::share(plan->copyWith({.expenses = std::vector{testing::expense("living")}}));
  answerWith(result);

  run(solver()->applyToPlan());

  const auto draft = container->read(draftPlanProvider(plan->id));
  // One expense in the draft shows that the answer's list takes the place of the plan's and is not
  // appended to it.
  ASSERT_EQ(draft->expenses.size(), 1u);
  EXPECT_EQ(draft->expenses[0], result.resolvedPlan->expenses[0]);
  EXPECT_EQ(draft->endDate, plan->endDate);
  EXPECT_EQ(container->read(planWorkspaceTabProvider), PlanWorkspaceTab::cashFlow);
  EXPECT_EQ(container->read(navigationProvider).destination, ShellDestination::planWorkspace);
}

TEST_F(SolverAnswerTest, ARetirementAnswerMovesTheDatesOfThePlanAndOpensPlanSettings) {
  GlobalSettings settings = settled(globalSettingsProvider);
  settings.userContext =
      std::make_shared<const engine::UserAccountContext>(testing::household({testing::member("me", 1975)}, "me"));
  container->notifier(globalSettingsProvider)->adopt(settings);
  const auto plan = askAbout(SolverQuestion::retirement,
                             {.incomes = std::vector{testing::income("salary")},
                              .expenses = std::vector{testing::expense("living")},
                              .autoInvestments = std::vector{testing::investment("monthly", "cash", "brokerage")}});
  const engine::DateTime retiredEnd = engine::DateTime::utc(2050, 12, 31);
  // A retirement answer is a month counted as an index, here April 2036. The salary in the
  // resolved plan ends the day before, on 31 March, and the milestone names the same month.
  engine::SolverResult result = answerOf(static_cast<double>(engine::calendarMonthIndex(2036, 4)));
  result.resolvedPlan = testing::share(plan->copyWith(
      {.name = "Solver's copy",
       .endDate = retiredEnd,
       .incomes = std::vector{testing::income("salary", {.endDate = engine::DateTime::utc(2036, 3, 31)})},
       .expenses = std::vector{testing::expense("retired")},
       .autoInvestments = std::vector{testing::investment("until retirement", "cash", "brokerage")},
       .milestones = engine::PlanMilestones{{{.userId = "me", .retirementYear = 2036, .retirementMonth = 4}}}}));
  answerWith(result);

  run(solver()->applyToPlan());

  const auto draft = container->read(draftPlanProvider(plan->id));
  const engine::FinancialPlan& resolved = *result.resolvedPlan;
  // The resolved plan was given another name on purpose: the answer supplies dates and rows, while
  // the plan keeps its own name.
  EXPECT_EQ(draft->name, plan->name);
  EXPECT_EQ(draft->endDate, retiredEnd);
  EXPECT_EQ(draft->milestones, resolved.milestones);
  EXPECT_EQ(draft->incomes, resolved.incomes);
  EXPECT_EQ(draft->expenses, resolved.expenses);
  EXPECT_EQ(draft->autoInvestments, resolved.autoInvestments);
  EXPECT_EQ(container->read(planWorkspaceTabProvider), PlanWorkspaceTab::assumptions);
  EXPECT_EQ(container->read(navigationProvider).destination, ShellDestination::planWorkspace);
}

TEST_F(SolverAnswerTest, ASavingsAnswerReplacesExpensesAndSavingsRulesButNotTheDates) {
  const auto plan = askAbout(SolverQuestion::savings,
                             {.incomes = std::vector{testing::income("salary")},
                              .expenses = std::vector{testing::expense("living")},
                              .autoInvestments = std::vector{testing::investment("monthly", "cash", "brokerage")}});
  engine::SolverResult result = answerOf(0.15);
  // The end date and the empty incomes differ from the plan on purpose. Were the resolved plan
  // copied as a whole, the checks on the salary and the end date below would fail.
  result.resolvedPlan = testing::share(
      plan->copyWith({.endDate = engine::DateTime::utc(2050, 12, 31),
                      .incomes = std::vector<engine::IncomePtr>{},
                      .expenses = std::vector{testing::expense("less living")},
                      .autoInvestments = std::vector{testing::investment("more saving", "cash", "brokerage")}}));
  answerWith(result);

  run(solver()->applyToPlan());

  const auto draft = container->read(draftPlanProvider(plan->id));
  EXPECT_EQ(draft->expenses, result.resolvedPlan->expenses);
  EXPECT_EQ(draft->autoInvestments, result.resolvedPlan->autoInvestments);
  ASSERT_EQ(draft->incomes.size(), 1u);
  EXPECT_EQ(draft->incomes[0]->id, "salary");
  EXPECT_EQ(draft->endDate, plan->endDate);
  EXPECT_EQ(container->read(planWorkspaceTabProvider), PlanWorkspaceTab::cashFlow);
  EXPECT_EQ(container->read(navigationProvider).destination, ShellDestination::planWorkspace);
}

TEST_F(SolverAnswerTest, AStaleAnswerIsNotApplied) {
  const auto plan = askAbout(SolverQuestion::spending);
  engine::SolverResult result = answerOf(4000);
  result.resolvedPlan = testing::share(plan->copyWith({.expenses = std::vector<engine::ExpensePtr>{}}));
  answerWith(result);
  const auto before = container->read(draftPlanProvider(plan->id));

  SolverDraft draft = session().draft;
  draft.minSuccessRate = 0.8;
  // Updating without clearing keeps the answer but makes it stale, which is the case under test;
  // clearing it would test a missing answer instead.
  solver()->updateDraft(draft);
  run(solver()->applyToPlan());

  EXPECT_EQ(container->read(draftPlanProvider(plan->id)), before);
  // The dashboard is still showing, so a refused answer opens no plan either.
  EXPECT_EQ(container->read(navigationProvider).destination, ShellDestination::dashboard);
}

TEST_F(SolverAnswerTest, AQuickAnswerIsSavedAsANamedPlanWithItsHouseholdAndChosenAccounts) {
  const auto recorded = engine::testing::stateOf(R"({"cashAccounts": [{"id": "old", "name": "Old", "balance": 1000.0}],
      "debts": [{"id": "loan", "name": "Loan", "value": 900}]})",
                                                 engine::DateTime::utc(2030, 1, 1));
  ASSERT_FALSE(run(container->notifier(currentFinancialStateProvider)->saveCurrentFinancialState(recorded)).hasError());

  solver()->updateDraft(spendingQuestion(false), true);
  engine::SolverResult result = answerOf(4000);
  // The resolved plan brings a placeholder id; saving must give the plan a new one, as the check
  // on the id below requires.
  result.resolvedPlan = testing::share(testing::emptyPlan("quick-plan"));
  result.resolvedUserContext = engine::UserAccountContext{
      .users = {{.id = "quick-primary", .birthYear = 1985}, {.id = "quick-spouse", .birthYear = 1987}},
      .primaryUserId = "quick-primary",
      .stateCode = "CA"};
  result.currentFinancialState = engine::testing::stateOf(
      R"({"cashAccounts": [{"id": "new", "name": "Savings", "balance": 5000.0}]})", engine::DateTime::utc(2030, 1, 1));
  answerWith(result);

  const auto saved =
      run(solver()->saveStandalonePlan("  Early retirement  ", SolverCurrentFinancialsChoice::useSynthesized));

  ASSERT_FALSE(saved.hasError());
  const engine::FinancialPlanPtr plan = saved.value();
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->name, "Early retirement");
  EXPECT_NE(plan->id, "quick-plan");
  const PlanList plans = settled(plansProvider);
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0]->id, plan->id);
  const auto household = settled(globalSettingsProvider).userContext;
  ASSERT_TRUE(household);
  // The household is recorded because none was there before, and its two unnamed members receive
  // names on the way.
  ASSERT_EQ(household->users.size(), 2u);
  EXPECT_EQ(household->users[0].name, "You");
  EXPECT_EQ(household->users[1].name, "Partner");
  const auto state = settled(currentFinancialStateProvider);
  // The answer's account takes the place of the old one, while the loan stays, since debts are not
  // part of what the choice replaces.
  ASSERT_EQ(state->cashAccounts.size(), 1u);
  EXPECT_EQ(state->cashAccounts[0]->id, "new");
  ASSERT_EQ(state->debts.size(), 1u);
  EXPECT_EQ(state->debts[0]->id, "loan");
  EXPECT_EQ(settled(simulationSettingsProvider(plan->id)).mode, SimulationMode::resampled);
  EXPECT_EQ(container->read(selectedPlanIdProvider), plan->id);
  EXPECT_EQ(container->read(planWorkspaceTabProvider), PlanWorkspaceTab::projection);

  // Kept accounts stay as recorded.
  result.currentFinancialState =
      engine::testing::stateOf(R"({"cashAccounts": [{"id": "newer", "name": "Savings", "balance": 7000.0}]})",
                               engine::DateTime::utc(2030, 1, 1));
  // Runs the same question again to get a fresh answer with different accounts, so the second save
  // can show the other choice.
  answerWith(result);
  ASSERT_FALSE(run(solver()->saveStandalonePlan("Second", SolverCurrentFinancialsChoice::keep)).hasError());
  // The id is that of the account written by the first save, not the one in the second answer.
  EXPECT_EQ(settled(currentFinancialStateProvider)->cashAccounts[0]->id, "new");
  EXPECT_EQ(settled(plansProvider).size(), 2u);
}

// Resolves to no folder at all, so the engine gets neither of its data folders from this test.
DataFolderResolver noFolder() {
  return []() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; };
}

// The engine's own solve on the long-lived worker: random yearly returns over a short plan
// without taxes, each candidate measured on 16 paths instead of 500.
class RealSolveTest : public StateTest {
 protected:
  RealSolveTest()
      : StateTest({solverRunnerProvider.overrideWithValue(
            [real = isolateSolverRunner(EngineDataFolders{noFolder(), noFolder()})](SolverExecutionInput input) {
              // The count is lowered after the notifier has assembled its request, so everything
              // before the worker runs unchanged. The test later reads 16 back from the result to
              // confirm that it arrived.
              input.request.evaluation.runCount = 16;
              return real(std::move(input));
            })}) {}
};

TEST_F(RealSolveTest, ASuccessRateQuestionReportsProgressAndEndsWithAProvenAnswer) {
  // This fixture does not fix the clock, so the plan is laid out from the real year to stay
  // current whenever the test runs.
  const int64_t year = engine::DateTime::now().toLocal().year();
  const auto plan = storePlan(
      engine::testing::planOf(year, year + 2).copyWith({.expenses = std::vector{testing::expense("living")}}));
  const engine::CurrentFinancialState state{
      .currentDate = engine::DateTime::utc(year),
      .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Checking", 60000.0)}};
  ASSERT_FALSE(run(container->notifier(currentFinancialStateProvider)->saveCurrentFinancialState(state)).hasError());
  std::vector<reactive::Subscription> screens;
  std::vector<engine::SolverProgressEvent> events;
  screens.push_back(container->listen(plansProvider, [](auto&&, auto&&) {}));
  screens.push_back(container->listen(solverProvider, [&events](auto&&, const auto& next) {
    // The session can be published again with the same progress, so one event may be stored twice;
    // the checks therefore ask only whether a suitable event exists, not how many there are.
    if (next.hasValue() && next.value().progress) events.push_back(*next.value().progress);
  }));
  run(container->notifier(plansProvider)->reloadFromStorage());
  const auto solver = container->notifier(solverProvider);
  solver->selectSourcePlan(plan);
  SolverDraft draft = container->read(solverProvider).draft;
  draft.question = SolverQuestion::spending;
  draft.marketModel = SolverMarketModel::randomAnnualRate;
  draft.minSuccessRate = 0.9;
  solver->updateDraft(draft, true);

  // The real worker answers by itself, so the run can be awaited directly, unlike with the fake
  // solves.
  ASSERT_FALSE(run(solver->run()).hasError());

  const SolverSessionState session = container->read(solverProvider);
  ASSERT_EQ(session.phase, SolverRunPhase::completed) << session.error.value_or("");
  ASSERT_TRUE(session.result);
  const engine::SolverResult& result = *session.result;
  EXPECT_EQ(result.resolvedSimulator, engine::SolverSimulator::randomAnnualRate);
  EXPECT_EQ(result.resolvedRunCount, 16);
  // Prints the status when there is no answer, since the status tells why the solve ended without
  // one.
  ASSERT_TRUE(result.answer) << static_cast<int>(result.status);
  // 60,000 of cash and nothing else pays about 1,667 a month over three years and 2,500 over
  // two (the plan's last two years, when the run starts late in the first); random interest and
  // inflation move that by far less than 1,000 down or any way up past 2,500.
  EXPECT_GE(*result.answer, 1000);
  EXPECT_LE(*result.answer, 2500);
  EXPECT_TRUE(result.answerEvaluation.feasible);
  ASSERT_FALSE(events.empty());
  // At least one event must carry a best feasible value, because stopping early with the best
  // answer so far depends on it.
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& e) { return e.bestFeasible.has_value(); }));
}

}  // namespace
}  // namespace kestrova::app
