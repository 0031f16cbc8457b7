/*
 * Shows a real dashboard page over a state container and checks what it displays and where its
 * clicks lead. The fixture replaces the projection runner with one that hands out unfinished
 * futures, filed by plan id, so a test decides when and in which order results arrive. Plans
 * stored before open() are there when the page first syncs; later changes of state need the queued
 * turns to run before the page is looked at again. Two derived fixtures also replace the Find
 * Answers notifier, to start it in a given phase.
 */
#include "ui/pages/dashboard/dashboard_page.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <map>

#include "app/state/core/state_test_support.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/projection_runner_provider.h"
#include "app/state/solver/solver_provider.h"
#include "app/workers/completer.h"
#include "engine/runner/loop/runner_test_support.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/icon_glyph.h"
#include "ui/pages/cards/core_loop_guidance_card.h"
#include "ui/pages/cards/solver_question_cards.h"
#include "ui/results/plan_comparison_table.h"
#include "ui/results/projection_run_test_support.h"
#include "ui/results/verdict_block.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;
using Texts = std::vector<QString>;

// The tests give their plans different first years because the cards are ordered by start: 2024
// makes a plan of 2024 and 2054, 2026 one of 2026 and 2056.
engine::FinancialPlan planNamed(const char* id, const char* name, int64_t firstYear) {
  return engine::testing::planOf(firstYear, firstYear + 30, {{"id", id}, {"name", name}});
}

// Projections wait until the test finishes them, one plan at a time.
class DashboardPageTest : public app::testing::StateTest {
 protected:
  explicit DashboardPageTest(std::vector<app::reactive::Override> overrides = {})
      : StateTest(withPendingRuns(std::move(overrides))) {}

  std::vector<app::reactive::Override> withPendingRuns(std::vector<app::reactive::Override> overrides) {
    // Indexing the map creates the completer on the first request for a plan, so the size of
    // `pending` tells how many plans have been asked for, and a repeated request waits on the same
    // completer.
    overrides.push_back(app::projectionRunnerProvider.overrideWithValue(app::ProjectionRunner(
        [this](engine::FinancialPlanPtr plan, std::shared_ptr<const engine::CurrentFinancialState>, app::HouseholdPtr,
               engine::DateTime) -> QCoro::Task<app::PlanProjectionRunPtr> { return pending[plan->id].future(); })));
    return overrides;
  }

  // The page goes first, so the failures that follow do not reach its watchers. Failing the runs
  // ends the coroutines still waiting on them, and the queued turns let those finish while the
  // container and the map still exist.
  void TearDown() override {
    page.reset();
    for (auto& [id, run] : pending) run.fail(std::make_exception_ptr(engine::StateError("test over")));
    runQueuedTurns();
  }

  // Loads the plans before making the page, so its first sync can already choose between the
  // welcome page and the overview.
  void open() {
    // Held in `screens` so that the plans provider stays listened to for the whole test.
    screens.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    run(container->notifier(app::plansProvider)->reloadFromStorage());
    page = std::make_unique<DashboardPage>(*container);
    page->resize(1000, 900);
    page->show();
    // The page starts in View::loading and puts its sync off to a later turn; running the queued
    // turns lets it settle before a test reads view().
    runQueuedTurns();
  }

  // One primary user with a birth year and month, and a state, is enough for the page to take the
  // tax profile as complete and ask for projections. Called after open(), it shows the page
  // reacting to the change.
  void completeHousehold() {
    const auto household = std::make_shared<const engine::UserAccountContext>(
        engine::UserAccountContext{.users = {{.id = "u1", .name = "Sam", .birthYear = 1970, .birthMonth = 3}},
                                   .primaryUserId = "u1",
                                   .stateCode = "CA"});
    run(app::saveHouseholdSettings(*container, {.userContext = household}, {}));
    runQueuedTurns();
  }

  // Read from the cards in the order shown, so comparing the result checks the order as well as
  // the names.
  std::vector<QString> cardNames() const {
    std::vector<QString> names;
    for (PlanSummaryCard* card : page->planCards()) names.push_back(card->summary().name);
    return names;
  }

  app::ShellDestination destination() const { return container->read(app::navigationProvider).destination; }

  std::map<std::string, app::workers::Completer<app::PlanProjectionRunPtr>> pending;
  std::vector<app::reactive::Subscription> screens;
  std::unique_ptr<DashboardPage> page;
};

