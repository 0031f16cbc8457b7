/*
 * Drives the help page with typed keys and button clicks, then checks what it shows, where it
 * navigates and what the providers hold. The fixture puts the page into a window and gives it
 * three callbacks in place of the new-plan prompt, the link opener and the example dialog; they
 * record their calls and answer as the fixture's fields say. State changes reach the widgets in
 * queued turns, so checks run those turns or wait first. Stored plans have to exist before the
 * page opens, because opening loads them. Two derived fixtures replace one provider each, and the
 * last test resizes the overview without a page.
 */
#include "ui/pages/help/help_faq_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

#include "app/state/account/auth_state_notifier.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/help/help_faq_state_provider.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/workers/completer.h"
#include "engine/runner/loop/runner_test_support.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/clickable_area.h"
#include "ui/controls/snack_bar.h"
#include "ui/pages/help/breakpoint_row.h"
#include "ui/pages/help/faq_category_card.h"
#include "ui/pages/help/faq_question_row.h"
#include "ui/pages/help/getting_started_overview.h"
#include "ui/pages/help/help_action_button.h"
#include "ui/pages/help/help_path_choice.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;
using Ids = std::vector<std::string>;

// Signed out on a computer where someone signed in before.
class SignedOutAfterSignIn : public app::AuthStateNotifier {
 public:
  // Both fields matter to the state: no email is remembered, but the earlier sign-in is.
  QCoro::Task<app::AuthState> build(app::reactive::Ref&) override {
    co_return app::AuthSignedOut{.lastEmail = std::nullopt, .hasPriorLogin = true};
  }
};

// Holds the window, the page and the recorded answers for one test. The constructor takes provider
// overrides so that a derived fixture can swap a provider before the container is first used.
class HelpFaqPageTest : public app::testing::StateTest {
 protected:
  explicit HelpFaqPageTest(std::vector<app::reactive::Override> overrides = {}) : StateTest(std::move(overrides)) {}

  // The order matters. An unanswered name prompt is completed as cancelled first, so the page's
  // waiting coroutine can finish while the page still exists; the window goes next, and the last
  // turns run whatever its destruction queued.
  void TearDown() override {
    if (pendingName) pendingName->complete(std::nullopt);
    runQueuedTurns();
    window.reset();
    runQueuedTurns();
  }

  // Builds the page in a shown window. The subscriptions come first, so the providers are already
  // watched when the page starts to read and change them.
  void open(bool loadPlans = true) {
    screens.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    // The shell watches where it is; without a watcher the navigation state would start afresh.
    screens.push_back(container->listen(app::navigationProvider, [](auto&&, auto&&) {}));
    screens.push_back(container->listen(app::selectedPlanIdProvider, [](auto&&, auto&&) {}));
    screens.push_back(container->listen(app::planWorkspaceTabProvider, [](auto&&, auto&&) {}));
    screens.push_back(container->listen(app::settingsTabProvider, [](auto&&, auto&&) {}));
    // Finishes loading before the page exists, so an action that needs a plan finds the list
    // ready. Passing false leaves the first read of the plans to the page.
    if (loadPlans) run(container->notifier(app::plansProvider)->reloadFromStorage());
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    page = new HelpFaqPage(
        *container,
        [this](QWidget*, app::reactive::ProviderContainer&) -> QCoro::Task<std::optional<QString>> {
          // Counted before the prompt is answered, so a test can see that the page asked even
          // while the answer is outstanding.
          ++newPlanAsked;
          // With no completer set up the prompt answers at once with no name, which is how a user
          // cancels.
          if (!pendingName) co_return std::nullopt;
          // The future is taken into the coroutine before the wait, so a test may complete and
          // then reset pendingName while this frame is still suspended.
          QCoro::Task<std::optional<QString>> waiting = pendingName->future();
          co_return co_await std::move(waiting);
        },
        [this](const QUrl& url) {
          // The full encoding keeps a blank as %20, so the recorded text can be compared with the
          // exact link.
          links.push_back(url.toString(QUrl::FullyEncoded));
          return mailOpens;
        },
        [this](QWidget*, std::function<void()> onOpen, HelpScreenshot screenshot) -> QCoro::Task<> {
          // Only the id is kept, in the order of the calls; tests compare the whole list to catch
          // a missing or doubled call.
          examplesShown.push_back(screenshot.id);
          // The user leaves through the dialog's open button.
          if (exampleOpens) onOpen();
          co_return;
        },
        window.get());
    layout->addWidget(page);
    // Created after the page and outside the layout, so as a later sibling it lies above the page
    // instead of taking room from it.
    snacks = new SnackBarHost(window.get());
    window->resize(1100, 900);
    window->show();
    runQueuedTurns();
  }

