/*
 * Drives a real results page against a state container and checks what it shows, where its buttons
 * lead and when it starts a projection. Two fixtures set this up: one swaps the projection runner
 * for a counting stub whose result the test holds back, the other swaps the plans provider for one
 * that fails on demand. A test stores a plan, builds the page, changes the household or presses a
 * button, and then runs the queued turns before it looks at widgets or providers, because the page
 * follows state changes asynchronously. Widgets are found by object name, so renaming one in the
 * page breaks these tests.
 */
#include "ui/pages/projection/results_page.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/projection_runner_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/solver/solver_provider.h"
#include "app/workers/completer.h"
#include "engine/base/errors.h"
#include "engine/runner/loop/runner_test_support.h"
#include "ui/controls/icon_test_support.h"
#include "ui/pages/cards/tax_profile_required_card.h"
#include "ui/results/verdict_block.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;

// Makes a household of one user born in March 1970. With nullopt the tax profile counts as
// incomplete and the page shows its card; with "CA" it is complete and the projection runs.
std::shared_ptr<const engine::UserAccountContext> householdIn(std::optional<std::string> stateCode) {
  return std::make_shared<const engine::UserAccountContext>(
      engine::UserAccountContext{.users = {{.id = "u1", .name = "Sam", .birthYear = 1970, .birthMonth = 3}},
                                 .primaryUserId = "u1",
                                 .stateCode = std::move(stateCode)});
}

// Gives each test a stored plan, a container whose projection runner is a stub, and a page that
// settle builds on demand.
class ResultsPageTest : public app::testing::StateTest {
 protected:
  // The lambda captures this while the base is being built, before runs and pending exist, so the
  // runner must not be called until construction has ended.
  ResultsPageTest()
      : StateTest({app::projectionRunnerProvider.overrideWithValue(app::ProjectionRunner(
            [this](engine::FinancialPlanPtr, std::shared_ptr<const engine::CurrentFinancialState>, app::HouseholdPtr,
                   engine::DateTime) -> QCoro::Task<app::PlanProjectionRunPtr> {
              // The run stays on until the test ends: the page only has to show that it runs.
              ++runs;
              // Each call draws its future from the same completer, so a test that needs a
              // finished run completes pending itself.
              return pending.future();
            }))}) {}

  // The plan goes into storage first and the provider is then reloaded to its end, so a page built
  // afterwards finds the plan already read. The subscription is kept in screens so that the
  // provider stays listened to throughout the test, as it would be under an open screen.
  void SetUp() override {
    plan = storePlan(engine::testing::planOf(2030, 2040));
    screens.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    run(container->notifier(app::plansProvider)->reloadFromStorage());
  }

  // The order matters: the page goes first so that the failure has no page to reach, then the
  // pending run is failed so that nothing stays suspended on it, and the queued turns let whatever
  // waited finish while the container still exists.
  void TearDown() override {
    page.reset();
    pending.fail(std::make_exception_ptr(engine::StateError("test over")));
    runQueuedTurns();
  }

  // Saves the household and lets the page react. The page is built on the first call only; later
  // calls change the household under the same page, which is how a test sees the card give way to
  // the projection.
  void settle(const std::optional<std::string>& stateCode) {
    if (!page) {
      page = std::make_unique<ResultsPage>(*container, plan->id,
                                           [] { return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5); });
    }
    run(app::saveHouseholdSettings(*container, {.userContext = householdIn(stateCode)}, {}));
    runQueuedTurns();
  }

  // Gives null when no descendant has both this type and this name. Hidden widgets are found too,
  // so a result alone does not prove that the user can see it.
  template <typename T>
  T* find(const char* name) const {
    return page->findChild<T*>(QString::fromUtf8(name));
  }

  engine::FinancialPlanPtr plan;
  int runs = 0;
  app::workers::Completer<app::PlanProjectionRunPtr> pending;
  std::vector<app::reactive::Subscription> screens;
  // Null until settle or the test itself builds it. The page keeps a reference to the container,
  // so it must be destroyed before the container is.
  std::unique_ptr<ResultsPage> page;
};