TEST_F(DashboardPageTest, WithoutPlansTheWelcomePageLeadsIntoFindAnswers) {
  open();
  ASSERT_EQ(page->view(), DashboardPage::View::welcome);
  ASSERT_NE(page->findChild<QWidget*>("dashboard-welcome-brand-header"), nullptr);
  EXPECT_NE(page->findChild<QLabel*>("plan-storage-notice"), nullptr);
  SolverQuestionCards* cards = page->questionCards();
  ASSERT_EQ(cards->cards().size(), 4u);
  for (SolverQuestionCard* card : cards->cards()) EXPECT_TRUE(card->isEnabled());
  EXPECT_TRUE(testing::controlsWithoutNameOrKey(page.get()).isEmpty())
      << testing::controlsWithoutNameOrKey(page.get()).join("; ").toStdString();

  // The second card asks the spending question. With no plan stored, the draft it opens has no
  // source plan.
  QTest::mouseClick(cards->cards()[1], Qt::LeftButton);
  // Navigation is an asynchronous task, so the destination changes some turns after the click.
  ASSERT_TRUE(QTest::qWaitFor([&] { return destination() == app::ShellDestination::solver; }));
  const app::SolverSessionState solver = container->read(app::solverProvider);
  EXPECT_EQ(solver.draft.question, app::SolverQuestion::spending);
  EXPECT_EQ(solver.draft.sourcePlanId, std::nullopt);
}

TEST_F(DashboardPageTest, WithAnIncompleteHouseholdTheChecklistStartsWithUsersAndNothingRuns) {
  storePlan(planNamed("early", "Early", 2024));
  storePlan(planNamed("late", "Late", 2026));
  open();
  ASSERT_EQ(page->view(), DashboardPage::View::overview);
  // The later start comes first; the focus is the first plan of the list as stored.
  EXPECT_EQ(cardNames(), (Texts{"Late", "Early"}));
  EXPECT_EQ(page->subtitle()->text(), "2 scenarios of the same finances. Early is ready to explore.");
  EXPECT_FALSE(page->verdict()->isVisibleTo(page.get()));
  EXPECT_FALSE(page->comparison()->isVisibleTo(page.get()));
  // The household was not completed, so the page has asked for no projection, although two plans
  // are stored.
  EXPECT_TRUE(pending.empty());
  CoreLoopGuidanceCard* checklist = page->checklist();
  // The next step is shown as the title and the five after it as ticks, so "Users info" is missing
  // from the tick list.
  EXPECT_EQ(checklist->nextTitle()->text(), "Users info");
  EXPECT_EQ(checklist->tickTitles(),
            (Texts{"Current Financials", "Plan Inputs", "Projection", "Simulation", "Get an answer"}));
  EXPECT_TRUE(testing::controlsWithoutNameOrKey(page.get()).isEmpty())
      << testing::controlsWithoutNameOrKey(page.get()).join("; ").toStdString();

  checklist->nextAction()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return destination() == app::ShellDestination::settings; }));
}

TEST_F(DashboardPageTest, RowsFillAsEachProjectionArrivesAndTheFocusPlanLeadsTheChecklist) {
  storePlan(planNamed("early", "Early", 2024));
  storePlan(planNamed("late", "Late", 2026));
  open();
  completeHousehold();
  // Checked before the map is indexed below: pending["late"] for a plan nobody asked about would
  // create a completer that nothing waits on.
  ASSERT_EQ(pending.size(), 2u);
  // A line holds the plan's name and three figures, and all three figures wait for the projection.
  EXPECT_EQ(page->comparison()->lineTexts("late"), (Texts{"Late", "Running…", "Running…", "Running…"}));
  EXPECT_EQ(page->verdict()->headline()->text(), "Working out how these scenarios compare…");
  EXPECT_EQ(page->checklist()->nextTitle()->text(), "Current Financials");

  // The selected plan is in focus; its projection lasts, the other one's has not come yet.
  container->notifier(app::selectedPlanIdProvider)->set("late");
  pending["late"].complete(testing::projectionRunOf(5));
  runQueuedTurns();
  // Without a selection the focus would be Early, the first plan stored; selecting "late" moves
  // it.
  EXPECT_EQ(page->subtitle()->text(), "2 scenarios of the same finances. Late is ready to explore.");
  const std::vector<QString> late = page->comparison()->lineTexts("late");
  ASSERT_EQ(late.size(), 4u);
  EXPECT_EQ(late[2], "11 years");
  // The last column reads "None" for a plan whose money lasts and a year for one that runs out, as
  // "2029" for Early below.
  EXPECT_EQ(late[3], "None");
  // The runs are independent: Late's result fills its own line and leaves Early's waiting.
  EXPECT_EQ(page->comparison()->lineTexts("early")[1], "Running…");
  // Neither Users info, which the household completed, nor Current Financials, the step shown as
  // next above, is among the ticks.
  EXPECT_EQ(page->checklist()->tickTitles(), (Texts{"Plan Inputs", "Projection", "Simulation", "Get an answer"}));

  // A focus projection that runs out of money needs a look, though it ran.
  pending["early"].complete(testing::projectionRunOf(3, true));
  runQueuedTurns();
  container->notifier(app::selectedPlanIdProvider)->set("early");
  runQueuedTurns();
  EXPECT_EQ(page->comparison()->lineTexts("early")[3], "2029");
  // The comparison needs both results; until then the headline said it was being worked out.
  EXPECT_EQ(page->verdict()->headline()->text(), "Only Late lasts the full horizon on this fixed-return path.");

  // A click on a line opens that plan.
  QTableView* lines = page->comparison()->view();
  // A table view takes mouse events for its cells on its viewport, and visualRect gives the line's
  // place in that widget's coordinates.
  QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                    lines->visualRect(page->comparison()->line("late")).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return destination() == app::ShellDestination::planWorkspace; }));
  // The selection was "early" just before, so this value can only come from the click.
  EXPECT_EQ(container->read(app::selectedPlanIdProvider), "late");
}