  // Sends real key events, so the field's own edit signals fire once per letter. Selecting all
  // first makes the first key replace the old text: typing "roth" over "setup" passes through "r",
  // "ro" and "rot".
  void type(const QString& text) {
    page->searchField()->setFocus();
    page->searchField()->selectAll();
    if (text.isEmpty()) {
      // An empty string would send no keys at all, so Backspace deletes the selection instead. In
      // a field that is already empty it changes nothing.
      QTest::keyClick(page->searchField(), Qt::Key_Backspace);
    } else {
      QTest::keyClicks(page->searchField(), text);
    }
    runQueuedTurns();
  }

  // Looks a widget up by object name and type; a wrong type gives null just as a wrong name does.
  template <typename W>
  W* find(const QString& key) const {
    return page->findChild<W*>(key);
  }

  // Asks for visibility relative to the page, so a hidden ancestor below the page counts as
  // hidden. A widget that doesn't exist counts as hidden too, which means a misspelt key would
  // satisfy a check for false.
  bool shown(const QString& key) const {
    const QWidget* widget = page->findChild<QWidget*>(key);
    return widget && widget->isVisibleTo(page);
  }

  // This is a toggle on the state, not a click: calling it for an entry that is already expanded
  // folds it.
  void expand(const std::string& entryId) {
    container->notifier(app::helpFaqStateProvider)->toggleEntry(entryId);
    runQueuedTurns();
  }

  // Finds the button and clicks it, failing the test if it is missing or hidden. A failed ASSERT
  // returns from this helper alone, and the caller goes on. Queued turns are left to the caller,
  // so two presses can follow each other directly.
  void press(const QString& key) {
    auto* button = find<QAbstractButton>(key);
    ASSERT_NE(button, nullptr) << key.toStdString();
    ASSERT_TRUE(button->isVisibleTo(page)) << key.toStdString();
    button->click();
  }

  // Processes events until no action is opening, or gives up at Qt's default timeout and returns
  // false. It returns true at once if nothing is opening, so it has to follow the press it waits
  // for.
  bool settledOpen() {
    return QTest::qWaitFor([this] { return !page->openingActionId(); });
  }

  // Collects the action buttons that are shown now; those in folded entries are left out, so the
  // result changes with the expanded entry.
  std::vector<HelpActionButton*> actionButtons() const {
    std::vector<HelpActionButton*> shownButtons;
    for (HelpActionButton* button : page->findChildren<HelpActionButton*>()) {
      if (button->isVisibleTo(page)) shownButtons.push_back(button);
    }
    return shownButtons;
  }

  app::NavigationState navigation() const { return container->read(app::navigationProvider); }

  // Stores p1 before p2, and the tests rely on that order: p1 is the plan expected when none is
  // selected. Call it before open.
  void storePlans() {
    storePlan(engine::testing::planOf(2030, 2060, {{"id", "p1"}, {"name", "First"}}));
    storePlan(engine::testing::planOf(2030, 2060, {{"id", "p2"}, {"name", "Second"}}));
  }

  // Owns the page and the snack bar through Qt's parent links, so both raw pointers below dangle
  // once TearDown resets it.
  std::unique_ptr<QWidget> window;
  HelpFaqPage* page = nullptr;
  SnackBarHost* snacks = nullptr;
  std::vector<app::reactive::Subscription> screens;
  // Empty means that the new-plan prompt is cancelled at once; a completer placed here holds the
  // prompt open until the test completes it.
  std::optional<app::workers::Completer<std::optional<QString>>> pendingName;
  int newPlanAsked = 0;
  bool mailOpens = true;
  std::vector<QString> links;
  std::vector<std::string> examplesShown;
  // When true, the example callback calls onOpen before it returns, as if the user had pressed the
  // dialog's open button.
  bool exampleOpens = false;
};

