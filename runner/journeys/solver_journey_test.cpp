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
#include "runner/journeys/solver_steps.h"

namespace kestrova::runner::journeys {
namespace {

// Asks for the highest spending measured by one steady projection, and waits for the answer.
void solveSpendingWithASteadyProjection(Journey& user) {
  pressKeyed(user, QStringLiteral("solver-conditions-expansion-header"));
  if (shownKeyed<QCheckBox>(user, QStringLiteral("solver-require-success-rate"))->isChecked()) {
    pressKeyed(user, QStringLiteral("solver-require-success-rate"));
  }
  user.waitUntil([&] { return user.shows(QStringLiteral("Fast projection · steady annual returns")); },
                 QStringLiteral("the steady projection to be chosen"));
  auto* solve = shownKeyed<QPushButton>(user, QStringLiteral("solver-run-button"));
  user.waitUntil([&] { return solve->isEnabled(); }, QStringLiteral("Solve to be enabled"));
  pressKeyed(user, QStringLiteral("solver-run-button"));
  user.waitUntil([&] { return user.shows(QStringLiteral("You can start at about")); }, QStringLiteral("the answer"),
                 120'000);
}

TEST(SolverJourney, AQuickSpendingAnswerIsSavedAsAPlanThatIsListedAndOpens) {
  Journey user(journeyDesktop());
  user.start();
  openFindAnswers(user);
  ASSERT_TRUE(user.shows(QStringLiteral("What an answer looks like")));

  pressKeyed(user, QStringLiteral("solver-question-spending"));
  chooseScrolled(user, shownKeyed<QComboBox>(user, QStringLiteral("quick-state-null")),
                 QStringLiteral("California (CA)"));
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
  user.click(shownKeyed<QPushButton>(user, QStringLiteral("solver-first-answer-prompt-save")));
  auto* name = shownKeyed<QLineEdit>(user, QStringLiteral("solver-save-plan-name"));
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

  pressKeyed(user, QStringLiteral("solver-question-spending"));
  pressKeyed(user, QStringLiteral("solver-source-mode-plan"));
  // A saved plan's inputs start folded.
  pressKeyed(user, QStringLiteral("solver-inputs-toggle"));
  user.waitFor(QStringLiteral("Flexible spending"));
  solveSpendingWithASteadyProjection(user);
  ASSERT_FALSE(openPlanIsDirty(user));

  pressKeyed(user, QStringLiteral("solver-apply-button"));

  user.waitUntil(
      [&] {
        return user.state().read(app::navigationProvider).destination == app::ShellDestination::planWorkspace &&
               user.state().read(app::planWorkspaceTabProvider) == app::PlanWorkspaceTab::cashFlow;
      },
      QStringLiteral("the plan's Income & Expenses tab"));
  user.waitUntil([&] { return openPlanIsDirty(user); }, QStringLiteral("the answer in the plan's draft"));
  EXPECT_EQ(user.errorLog(), QString());
}

TEST(SolverJourney, EveryQuestionAboutEachSeededPlanGetsAnAnswerOrAReason) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  openFindAnswers(user);
  pressKeyed(user, QStringLiteral("solver-question-spending"));
  pressKeyed(user, QStringLiteral("solver-source-mode-plan"));
  for (const char* plan : {"Reference plan", "Retire at 60", "Part-time from 58"}) {
    askEveryQuestionOf(user, QString::fromUtf8(plan));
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
  pressKeyed(user, QStringLiteral("solver-question-spending"));
  pressKeyed(user, QStringLiteral("solver-source-mode-plan"));
  askEveryQuestionOf(user, QStringLiteral("Entered plan"));
  EXPECT_EQ(user.errorLog(), QString());
}

// A plan with nothing in it runs every simulated future to its end, and the verdict and the
// circle read the same result.
TEST(SolverJourney, ABlankPlanSimulatesWithoutErroredRunsAndItsVerdictReadsAsTheCircle) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  createPlan(user, QStringLiteral("Nothing planned"));
  simulateEveryRunToItsEnd(user);
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