TEST_F(ResultsPageTest, WithoutARecognisedStateTheCardStandsInAndNothingRuns) {
  settle(std::nullopt);
  EXPECT_EQ(page->panel(), nullptr);
  auto* card = find<TaxProfileRequiredCard>("tax-profile-required-card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(runs, 0);
  // One press has to do two things: move to Settings and select the household tab there.
  find<QPushButton>("tax-profile-open-settings")->click();
  EXPECT_EQ(container->read(app::navigationProvider).destination, app::ShellDestination::settings);
  EXPECT_EQ(container->read(app::settingsTabProvider), app::SettingsTab::household);

  // The household completed in Settings: the projection takes the card's place and runs.
  settle("CA");
  ASSERT_NE(page->panel(), nullptr);
  EXPECT_EQ(find<TaxProfileRequiredCard>("tax-profile-required-card"), nullptr);
  EXPECT_EQ(runs, 1);
  // The stub's run is still pending, so the panel has to be in its loading state.
  EXPECT_EQ(page->panel()->inputs().projection, ResultsPanelInputs::Projection::loading);
}

TEST_F(ResultsPageTest, ANewThemeRedrawsTheProjectionWithoutRunningItAgain) {
  settle("CA");
  // A QPointer turns null once its panel is deleted. A plain pointer could equal the new panel's
  // address if the memory were reused, and the comparison below would then fail by chance.
  const QPointer<ResultsPanel> before = page->panel();
  QEvent themeChanged(QEvent::ApplicationPaletteChange);
  // sendEvent delivers the event straight to the page, so the palette of the application itself
  // need not change.
  QApplication::sendEvent(page.get(), &themeChanged);
  runQueuedTurns();
  ASSERT_NE(page->panel(), nullptr);
  EXPECT_NE(page->panel(), before.data());
  // Still the one run that settle started: the rebuilt panel takes up the running projection.
  EXPECT_EQ(runs, 1);
}

// The card's and the cue's marks and buttons, and the assumptions' arrows, in the new theme's
// colours of their roles.
TEST_F(ResultsPageTest, IconsTakeTheColoursOfANewTheme) {
  const AppTheme light = testing::defaultTheme(false);
  const AppTheme dark = testing::defaultTheme(true);
  testing::AppliedTheme applied(light);
  // Without a state code the page holds the card and the cue together, so one pass covers the
  // icons of both and of the assumptions.
  settle(std::nullopt);
  page->show();
  ASSERT_NE(find<TaxProfileRequiredCard>("tax-profile-required-card"), nullptr);
  ASSERT_NE(find<QWidget>("shared-financials-cue"), nullptr);
  // Guards the check below, which would also report no faults on a page without icons.
  EXPECT_GE(testing::iconInks(page.get()).size(), 5u);
  const QStringList faults = testing::iconsNotFollowingTheTheme(page.get(), light, dark, applied);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ResultsPageTest, ReloadingTheSettingsKeepsTheProjectionShown) {
  settle("CA");
  const QPointer<ResultsPanel> before = page->panel();
  container->invalidate(app::globalSettingsProvider);
  runQueuedTurns();
  EXPECT_EQ(page->panel(), before.data());
  // Needed beside the comparison above, since two null pointers would be equal as well.
  EXPECT_NE(before.data(), nullptr);
}

TEST_F(ResultsPageTest, AnsweringAQuestionAboutThePlanOpensFindAnswersOnIt) {
  settle("CA");
  // Read before the press so that the test can show that only the source plan changes and the
  // question in the draft stays as it was.
  const std::optional<app::SolverQuestion> question = container->read(app::solverProvider).draft.question;
  find<QPushButton>("solve-from-plan-button")->click();
  EXPECT_EQ(container->read(app::solverProvider).draft.sourcePlanId, plan->id);
  EXPECT_EQ(container->read(app::solverProvider).draft.question, question);
  EXPECT_EQ(container->read(app::navigationProvider).destination, app::ShellDestination::solver);
}

// Every way out of the page goes through the navigator, so the workspace's leave check has its
// say first; refused, nothing moves and Find Answers is not set up either.
TEST_F(ResultsPageTest, EveryWayOutOfThePageAsksTheLeaveChecksFirst) {
  // Declared before the registration, whose check writes to it by reference, so that it outlives
  // that check.
  std::vector<app::PendingMove> moves;
  const app::LeaveCheckRegistration refusing =
      container->notifier(app::navigatorProvider)->registerLeaveCheck([&](app::PendingMove move) -> QCoro::Task<bool> {
        moves.push_back(move);
        co_return false;
      });
  using D = app::ShellDestination;
  struct Case {
    const char* name;
    std::optional<std::string> stateCode;
    // Looks its button up at the moment of the press, because settle may have replaced widgets
    // since the table was made.
    std::function<void()> press;
    D to;
  };
  // The first four ways out exist while the tax profile is incomplete. The last comes from the
  // projection panel, which needs the "CA" household, so that case makes the page swap its card
  // for the panel.
  const Case cases[] = {
      {"Open Settings on the tax-profile card", std::nullopt,
       [&] { find<QPushButton>("tax-profile-open-settings")->click(); }, D::settings},
      {"the Current Financials cue", std::nullopt, [&] { find<QPushButton>("shared-financials-open")->click(); },
       D::currentFinancials},
      {"Answer a question about this plan", std::nullopt, [&] { find<QPushButton>("solve-from-plan-button")->click(); },
       D::solver},
      {"Plan Settings of the assumptions", std::nullopt,
       [&] { find<QPushButton>("key-assumptions-plan-settings")->click(); }, D::planWorkspace},
      {"a Find Answers prompt of the projection", "CA",
       [&] { emit page->panel()->solverPromptPressed(app::SolverQuestion::retirement); }, D::solver},
  };
  for (const Case& c : cases) {
    settle(c.stateCode);
    // Cleared after settle, so the count of one below covers this press alone.
    moves.clear();
    c.press();
    runQueuedTurns();
    ASSERT_EQ(moves.size(), 1u) << c.name;
    EXPECT_EQ(moves.front().to, c.to) << c.name;
    // A refused move leaves the dashboard as the destination, so the next case starts from the
    // same place.
    EXPECT_EQ(container->read(app::navigationProvider).destination, D::dashboard) << c.name;
    EXPECT_EQ(container->read(app::planWorkspaceTabProvider), app::PlanWorkspaceTab::projection) << c.name;
    EXPECT_FALSE(container->read(app::solverProvider).draft.sourcePlanId) << c.name;
  }
}

TEST_F(ResultsPageTest, TheCueShowsOnlyWhileCurrentFinancialsHoldNothing) {
  settle(std::nullopt);
  ASSERT_NE(find<QWidget>("shared-financials-cue"), nullptr);
  find<QPushButton>("shared-financials-open")->click();
  EXPECT_EQ(container->read(app::navigationProvider).destination, app::ShellDestination::currentFinancials);

  // A single checking account is enough for Current Financials to stop counting as empty.
  run(container->notifier(app::currentFinancialStateProvider)
          ->saveCurrentFinancialState(
              engine::testing::stateOf(engine::testing::checkingOnly, engine::DateTime::utc(2030, 1, 1))));
  runQueuedTurns();
  EXPECT_EQ(find<QWidget>("shared-financials-cue"), nullptr);
}

TEST_F(ResultsPageTest, TheAssumptionsFoldIntoOneLineAndLeadToPlanSettings) {
  settle(std::nullopt);
  // The fixed height gives the limit checked further down: a third of 600 is 200 pixels.
  page->resize(800, 600);
  page->show();
  QApplication::processEvents();
  auto* area = find<QScrollArea>("projection-assumptions-area");
  // The height the content wants at the present viewport width. It is worked out anew on each call
  // because unfolding changes the content.
  const auto needed = [&] { return area->widget()->heightForWidth(area->viewport()->width()); };
  // Folded, the whole line shows.
  EXPECT_GE(area->viewport()->height(), needed());
  const auto summary = [&] { return find<QLabel>("assumptions-summary-projection"); };
  ASSERT_NE(summary(), nullptr);
  // The test plan's stocks grow 6% with no dividend (6% + 0% in all), with 3% inflation.
  EXPECT_EQ(summary()->text(), QStringLiteral("6.0% total stock return · 3.0% inflation · 5 more"));
  EXPECT_TRUE(find<QWidget>("assumptions-chips-projection")->isHidden());

  find<QToolButton>("assumptions-toggle-projection")->click();
  runQueuedTurns();
  // The folding is kept in a provider keyed by the plan's id, not in the widget, so it outlasts a
  // rebuild of the assumptions.
  EXPECT_TRUE(container->read(app::assumptionsExpansionProvider(plan->id)).contains("projection"));
  EXPECT_FALSE(find<QWidget>("assumptions-chips-projection")->isHidden());
  EXPECT_TRUE(summary()->isHidden());
  // Unfolded, the chips scroll within a third of the page.
  QApplication::processEvents();
  // Short content gets just the height it needs; anything taller than 200 pixels is held there and
  // scrolls.
  EXPECT_EQ(area->height(), std::min(needed(), page->height() / 3));
  // Without a projection the range is the plan's own.
  bool sawRange = false;
  for (auto* label : find<QWidget>("assumptions-chips-projection")->findChildren<QLabel*>()) {
    sawRange |= label->text() == QStringLiteral("2030-01-01 - 2040-12-31");
  }
  EXPECT_TRUE(sawRange);

  find<QPushButton>("key-assumptions-plan-settings")->click();
  EXPECT_EQ(container->read(app::planWorkspaceTabProvider), app::PlanWorkspaceTab::assumptions);
}

// Three different ends: the plan's window closes in 2065, the household's longevity (born 1985, to
// 92) carries the run to the end of 2077, and its last yearly period ends on 2078-01-01.
TEST_F(ResultsPageTest, TheRangeAndTheVerdictNameTheLastYearTheRunCovers) {
  plan = storePlan(engine::testing::planOf(
      2026, 2065, {{"id", "long"}, {"milestones", {{"users", {{{"userId", "u1"}, {"longevityAge", 92}}}}}}}));
  // The provider read storage in SetUp, before this plan was stored, so it has to read again.
  run(container->notifier(app::plansProvider)->reloadFromStorage());
  run(app::saveHouseholdSettings(
      *container,
      {.userContext = std::make_shared<const engine::UserAccountContext>(
           engine::UserAccountContext{.users = {{.id = "u1", .name = "Sam", .birthYear = 1985, .birthMonth = 3}},
                                      .primaryUserId = "u1",
                                      .stateCode = "CA"})},
      {}));
  // Built here and not through settle, which would save the household born in 1970. That user
  // reaches 92 in 2062, before the plan's window closes in 2065, so longevity would not extend the
  // range.
  page = std::make_unique<ResultsPage>(*container, plan->id,
                                       [] { return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5); });
  page->resize(800, 600);
  page->show();
  runQueuedTurns();
  // Picks the range chip by its leading start year. An empty string means that no such chip exists
  // and fails the comparison.
  const auto range = [&] {
    for (auto* label : find<QWidget>("assumptions-chips-projection")->findChildren<QLabel*>()) {
      if (label->text().startsWith(QStringLiteral("2026-"))) return label->text();
    }
    return QString();
  };
  // Before the run, the plan's own dates already end where its run will.
  EXPECT_EQ(range(), QStringLiteral("2026-01-01 - 2077-12-31"));

  auto projection = std::make_shared<engine::PlanProjectionRun>(
      engine::PlanProjectionRun{.baseSnapshot = engine::FinancialSnapshot{.date = engine::DateTime::utc(2026)},
                                .startDate = engine::DateTime::utc(2026, 1, 1),
                                .endDate = engine::DateTime::utc(2077, 12, 31),
                                .runDate = engine::DateTime::utc(2026, 1, 1)});
  // Makes 52 yearly periods, 2026 to 2077. The last starts on 2077-01-01 and ends on 2078-01-01,
  // so a page that took its year from the period's end would name 2078.
  for (int64_t year = 2026; year <= 2077; ++year) {
    engine::ProjectionPeriodSummary summary{
        .period = engine::Period(engine::DateTime::utc(year, 1, 1), engine::TimeSpan::year())};
    // Net worth stays above zero in each year, so the verdict is that the money lasts to the end
    // of the run.
    summary.networthByOwner = {{"u1", 100'000.0}};
    projection->summaries.push_back(std::move(summary));
  }
  pending.complete(projection);
  runQueuedTurns();
  ASSERT_NE(page->panel(), nullptr);
  auto* verdict = page->panel()->findChild<VerdictBlock*>("projection-verdict");
  ASSERT_NE(verdict, nullptr);
  EXPECT_EQ(verdict->headline()->text(), QStringLiteral("Money lasts through 2077 on this fixed-return path."));
  EXPECT_EQ(range(), QStringLiteral("2026-01-01 - 2077-12-31"));
}

// Stored plans that cannot be read until the test lets them.
class UnreadablePlans : public app::PlansNotifier {
 public:
  // Static because the container creates the notifier through a factory and the test holds no
  // instance to set it on.
  static inline bool readable = false;
  QCoro::Task<app::PlanList> build(app::reactive::Ref& ref) override {
    // Read on a later turn, as from the disk, so that the tab first waits for them.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    // Checked after the wait, so each read goes by the flag's value at that later moment; once it
    // is true, the ordinary build supplies the stored plans.
    if (!readable) throw engine::StateError("plans unreadable");
    QCoro::Task<app::PlanList> stored = app::PlansNotifier::build(ref);
    co_return co_await std::move(stored);
  }
};

class UnreadablePlansResultsPageTest : public app::testing::StateTest {
 protected:
  UnreadablePlansResultsPageTest()
      : StateTest({app::plansProvider.overrideWith([] { return std::make_shared<UnreadablePlans>(); })}) {
    // A static outlives the fixture, so it is set at the start of each test and set back in
    // TearDown.
    UnreadablePlans::readable = false;
  }
  void TearDown() override { UnreadablePlans::readable = true; }

  // Asks whether the widget would be visible with the page shown. The page keeps its loading,
  // error and content views side by side, so finding a widget is not enough; an absent one counts
  // as not shown.
  bool shows(const QString& key) const {
    auto* widget = page->findChild<QWidget*>(key);
    return widget && widget->isVisibleTo(page.get());
  }

  std::unique_ptr<ResultsPage> page;
};

// While the plans are read the tab shows only a progress indicator; when they cannot be read,
// only the error panel, whose "Retry" reads them again and brings the tab.
TEST_F(UnreadablePlansResultsPageTest, TheTabWaitsForThePlansAndOffersToReadThemAgain) {
  const engine::FinancialPlanPtr plan = storePlan(engine::testing::planOf(2030, 2040));
  const app::reactive::Subscription plans = container->listen(app::plansProvider, [](auto&&, auto&&) {});
  page = std::make_unique<ResultsPage>(*container, plan->id,
                                       [] { return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5); });
  page->resize(900, 700);
  page->show();
  // No event loop has run since the page was built, so the delayed read cannot have finished yet.
  EXPECT_TRUE(shows(QStringLiteral("results-page-loading")));
  EXPECT_FALSE(shows(QStringLiteral("solve-from-plan-button")));

  // Waits by running the event loop, which the timer in the read needs, and returns as soon as the
  // indicator is gone or after five seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(QStringLiteral("results-page-loading")); }, 5000));
  EXPECT_FALSE(shows(QStringLiteral("solve-from-plan-button")));
  QStringList texts;
  // Collects the visible labels only, both to look for the message and to print them all if it is
  // absent.
  for (const QLabel* label : page->findChildren<QLabel*>()) {
    if (label->isVisibleTo(page.get())) texts << label->text();
  }
  EXPECT_TRUE(texts.contains("Unable to load the plan. Please try again.")) << texts.join(" | ").toStdString();
  QPushButton* retry = nullptr;
  for (QPushButton* button : page->findChildren<QPushButton*>()) {
    if (button->isVisibleTo(page.get()) && button->text() == QStringLiteral("Retry")) retry = button;
  }
  ASSERT_NE(retry, nullptr);

  // Must come before the press: the retry starts a new read, which would fail again with the flag
  // still false.
  UnreadablePlans::readable = true;
  retry->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("solve-from-plan-button")); }, 5000));
  EXPECT_FALSE(shows(QStringLiteral("results-page-loading")));
}

}  // namespace
}  // namespace kestrova::ui