// The row pointer and the field are taken before any typing and compared at the end, so a page
// that rebuilt its rows on a keystroke would fail even if it showed the right entries.
TEST_F(HelpFaqPageTest, TypedQueriesShowTheirEntriesWithoutRebuildingThem) {
  open();
  FaqQuestionRow* roth = page->row("roth-strategies");
  const QWidget* field = page->searchField();
  struct Case {
    QString typed;
    Ids visible;
    bool noResults;
    bool clearShown;
  };
  // Search-only entries are left out, since they appear for a matching query but not in the plain
  // list.
  Ids everyListed;
  for (const FaqEntry& entry : faqCatalog()) {
    if (!entry.searchOnly) everyListed.push_back(entry.id);
  }
  // The cases run in order on one page, each replacing the text of the one before. "roth" finds
  // three entries and "roth backup" none, so a match on one word of two is not enough.
  const std::vector<Case> cases = {
      {"roth", {"plan-strategies", "roth-strategies", "roth-optimal"}, false, true},
      {"onboarding", {"setup-first"}, false, true},
      {"roth backup", {}, true, true},
      {"KEYCHAIN", {"data-privacy"}, false, true},
      {"  keychain ", {"data-privacy"}, false, true},
      // Blanks search nothing, yet the field holds text to clear.
      {"   ", everyListed, false, true},
      {"", everyListed, false, false},
  };
  for (const Case& c : cases) {
    type(c.typed);
    const std::string label = "typed \"" + c.typed.toStdString() + "\"";
    // The state keeps the text as typed, blanks included: "  keychain " is stored with its three
    // blanks and still finds data-privacy.
    EXPECT_EQ(container->read(app::helpFaqStateProvider).query, c.typed.toStdString()) << label;
    EXPECT_EQ(page->visibleEntryIds(), c.visible) << label;
    EXPECT_EQ(shown("help-faq-no-results"), c.noResults) << label;
    EXPECT_TRUE(shown("help-faq-support")) << label;
    EXPECT_EQ(page->clearSearchButton()->isVisibleTo(page), c.clearShown) << label;
  }
  // Every keystroke kept the same rows and the focus in the field.
  EXPECT_EQ(page->row("roth-strategies"), roth);
  EXPECT_EQ(QApplication::focusWidget(), field);
}

// Inserts "o" after the "r" of "rth". The caret moves from 1 to 2; if the page wrote the query
// back into the field with setText, the caret would jump to the end, at 4.
TEST_F(HelpFaqPageTest, TypingInsideTheQueryKeepsTheCaretWhereItIs) {
  open();
  type("rth");
  QLineEdit* field = page->searchField();
  field->setCursorPosition(1);
  QTest::keyClick(field, Qt::Key_O);
  runQueuedTurns();
  EXPECT_EQ(container->read(app::helpFaqStateProvider).query, "roth");
  EXPECT_EQ(page->visibleEntryIds(), (Ids{"plan-strategies", "roth-strategies", "roth-optimal"}));
  EXPECT_EQ(field->cursorPosition(), 2);
  EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(HelpFaqPageTest, ASearchShowsTheDetailAtOnceAndHidesTheOverview) {
  open();
  EXPECT_TRUE(shown("help-faq-overview"));
  type("onboarding");
  EXPECT_FALSE(shown("help-faq-overview"));
  EXPECT_TRUE(shown("help-faq-card-gettingStarted"));
  // Expanded after the query was typed, because a changed query folds the open entry, as the end
  // of this test shows.
  expand("setup-first");
  // The entry's two paths, each with its action, and no detail button while searching.
  EXPECT_TRUE(shown("help-faq-path-title-setup-first-scratch"));
  EXPECT_TRUE(shown("help-faq-answer-item-setup-first-scratch-2"));
  EXPECT_TRUE(shown("help-faq-action-setup-first-find-answers"));
  EXPECT_TRUE(shown("help-faq-action-setup-first-scratch"));
  // An entry with paths has one action for each path and none under its own id.
  EXPECT_FALSE(shown("help-faq-action-setup-first"));
  EXPECT_FALSE(shown("help-faq-detail-setup-first"));
  // One more letter collapses it.
  type("onboardin");
  EXPECT_FALSE(shown("help-faq-short-setup-first"));
}

TEST_F(HelpFaqPageTest, OutsideASearchTheDetailWaitsForMoreDetail) {
  open();
  expand("history");
  EXPECT_TRUE(shown("help-faq-short-history"));
  EXPECT_FALSE(shown("help-faq-answer-history"));
  auto* toggle = find<QPushButton>("help-faq-detail-history");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->text(), "More detail");
  toggle->click();
  runQueuedTurns();
  EXPECT_EQ(toggle->text(), "Less detail");
  EXPECT_TRUE(shown("help-faq-answer-history"));
  // The key counts items from zero while the marker counts from one, so item 1 reads "2.".
  EXPECT_EQ(find<QLabel>("help-faq-answer-marker-history-1")->text(), "2.");
  EXPECT_FALSE(shown("help-faq-answer-follow-up-history"));
  // Pressing the question again folds it.
  find<ClickableArea>("help-faq-question-history")->click();
  runQueuedTurns();
  EXPECT_FALSE(shown("help-faq-short-history"));
}

