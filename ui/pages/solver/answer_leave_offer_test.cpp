/*
 * Tests the leave check through a real Navigator, with the dialog replaced by scripted answers and
 * the save by a counter. The solver is overridden to hold an unsaved answer or none. Each test
 * registers the offer, tries to leave, and checks whether the move went through, where the user
 * is, and what was asked or saved.
 */
#include "ui/pages/solver/answer_leave_offer.h"

#include <gtest/gtest.h>

#include <deque>

#include "app/state/core/state_test_support.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/solver/solver_provider.h"
#include "ui/pages/solver/answered_solver_test_support.h"

namespace kestrova::ui {
namespace {

using app::ShellDestination;
using app::testing::runQueuedTurns;

class AnswerLeaveOfferTest : public app::testing::StateTest {
 protected:
  explicit AnswerLeaveOfferTest(bool answered = true)
      : StateTest({app::solverProvider.overrideWith(
            [answered] { return std::make_shared<testing::AnsweredSolver>(answered); })}) {}

  // Nothing is stored, so the plans settle to an empty list, which the offer requires. The solver
  // is then made the current destination without passing a leave check.
  void SetUp() override {
    screens.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    settled(app::plansProvider);
    navigator()->repairSelectionUnguarded(std::nullopt, ShellDestination::solver);
  }
  std::shared_ptr<app::Navigator> navigator() { return container->notifier(app::navigatorProvider); }
  ShellDestination destination() { return container->read(app::navigationProvider).destination; }
  // The offer with a scripted answer, registered as the page would register it.
  app::LeaveCheckRegistration registerOffer() {
    return navigator()->registerLeaveCheck(answerLeaveOffer(
        &page, *container, [this](QWidget*) { ++saves; },
        [this](QWidget*, const DialogQuestion& question) -> QCoro::Task<std::optional<int>> {
          asked << question.title;
          // Takes the next scripted answer. With none left the question counts as dismissed, so an
          // offer the test did not expect holds the user back and fails the test.
          std::optional<int> answer = answers.empty() ? std::nullopt : answers.front();
          if (!answers.empty()) answers.pop_front();
          co_return answer;
        }));
  }
  // Returns whether the move went through.
  bool leave(ShellDestination to = ShellDestination::history) {
    return run(navigator()->go({.destination = to})).value();
  }

  QWidget page;
  // Button indexes as the dialog gives them: 0 is "Not now", 1 is "Save as a plan", and nullopt is
  // a dismissal.
  std::deque<std::optional<int>> answers;
  QStringList asked;
  int saves = 0;
  std::vector<app::reactive::Subscription> screens;
};

const QString offer = QStringLiteral("Save this answer as a plan?");

TEST_F(AnswerLeaveOfferTest, OfferedOnceWhenLeavingWithAnUnsavedAnswerAndNoPlans) {
  const app::LeaveCheckRegistration check = registerOffer();
  struct Step {
    const char* name;
    std::deque<std::optional<int>> answers;
    bool leaves;
    int saves;
  };
  // The steps share one container, so the second one sees the offer already used up by the first.
  const Step steps[] = {
      // Dismissed: the user stays, and the offer is used up.
      {"dismissed", {std::nullopt}, false, 0},
      {"asked before", {}, true, 0},
  };
  for (const Step& step : steps) {
    // Goes back to the solver before each step, as a step that leaves ends on the history page.
    navigator()->repairSelectionUnguarded(std::nullopt, ShellDestination::solver);
    answers = step.answers;
    EXPECT_EQ(leave(), step.leaves) << step.name;
    EXPECT_EQ(destination(), step.leaves ? ShellDestination::history : ShellDestination::solver) << step.name;
    EXPECT_EQ(saves, step.saves) << step.name;
  }
  // One entry after two attempts to leave: the second did not ask.
  EXPECT_EQ(asked, QStringList{offer});
}

TEST_F(AnswerLeaveOfferTest, NotNowLetsTheUserGo) {
  const app::LeaveCheckRegistration check = registerOffer();
  answers = {0};
  EXPECT_TRUE(leave());
  EXPECT_EQ(saves, 0);
}

TEST_F(AnswerLeaveOfferTest, SaveAsAPlanStartsTheSaveAndTheUserStays) {
  const app::LeaveCheckRegistration check = registerOffer();
  answers = {1};
  EXPECT_FALSE(leave());
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(destination(), ShellDestination::solver);
}

TEST_F(AnswerLeaveOfferTest, NoOfferWhilePlansExistWhenStayingWithinOrWhenQuitting) {
  const app::LeaveCheckRegistration check = registerOffer();
  // Quitting and a move that stays on Find Answers are not its business.
  EXPECT_TRUE(run(navigator()->confirmClose()).value());
  EXPECT_TRUE(leave(ShellDestination::solver));
  storePlan(app::testing::emptyPlan("a"));
  // The stored plan counts only once the provider has read it, so without the reload the list
  // would still be empty and the offer would appear.
  ASSERT_TRUE(run(container->notifier(app::plansProvider)->reloadFromStorage()).value());
  EXPECT_TRUE(leave());
  EXPECT_TRUE(asked.isEmpty());
}

class WithoutAnswerTest : public AnswerLeaveOfferTest {
 protected:
  // Same set-up, but with nothing to save: the missing answer alone must be enough to let the move
  // pass.
  WithoutAnswerTest() : AnswerLeaveOfferTest(false) {}
};

TEST_F(WithoutAnswerTest, NoAnswerNoOffer) {
  const app::LeaveCheckRegistration check = registerOffer();
  EXPECT_TRUE(leave());
  EXPECT_TRUE(asked.isEmpty());
}

}  // namespace
}  // namespace kestrova::ui