TEST_F(DashboardPageTest, APlanStoredWhileThePageShowsGetsAShownCardInItsPlace) {
  storePlan(planNamed("early", "Early", 2024));
  open();
  ASSERT_EQ(cardNames(), (Texts{"Early"}));
  storePlan(planNamed("late", "Late", 2026));
  // The page follows the plans provider, so storage is read again to bring the new plan to it.
  run(container->notifier(app::plansProvider)->reloadFromStorage());
  runQueuedTurns();
  ASSERT_EQ(cardNames(), (Texts{"Late", "Early"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->planCards().front()->isVisible(); }));
  // Two cards of 300 fit side by side in the page's width of 1000, so the newer plan stands to the
  // left on the same row.
  EXPECT_LT(page->planCards()[0]->x(), page->planCards()[1]->x());
  EXPECT_EQ(page->planCards()[0]->y(), page->planCards()[1]->y());
}

// Find Answers in the given phase, with an answer about the plan "late" once completed.
class SolverIn final : public app::SolverNotifier {
 public:
  explicit SolverIn(app::SolverRunPhase phase) : phase_(phase) {}
  app::SolverSessionState build(app::reactive::Ref& ref) override {
    // Starts from the real initial state and replaces just the phase and, when completed, the
    // source plan and the result, so the other fields keep their usual values.
    app::SolverSessionState state = SolverNotifier::build(ref);
    state.phase = phase_;
    if (phase_ == app::SolverRunPhase::completed) {
      state.draft.sourcePlanId = "late";
      engine::SolverResult result;
      result.answer = 4200;
      state.result = result;
    }
    return state;
  }

 private:
  app::SolverRunPhase phase_;
};

class RunningSolverDashboardTest : public DashboardPageTest {
 protected:
  RunningSolverDashboardTest()
      : DashboardPageTest({app::solverProvider.overrideWith(
            [] { return std::make_shared<SolverIn>(app::SolverRunPhase::running); })}) {}
};

TEST_F(RunningSolverDashboardTest, WhileFindAnswersRunsTheQuestionCardsShowButTakeNoPick) {
  open();
  ASSERT_EQ(page->view(), DashboardPage::View::welcome);
  const std::vector<SolverQuestionCard*>& cards = page->questionCards()->cards();
  ASSERT_EQ(cards.size(), 4u);
  for (SolverQuestionCard* card : cards) {
    EXPECT_TRUE(card->isVisible());
    EXPECT_FALSE(card->isEnabled());
  }
  QTest::mouseClick(cards[0], Qt::LeftButton);
  // Gives a navigation the click might have started time to happen, so that staying on the
  // dashboard means something.
  runQueuedTurns();
  EXPECT_EQ(destination(), app::ShellDestination::dashboard);
}

class AnsweredSolverDashboardTest : public DashboardPageTest {
 protected:
  AnsweredSolverDashboardTest()
      : DashboardPageTest({app::solverProvider.overrideWith(
            [] { return std::make_shared<SolverIn>(app::SolverRunPhase::completed); })}) {}
};

// The answer is about "late": only with "late" in focus is the question answered.
TEST_F(AnsweredSolverDashboardTest, AnAnswerCountsOnlyForThePlanItWasAskedAbout) {
  storePlan(planNamed("early", "Early", 2024));
  storePlan(planNamed("late", "Late", 2026));
  open();
  // True when the checklist lists the answer step and its tick shows the filled check icon; a
  // missing step or tick counts as unanswered.
  const auto answered = [this] {
    for (const QString& tick : page->checklist()->tickTitles()) {
      if (tick == "Get an answer") {
        auto* shown = page->findChild<CoreLoopStepTick*>("planner-checklist-step-get-an-answer");
        return shown && shown->findChild<IconGlyph*>()->iconName() == IconName::checkCircleFilled;
      }
    }
    return false;
  };
  // Nothing is selected, so the focus is "early", and the answer about "late" does not count.
  EXPECT_FALSE(answered());
  container->notifier(app::selectedPlanIdProvider)->set("late");
  runQueuedTurns();
  EXPECT_TRUE(answered());
}

}  // namespace
}  // namespace kestrova::ui