// Walks through a category, a second category and a query on top of it, then one press that resets
// them all.
TEST_F(HelpFaqPageTest, ChipsFilterByCategoryAndClearSearchEmptiesEverything) {
  open();
  press("help-faq-category-preferences");
  runQueuedTurns();
  EXPECT_EQ(page->visibleEntryIds(), (Ids{"success-target", "display-preferences"}));
  EXPECT_FALSE(shown("help-faq-overview"));
  EXPECT_TRUE(find<QPushButton>("help-faq-category-preferences")->isChecked());
  press("help-faq-category-gettingStarted");
  runQueuedTurns();
  // The overview belongs to the getting-started category as well as to the unfiltered page, so
  // choosing that chip brings it back.
  EXPECT_TRUE(shown("help-faq-overview"));
  // A query keeps the category; nothing of it matches "roth".
  type("roth");
  EXPECT_EQ(page->visibleEntryIds(), Ids{});
  EXPECT_TRUE(shown("help-faq-no-results"));
  press("help-faq-clear-filters");
  runQueuedTurns();
  EXPECT_EQ(page->searchField()->text(), "");
  EXPECT_EQ(container->read(app::helpFaqStateProvider).query, "");
  // No category is stored as an empty optional, which the chips show as "all" being checked.
  EXPECT_EQ(container->read(app::helpFaqStateProvider).category, std::nullopt);
  EXPECT_TRUE(find<QPushButton>("help-faq-category-all")->isChecked());
  EXPECT_TRUE(shown("help-faq-overview"));
}

