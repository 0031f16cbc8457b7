/*
 * Drives the Find Answers page through its visible controls and turns what the solver does into an
 * Outcome. Controls are looked up by key, scrolled into view and clicked, while a run's progress
 * and result are read from solverProvider, not from the page. askEveryQuestionOf picks the plan
 * once, then presses each question's control and hands over to askOfThePlan, so the page must
 * already be open and asking about a saved plan.
 */
#include "runner/journeys/solver_steps.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "app/reactive/provider_container.h"
#include "app/state/solver/solver_provider.h"
#include "runner/journeys/plan_steps.h"
#include "ui/controls/scroll_into_view.h"

namespace kestrova::runner::journeys {

void pressKeyed(Journey& user, const QString& key) {
  QWidget* control = shownKeyed(user, key);
  ui::scrollIntoView(*control);
  Journey::pause(100);
  user.click(control);
}

void chooseScrolled(Journey& user, QComboBox* dropdown, const QString& item) {
  ui::scrollIntoView(*dropdown);
  Journey::pause(100);
  chooseInDropdown(user, dropdown, item);
}

void openFindAnswers(Journey& user) {
  user.press(QStringLiteral("Find Answers"));
  user.waitFor(QStringLiteral("What do you want to know?"));
}

Outcome askOfThePlan(Journey& user) {
  auto* solve = shownKeyed<QPushButton>(user, QStringLiteral("solver-run-button"));
  // The button is read once after a pause rather than waited for, because staying disabled is a
  // valid outcome here.
  Journey::pause(300);
  if (!solve->isEnabled()) {
    // A blocking problem says what to do first.
    for (const char* reason :
         {"Select at least one expense before solving.", "Nothing in this plan depends on your retirement date yet",
          "Select at least one spending row before solving.",
          "Select a savings rule, or choose an account to save into."}) {
      if (user.shows(QString::fromUtf8(reason))) return {false, QString::fromUtf8(reason)};
    }
    // Disabled with none of these reasons on show: answered is false and reason is empty, which
    // askEveryQuestionOf counts as a failure.
    return {};
  }
  pressKeyed(user, QStringLiteral("solver-run-button"));
  user.waitUntil(
      [&] {
        const app::SolverRunPhase phase = user.state().read(app::solverProvider).phase;
        return phase == app::SolverRunPhase::completed || phase == app::SolverRunPhase::failed;
      },
      QStringLiteral("the answer"), 240'000);
  const app::SolverSessionState session = user.state().read(app::solverProvider);
  // The error is checked first, so the result is dereferenced only when the run ended without one.
  if (session.error) return {false, QString::fromStdString(*session.error)};
  const engine::SolverStatus status = session.result->status;
  // A plan that could not be evaluated, or a request the page should not have made, tells the
  // user nothing to change.
  return {
      .answered = status != engine::SolverStatus::evaluationFailed && status != engine::SolverStatus::invalidRequest,
      .status = QString::fromStdString(std::string(jsonName(status)))};
}

void askEveryQuestionOf(Journey& user, const QString& plan) {
  QComboBox* which = nullptr;
  for (auto* dropdown : user.top()->findChildren<QComboBox*>()) {
    // If several visible drop-downs match the prefix, the last one found is used.
    if (dropdown->isVisible() && dropdown->objectName().startsWith(QStringLiteral("solver-source-"))) which = dropdown;
  }
  ASSERT_NE(which, nullptr);
  chooseScrolled(user, which, plan);
  for (const char* question : {"spending", "retirement", "savings", "requiredReturn"}) {
    SCOPED_TRACE(testing::Message() << plan.toStdString() << ", " << question);
    pressKeyed(user, QStringLiteral("solver-question-") + QString::fromUtf8(question));
    const Outcome outcome = askOfThePlan(user);
    EXPECT_TRUE(outcome.answered || !outcome.reason.isEmpty()) << outcome.status.toStdString();
    // A failed run's error text becomes the reason and passes the check above, so this generic
    // message is refused separately.
    EXPECT_NE(outcome.reason, QStringLiteral("The answer could not be calculated. Please try again."));
  }
}

}  // namespace kestrova::runner::journeys
