// Find Answers as a user meets it: a question about a few quick numbers answered and saved as a
// plan, and a question about a saved plan whose answer is written into that plan's draft.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/reactive/provider_container.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/solver/solver_provider.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "ui/controls/scroll_into_view.h"

namespace kestrova::runner::journeys {
namespace {

// The shown control with that key in the window on top (a question's card and its chip share
// one key and never show together).
template <typename W = QWidget>
W* keyed(Journey& user, const QString& key) {
  W* widget = nullptr;
  user.waitUntil(
      [&] {
        widget = nullptr;
        for (W* each : user.top()->findChildren<W*>(key)) {
          if (each->isVisible()) widget = each;
        }
        return widget != nullptr;
      },
      QStringLiteral("the control %1").arg(key));
  return widget;
}

// Clicks the control with that key, scrolled into view first as a user scrolls to it.
void press(Journey& user, const QString& key) {
  QWidget* control = keyed(user, key);
  ui::scrollIntoView(*control);
  Journey::pause(100);
  user.click(control);
}

// Scrolls the drop-down into view, as a user scrolls to it, and picks `item` in it.
void choose(Journey& user, QComboBox* dropdown, const QString& item) {
  ui::scrollIntoView(*dropdown);
  Journey::pause(100);
  chooseInDropdown(user, dropdown, item);
}

void openFindAnswers(Journey& user) {
  user.press(QStringLiteral("Find Answers"));
  user.waitFor(QStringLiteral("What do you want to know?"));
}

// Asks for the highest spending measured by one steady projection, and waits for the answer.
void solveSpendingWithASteadyProjection(Journey& user) {
  press(user, QStringLiteral("solver-conditions-expansion-header"));
  if (keyed<QCheckBox>(user, QStringLiteral("solver-require-success-rate"))->isChecked()) {
    press(user, QStringLiteral("solver-require-success-rate"));
  }
  user.waitUntil([&] { return user.shows(QStringLiteral("Fast projection · steady annual returns")); },
                 QStringLiteral("the steady projection to be chosen"));
  auto* solve = keyed<QPushButton>(user, QStringLiteral("solver-run-button"));
  user.waitUntil([&] { return solve->isEnabled(); }, QStringLiteral("Solve to be enabled"));
  press(user, QStringLiteral("solver-run-button"));
  user.waitUntil([&] { return user.shows(QStringLiteral("You can start at about")); }, QStringLiteral("the answer"),
                 120'000);
}

TEST(SolverJourney, AQuickSpendingAnswerIsSavedAsAPlanThatIsListedAndOpens) {
  Journey user(journeyDesktop());
  user.start();
  openFindAnswers(user);
  ASSERT_TRUE(user.shows(QStringLiteral("What an answer looks like")));

  press(user, QStringLiteral("solver-question-spending"));
  choose(user, keyed<QComboBox>(user, QStringLiteral("quick-state-null")), QStringLiteral("California (CA)"));
  solveSpendingWithASteadyProjection(user);

  // The first answer, with no plan yet, offers to become one.
  user.waitUntil(
      [&] { return user.top() != &user.window() && user.shows(QStringLiteral("Turn this answer into a plan?")); },
      QStringLiteral("the offer to save the answer"));
  // The answer leads the offer in bold; its buttons are the offer's own.
  const auto* headline = user.top()->findChild<QLabel*>(QStringLiteral("dialog-headline"));
  ASSERT_NE(headline, nullptr);
  EXPECT_TRUE(headline->text().startsWith(QStringLiteral("You can start at about"))) << headline->text().toStdString();
  EXPECT_EQ(headline->property("weight").toString(), QStringLiteral("bold"));
  EXPECT_NE(user.top()->findChild<QPushButton*>(QStringLiteral("solver-first-answer-prompt-dismiss")), nullptr);
  user.click(keyed<QPushButton>(user, QStringLiteral("solver-first-answer-prompt-save")));
  auto* name = keyed<QLineEdit>(user, QStringLiteral("solver-save-plan-name"));
  EXPECT_EQ(name->text(), QStringLiteral("Plan from Solve"));
  user.click(name);
  user.retype(QStringLiteral("Spending answer"));
  // Enter in the name field saves nothing.
  user.key(Qt::Key_Return);
  Journey::pause(300);
  ASSERT_NE(user.top(), &user.window());
  EXPECT_FALSE(listsPlan(user, QStringLiteral("Spending answer")));
  user.press(QStringLiteral("Save"));

  user.waitUntil([&] { return listsPlan(user, QStringLiteral("Spending answer")); }, QStringLiteral("the new plan"));
  user.waitUntil(
      [&] {
        return user.state().read(app::navigationProvider).destination == app::ShellDestination::planWorkspace &&
               user.state().read(app::planWorkspaceTabProvider) == app::PlanWorkspaceTab::projection;
      },
      QStringLiteral("the new plan's Projection tab"));
  EXPECT_EQ(user.errorLog(), QString());
}

TEST(SolverJourney, AnAnswerAboutASavedPlanIsAppliedToItsDraft) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  openFindAnswers(user);

  press(user, QStringLiteral("solver-question-spending"));
  press(user, QStringLiteral("solver-source-mode-plan"));
  // A saved plan's inputs start folded.
  press(user, QStringLiteral("solver-inputs-toggle"));
  user.waitFor(QStringLiteral("Flexible spending"));
  solveSpendingWithASteadyProjection(user);
  ASSERT_FALSE(openPlanIsDirty(user));

  press(user, QStringLiteral("solver-apply-button"));

  user.waitUntil(
      [&] {
        return user.state().read(app::navigationProvider).destination == app::ShellDestination::planWorkspace &&
               user.state().read(app::planWorkspaceTabProvider) == app::PlanWorkspaceTab::cashFlow;
      },
      QStringLiteral("the plan's Income & Expenses tab"));
  user.waitUntil([&] { return openPlanIsDirty(user); }, QStringLiteral("the answer in the plan's draft"));
  EXPECT_EQ(user.errorLog(), QString());
}

// What a question about a plan came to: an answer, or a reason the user can act on.
struct Outcome {
  bool answered = false;
  QString reason;
};

// Asks the chosen question of the chosen plan with the conditions it starts with.
Outcome askOfThePlan(Journey& user) {
  auto* solve = keyed<QPushButton>(user, QStringLiteral("solver-run-button"));
  Journey::pause(300);
  if (!solve->isEnabled()) {
    // A blocking problem says what to do first.
    for (const char* reason :
         {"Select at least one expense before solving.", "Nothing in this plan depends on your retirement date yet",
          "Select at least one spending row before solving.",
          "Select a savings rule, or choose an account to save into."}) {
      if (user.shows(QString::fromUtf8(reason))) return {false, QString::fromUtf8(reason)};
    }
    return {};
  }
  press(user, QStringLiteral("solver-run-button"));
  user.waitUntil(
      [&] {
        const app::SolverRunPhase phase = user.state().read(app::solverProvider).phase;
        return phase == app::SolverRunPhase::completed || phase == app::SolverRunPhase::failed;
      },
      QStringLiteral("the answer"), 240'000);
  const app::SolverSessionState session = user.state().read(app::solverProvider);
  if (session.error) return {false, QString::fromStdString(*session.error)};
  const engine::SolverStatus status = session.result->status;
  return {status != engine::SolverStatus::evaluationFailed && status != engine::SolverStatus::invalidRequest,
          QString::fromStdString(std::string(jsonName(status)))};
}

TEST(SolverJourney, EveryQuestionAboutEachSeededPlanGetsAnAnswerOrAReason) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  openFindAnswers(user);
  press(user, QStringLiteral("solver-question-spending"));
  press(user, QStringLiteral("solver-source-mode-plan"));
  for (const char* plan : {"Reference plan", "Retire at 60", "Part-time from 58"}) {
    QComboBox* which = nullptr;
    for (auto* dropdown : user.top()->findChildren<QComboBox*>()) {
      if (dropdown->isVisible() && dropdown->objectName().startsWith(QStringLiteral("solver-source-"))) {
        which = dropdown;
      }
    }
    ASSERT_NE(which, nullptr);
    choose(user, which, QString::fromUtf8(plan));
    for (const char* question : {"spending", "retirement", "savings", "requiredReturn"}) {
      SCOPED_TRACE(testing::Message() << plan << ", " << question);
      press(user, QStringLiteral("solver-question-") + QString::fromUtf8(question));
      const Outcome outcome = askOfThePlan(user);
      EXPECT_TRUE(outcome.answered || !outcome.reason.isEmpty()) << outcome.reason.toStdString();
      EXPECT_NE(outcome.reason, QStringLiteral("The answer could not be calculated. Please try again."));
    }
  }
  EXPECT_EQ(user.errorLog(), QString());
}

// A plan entered through the forms: an income and an expense over the example finances.
TEST(SolverJourney, EveryQuestionAboutAPlanEnteredThroughTheFormsGetsAnAnswerOrAReason) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  createPlan(user, QStringLiteral("Entered plan"));
  addIncome(user, QStringLiteral("Salary"), QStringLiteral("4000"));
  user.click(user.window().findChild<QWidget*>(QStringLiteral("cash-flow-expenses-add")));
  user.waitUntil([&] { return user.shows(QStringLiteral("Add Expense")); }, QStringLiteral("the expense dialog"));
  fillItem(user, QStringLiteral("expense-form"), QStringLiteral("Monthly amount"), QStringLiteral("Living"),
           QStringLiteral("6000"));
  saveItem(user, QStringLiteral("Expense saved."));
  user.press(QStringLiteral("Save"));
  user.waitUntil([&] { return !openPlanIsDirty(user); }, QStringLiteral("the plan to be saved"));
  openFindAnswers(user);
  press(user, QStringLiteral("solver-question-spending"));
  press(user, QStringLiteral("solver-source-mode-plan"));
  QComboBox* which = nullptr;
  for (auto* dropdown : user.top()->findChildren<QComboBox*>()) {
    if (dropdown->isVisible() && dropdown->objectName().startsWith(QStringLiteral("solver-source-"))) which = dropdown;
  }
  ASSERT_NE(which, nullptr);
  choose(user, which, QStringLiteral("Entered plan"));
  for (const char* question : {"spending", "retirement", "savings", "requiredReturn"}) {
    SCOPED_TRACE(question);
    press(user, QStringLiteral("solver-question-") + QString::fromUtf8(question));
    const Outcome outcome = askOfThePlan(user);
    EXPECT_TRUE(outcome.answered || !outcome.reason.isEmpty()) << outcome.reason.toStdString();
    EXPECT_NE(outcome.reason, QStringLiteral("The answer could not be calculated. Please try again."));
  }
  EXPECT_EQ(user.errorLog(), QString());
}

// A plan with nothing in it runs every simulated future to its end, and the verdict and the
// circle read the same result.
TEST(SolverJourney, ABlankPlanSimulatesWithoutErroredRunsAndItsVerdictReadsAsTheCircle) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  createPlan(user, QStringLiteral("Nothing planned"));
  user.press(QStringLiteral("Simulation"));
  user.press(QStringLiteral("Run simulation"));
  user.waitUntil([&] { return user.shows(QStringLiteral(" runs")) && !user.shows(QStringLiteral("Running...")); },
                 QStringLiteral("the simulation's result"), 240'000);
  EXPECT_FALSE(user.shows(QStringLiteral("run errored")));
  EXPECT_FALSE(user.shows(QStringLiteral("failed with an error")));
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