// Goes through the whole catalog, so a new entry is covered without a change here. A new target
// needs a line in the table, or expected.at throws.
TEST_F(HelpFaqPageTest, EveryActionOpensItsScreenThroughTheNavigator) {
  storePlans();
  open();
  struct Where {
    app::ShellDestination destination;
    std::optional<app::SettingsTab> settingsTab;
    std::optional<app::PlanWorkspaceTab> workspaceTab;
  };
  using D = app::ShellDestination;
  const std::map<FaqTarget, Where> expected = {
      {FaqTarget::dashboard, {D::dashboard}},
      {FaqTarget::currentFinancials, {D::currentFinancials}},
      {FaqTarget::history, {D::history}},
      {FaqTarget::findAnswers, {D::solver}},
      {FaqTarget::settingsUsers, {D::settings, app::SettingsTab::household}},
      {FaqTarget::settingsPlanning, {D::settings, app::SettingsTab::preferences}},
      {FaqTarget::settingsDisplay, {D::settings, app::SettingsTab::preferences}},
      {FaqTarget::settingsDataStore, {D::settings, app::SettingsTab::backupRestore}},
      {FaqTarget::planProjection, {D::planWorkspace, std::nullopt, app::PlanWorkspaceTab::projection}},
      {FaqTarget::planIncomeExpenses, {D::planWorkspace, std::nullopt, app::PlanWorkspaceTab::cashFlow}},
      {FaqTarget::planSimulation, {D::planWorkspace, std::nullopt, app::PlanWorkspaceTab::simulation}},
      {FaqTarget::planSettings, {D::planWorkspace, std::nullopt, app::PlanWorkspaceTab::assumptions}},
  };
  // Gathers the targets that were opened, to prove at the end that the table holds no target the
  // catalog can't reach.
  std::set<FaqTarget> reached;
  // Presses one action twice, once with p2 selected and once with no selection, and compares the
  // destination and, where the table names one, the tab. A failed ASSERT leaves this lambda early,
  // so its target is not counted as reached.
  const auto check = [&](const std::string& entryId, const std::string& actionId, FaqTarget target) {
    // The plan the user works on stays; without one, the default plan (none is named in the
    // settings, so the first).
    for (const std::optional<std::string>& selected :
         {std::optional<std::string>("p2"), std::optional<std::string>()}) {
      // Start from another place each time.
      container->notifier(app::selectedPlanIdProvider)->set(selected);
      // Back to help before each press; otherwise a destination left over from the last round
      // could pass for the result of this one.
      container->notifier(app::navigationProvider)->showHelp();
      runQueuedTurns();
      expand(entryId);
      press(QStringLiteral("help-faq-action-") + QString::fromStdString(actionId));
      ASSERT_TRUE(settledOpen()) << actionId;
      const Where& where = expected.at(target);
      EXPECT_EQ(navigation().destination, where.destination) << actionId;
      if (where.settingsTab) {
        EXPECT_EQ(container->read(app::settingsTabProvider), *where.settingsTab) << actionId;
      }
      if (where.workspaceTab) {
        EXPECT_EQ(container->read(app::planWorkspaceTabProvider), *where.workspaceTab) << actionId;
        // Applies to plan tabs alone. With p2 selected the result stays p2; with no selection
        // value_or gives p1, the first stored plan.
        EXPECT_EQ(container->read(app::selectedPlanIdProvider), std::optional<std::string>(selected.value_or("p1")))
            << actionId;
      }
      // Folds the entry again. Without this the next expand would toggle it shut and press would
      // find its button hidden.
      container->notifier(app::helpFaqStateProvider)->toggleEntry(entryId);
    }
    reached.insert(target);
  };
  for (const FaqEntry& entry : faqCatalog()) {
    // Search-only entries need a query that lists them, and "onboarding" does; the others are
    // tested with an empty field.
    type(entry.searchOnly ? QStringLiteral("onboarding") : QString());
    if (entry.paths.empty()) check(entry.id, entry.id, entry.target);
    for (const FaqPath& path : entry.paths) {
      // The action id joins entry and path, as in "setup-first-scratch". A path without a target
      // of its own uses the entry's.
      check(entry.id, entry.id + "-" + path.id, path.target.value_or(entry.target));
    }
  }
  // Equal sizes mean that all twelve targets in the table were opened, since check accepts no
  // target from outside it.
  EXPECT_EQ(reached.size(), expected.size());
  EXPECT_EQ(newPlanAsked, 0);
}

// Stores no plans and leaves pendingName empty, so the prompt is shown once and cancelled at once.
// The buttons must then be usable again, not left waiting.
TEST_F(HelpFaqPageTest, WithoutPlansAPlanTabOffersANewPlanAndCancellingStaysHere) {
  open();
  container->notifier(app::navigationProvider)->showHelp();
  expand("projection");
  press("help-faq-action-projection");
  ASSERT_TRUE(settledOpen());
  EXPECT_EQ(newPlanAsked, 1);
  EXPECT_EQ(navigation().destination, app::ShellDestination::help);
  for (HelpActionButton* button : actionButtons())
    EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
}

TEST_F(HelpFaqPageTest, WhileOneActionOpensTheOthersWaitAndTheFirstSpins) {
  open();
  container->notifier(app::navigationProvider)->showHelp();
  // Holds the prompt open, which keeps the action in its opening state for as long as the test
  // needs to look at it.
  pendingName.emplace();
  expand("plan-settings");
  press("help-faq-action-plan-settings");
  runQueuedTurns();
  ASSERT_EQ(newPlanAsked, 1);
  EXPECT_EQ(page->openingActionId(), std::optional<std::string>("plan-settings"));
  const auto* pressed = find<HelpActionButton>("help-faq-action-plan-settings");
  EXPECT_TRUE(pressed->isBusy());
  // The getting-started steps wait too.
  EXPECT_FALSE(find<HelpActionButton>("help-faq-action-step-ask")->isEnabled());
  for (HelpActionButton* button : actionButtons()) {
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // The comparison covers both sides: the pressed button must spin, and no other shown button
    // may.
    EXPECT_EQ(button->isBusy(), button == pressed) << button->objectName().toStdString();
  }
  // A second action is ignored while the first waits.
  container->notifier(app::helpFaqStateProvider)->toggleEntry("history");
  runQueuedTurns();
  // Clicks directly instead of through press, as the point is that this click must have no effect:
  // the destination and the opening action stay as they were.
  find<HelpActionButton>("help-faq-action-history")->click();
  runQueuedTurns();
  EXPECT_EQ(navigation().destination, app::ShellDestination::help);
  EXPECT_EQ(page->openingActionId(), std::optional<std::string>("plan-settings"));
  pendingName->complete(std::nullopt);
  // Dropped after completion so that TearDown doesn't complete the same prompt a second time.
  pendingName.reset();
  ASSERT_TRUE(settledOpen());
  EXPECT_FALSE(find<HelpActionButton>("help-faq-action-history")->isBusy());
  EXPECT_TRUE(find<HelpActionButton>("help-faq-action-history")->isEnabled());
}

// Saves the household first and the balances second, checking after the first save that the other
// step is still open. This shows that each status follows its own data.
TEST_F(HelpFaqPageTest, ScratchStatusesFollowTheHouseholdAndTodaysBalances) {
  open();
  press("help-faq-path-scratch");
  runQueuedTurns();
  // Reads the status from which of two marks is shown. A step with neither gives "none", as
  // "create" does.
  const auto status = [this](const char* step) {
    const QString key = QStringLiteral("help-faq-scratch-") + step;
    if (shown(key + "-done")) return std::string("done");
    if (shown(key + "-todo")) return std::string("todo");
    return std::string("none");
  };
  EXPECT_EQ(status("household"), "todo");
  EXPECT_EQ(status("financials"), "todo");
  EXPECT_EQ(status("create"), "none");
  const auto household = std::make_shared<const engine::UserAccountContext>(
      engine::UserAccountContext{.users = {{.id = "u1", .name = "Sam", .birthYear = 1970, .birthMonth = 3}},
                                 .primaryUserId = "u1",
                                 .stateCode = "CA"});
  ASSERT_FALSE(run(app::saveHouseholdSettings(*container, {.userContext = household}, {})).hasError());
  runQueuedTurns();
  EXPECT_EQ(status("household"), "done");
  EXPECT_EQ(status("financials"), "todo");
  // A single cash account is enough to turn the step to done.
  const engine::CurrentFinancialState state{
      .currentDate = engine::DateTime::utc(2030),
      .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Checking", 100.0)}};
  ASSERT_FALSE(
      run(container->notifier(app::currentFinancialStateProvider)->saveCurrentFinancialState(state)).hasError());
  runQueuedTurns();
  EXPECT_EQ(status("financials"), "done");
}

// The two panels exclude each other and may both be closed; the pair holds the question starter
// first and the scratch plan second.
TEST_F(HelpFaqPageTest, PathChoicesToggleWhatTheOverviewShows) {
  open();
  GettingStartedOverview* overview = page->overview();
  const auto showing = [&] {
    return std::pair{overview->questionStarter()->isVisibleTo(page), overview->scratchPlan()->isVisibleTo(page)};
  };
  EXPECT_EQ(showing(), std::pair(false, false));
  press("help-faq-path-ask");
  runQueuedTurns();
  EXPECT_EQ(showing(), std::pair(true, false));
  EXPECT_TRUE(overview->askChoice()->isSelected());
  press("help-faq-path-ask");
  runQueuedTurns();
  EXPECT_EQ(showing(), std::pair(false, false));
  // Both presses come before any queued turn, so the second has to win over a first one that the
  // widgets may not have shown yet.
  press("help-faq-path-ask");
  press("help-faq-path-scratch");
  runQueuedTurns();
  EXPECT_EQ(showing(), std::pair(false, true));
  EXPECT_FALSE(overview->askChoice()->isSelected());
  EXPECT_TRUE(overview->scratchChoice()->isSelected());
  // A question card selects its question and opens Find Answers.
  press("help-faq-path-ask");
  runQueuedTurns();
  // This card sits in the question starter, so the ask path must be open for press to find it
  // visible.
  press("solver-question-spending");
  ASSERT_TRUE(QTest::qWaitFor([this] { return navigation().destination == app::ShellDestination::solver; }));
}

// Shows the example twice: first the dialog closes without opening anything and help stays, then
// exampleOpens makes it lead to the step's screen.
TEST_F(HelpFaqPageTest, SeeExampleShowsItsPictureAndItsOpenButtonOpensTheStepsScreen) {
  storePlans();
  open();
  container->notifier(app::navigationProvider)->showHelp();
  press("help-faq-example-find-answers");
  runQueuedTurns();
  EXPECT_EQ(examplesShown, Ids{"find-answers"});
  EXPECT_EQ(navigation().destination, app::ShellDestination::help);
  EXPECT_EQ(find<QPushButton>("help-faq-action-step-explore")->text(), "Open Projection");
  // An ampersand in a label shows as written, not as a keyboard mark.
  EXPECT_EQ(find<QPushButton>("help-faq-category-strategies")->text(), "Strategies && Roth");
  EXPECT_EQ(find<QPushButton>("help-faq-category-strategies")->accessibleName(), "Strategies & Roth");
  exampleOpens = true;
  press("help-faq-example-projection");
  ASSERT_TRUE(QTest::qWaitFor([this] { return navigation().destination == app::ShellDestination::planWorkspace; }));
  EXPECT_EQ(examplesShown, (Ids{"find-answers", "projection"}));
  EXPECT_EQ(container->read(app::planWorkspaceTabProvider), app::PlanWorkspaceTab::projection);
  // No plan was selected beforehand, so opening the projection also selected the first stored
  // plan.
  EXPECT_EQ(container->read(app::selectedPlanIdProvider), std::optional<std::string>("p1"));
}

// The same press is made twice, with the link opener first succeeding and then failing. The
// address is shown in the snack bar only after the failure.
TEST_F(HelpFaqPageTest, EmailSupportWritesToTheSupportAddressOrSaysWhereToWrite) {
  open();
  press("help-faq-email-support");
  const QString link = "mailto:support@kestrova.example?subject=Kestrova%20support";
  EXPECT_EQ(links, std::vector<QString>{link});
  EXPECT_TRUE(snacks->isHidden());
  mailOpens = false;
  press("help-faq-email-support");
  EXPECT_EQ(links.size(), 2u);
  EXPECT_FALSE(snacks->isHidden());
  EXPECT_EQ(snacks->text(), "Your email app could not be opened. Write to support@kestrova.example.");
}

// Opens the scratch path and an entry first, so that their controls are on the page when it is
// searched for ones lacking a name or key.
TEST_F(HelpFaqPageTest, EveryControlHasAKeyAndAName) {
  open();
  press("help-faq-path-scratch");
  expand("setup-first");
  runQueuedTurns();
  EXPECT_EQ(testing::controlsWithoutNameOrKey(page), QStringList{});
}

// The plans list cannot be read.
class FailingPlans : public app::PlansNotifier {
 public:
  // The co_return below the throw makes this function a coroutine, so the error is stored in the
  // task and surfaces where it is awaited, not at the call to build.
  QCoro::Task<app::PlanList> build(app::reactive::Ref&) override {
    throw engine::StateError("the plans cannot be read");
    co_return app::PlanList{};
  }
};

// Puts the failing notifier in place of the plans provider; the rest of the fixture stays as it
// is.
class FailingPlansHelpFaqPageTest : public HelpFaqPageTest {
 protected:
  FailingPlansHelpFaqPageTest()
      : HelpFaqPageTest({app::plansProvider.overrideWith([] { return std::make_shared<FailingPlans>(); })}) {}
};

TEST_F(FailingPlansHelpFaqPageTest, APlanTabThatCannotOpenSaysSoAndLeavesTheFiltersAlone) {
  // Passing false skips the load, which would run into the read error before the page is even
  // built.
  open(false);
  type("income");
  expand("income-expenses");
  press("help-faq-action-income-expenses");
  ASSERT_TRUE(settledOpen());
  // A failed read must not be taken for an empty list: with no plans the page would offer a new
  // one, here it reports the failure.
  EXPECT_EQ(newPlanAsked, 0);
  EXPECT_FALSE(snacks->isHidden());
  EXPECT_EQ(snacks->text(), "That screen could not be opened. Please try again.");
  EXPECT_EQ(container->read(app::helpFaqStateProvider).query, "income");
  // The query and the open entry survive, so the user can press the same button again.
  EXPECT_EQ(container->read(app::helpFaqStateProvider).expandedEntryId, std::optional<std::string>("income-expenses"));
  EXPECT_TRUE(find<HelpActionButton>("help-faq-action-income-expenses")->isEnabled());
}

class SignedOutHelpFaqPageTest : public HelpFaqPageTest {
 protected:
  SignedOutHelpFaqPageTest()
      : HelpFaqPageTest(
            {app::authStateProvider.overrideWith([] { return std::make_shared<SignedOutAfterSignIn>(); })}) {}
};

TEST_F(SignedOutHelpFaqPageTest, APlanTabNeverOffersANewPlanAndKeepsTheSelection) {
  // Watches the sign-in state and lets it settle before the page is built, so the page meets the
  // signed-out state from the start.
  screens.push_back(container->listen(app::authStateProvider, [](auto&&, auto&&) {}));
  runQueuedTurns();
  open();
  // No plan has this id. The press must keep it and still go to the plan workspace, neither
  // picking another plan nor asking for a new one.
  container->notifier(app::selectedPlanIdProvider)->set("gone");
  expand("simulation");
  press("help-faq-action-simulation");
  ASSERT_TRUE(settledOpen());
  EXPECT_EQ(newPlanAsked, 0);
  EXPECT_EQ(navigation().destination, app::ShellDestination::planWorkspace);
  EXPECT_EQ(container->read(app::planWorkspaceTabProvider), app::PlanWorkspaceTab::simulation);
  EXPECT_EQ(container->read(app::selectedPlanIdProvider), std::optional<std::string>("gone"));
}

// Needs no container or page: the callbacks do nothing, as only the widths matter here.
TEST(GettingStartedOverviewTest, RowsStackBelowTheirBreakpoints) {
  GettingStartedOverview overview({.togglePath = [](app::HelpOverviewPath) {},
                                   .openQuestion = [](app::SolverQuestion) {},
                                   .openStep = [](const std::string&, FaqTarget) {},
                                   .createPlan = [] {},
                                   .showExample = [](const std::string&, const HelpScreenshot&) {}});
  // Opens the scratch path, so that its row of steps is laid out along with the other two.
  overview.setInput({.path = app::HelpOverviewPath::scratch});
  overview.show();
  struct Case {
    int width;
    bool pathsSideBySide;
    bool stepsInARow;
  };
  // Takes the last width below and the first at each limit: the paths stand side by side from 520,
  // the steps from 640. The final 519 comes after 640 to show that the rows also stack again when
  // the window shrinks.
  for (const Case& c : std::vector<Case>{
           {519, false, false}, {520, true, false}, {639, true, false}, {640, true, true}, {519, false, false}}) {
    overview.resize(c.width, 900);
    runQueuedTurns();
    EXPECT_EQ(overview.pathRow()->isSideBySide(), c.pathsSideBySide) << c.width;
    EXPECT_EQ(overview.scratchRow()->isSideBySide(), c.stepsInARow) << c.width;
    EXPECT_EQ(overview.howItWorksRow()->isSideBySide(), c.stepsInARow) << c.width;
  }
}

}  // namespace
}  // namespace kestrova::ui
