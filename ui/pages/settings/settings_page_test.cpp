/*
 * Drives the whole page with simulated clicks and key presses and checks what reaches the
 * database, the header's status text and the navigator. The fixture replaces the delay scheduler
 * with a clock moved by hand, so the autosave fires when a test says so. The usual path is that
 * open() stores the settings and shows the page, an edit starts the delay, after() lets time pass
 * and queued work finish, and stored() reads the result back. Tests about leaving start a move
 * with leave(), answer its dialog where one is due, and then read its value.
 */
#include "ui/pages/settings/settings_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <algorithm>

#include "app/data/current_financial_state_service.h"
#include "app/data/global_settings_service.h"
#include "app/plan/plan_test_support.h"
#include "app/services/built_in_data_folders.h"
#include "app/state/core/app_clock.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/navigation/navigator.h"
#include "app/state/settings/global_settings_provider.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/state/saving_account.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/segmented_switch.h"
#include "ui/dialogs/dialog_test_support.h"
#include "ui/pages/settings/appearance_card.h"
#include "ui/pages/settings/household_card.h"
#include "ui/pages/settings/settings_test_support.h"
#include "ui/pages/settings/success_rate_target_card.h"

namespace kestrova::ui {
namespace {

using namespace std::chrono_literals;
using app::testing::runQueuedTurns;
using ui::testing::modalDialog;
using ui::testing::press;

// A profile is given as id, name, birth year and birth month. The primary member and the remaining
// codes keep their defaults. The result points to a const object, so a test that wants a variant
// has to change a copy.
std::shared_ptr<const engine::UserAccountContext> householdOf(std::vector<engine::UserProfile> users) {
  return std::make_shared<const engine::UserAccountContext>(
      engine::UserAccountContext{.users = std::move(users), .stateCode = "NY"});
}

// The replaced clock stands at 15 June 2026, which fixes the newest birth year on offer at 2026.
// The members are public because the case tables receive the fixture by reference in lambdas of a
// derived test class, where protected members could not be reached through it.
class SettingsPageTest : public app::testing::StateTest {
 public:
  SettingsPageTest()
      : StateTest(
            {app::delaySchedulerProvider.overrideWithValue(timeline.scheduler()),
             app::clockProvider.overrideWithValue(app::NowFunction([] { return engine::DateTime::utc(2026, 6, 15); })),
             app::localTaxJurisdictionsProvider.overrideWithValue({})}) {}

  void TearDown() override {
    // The page keeps a plain reference to the container, so it has to go while the base fixture
    // still holds that. The turns after it run what its destruction queued.
    page.reset();
    runQueuedTurns();
  }

  // The page shown on Settings over the stored settings.
  void open(const app::GlobalSettings& stored = {}) {
    // Stored before the provider is first listened to, so that its load finds these settings.
    storeSettings(stored);
    keep.push_back(container->listen(app::globalSettingsProvider, [](auto&&, auto&&) {}));
    // The shell's part: it keeps the navigation state while the app runs.
    keep.push_back(container->listen(app::navigationProvider, [](auto&&, auto&&) {}));
    // The settings are loaded before the page is built, so a test starts with the content and not
    // with the loading view.
    settled(app::globalSettingsProvider);
    // Settings has to be the current destination before the page shows, since leave() is a move
    // away from it that the page's guard must see.
    run(container->notifier(app::navigatorProvider)->openSettings());
    page = std::make_unique<SettingsPage>(*container);
    page->resize(1000, 700);
    page->show();
    runQueuedTurns();
  }

  // Reads through a service of its own, so the result is what the database holds and not what the
  // provider or the draft has in memory.
  app::GlobalSettings stored() const { return app::GlobalSettingsService(database.get()).loadSettings(); }
  QString status() const { return page->saveStatusText(); }
  // Time comes first and the queue second: advancing runs the timer's call, and the save started
  // there needs the event queue to finish. Calls add up, so 400 ms followed by 599 ms puts the
  // clock at 999 ms.
  void after(std::chrono::milliseconds time) {
    timeline.advance(time);
    runQueuedTurns();
  }
  void chooseSegment(SegmentedSwitch* choice, int index) { QTest::mouseClick(choice->segment(index), Qt::LeftButton); }
  // Looks the field up at each call, so no test holds a pointer across a reset of the draft. The
  // result is null when the page has no row for that user.
  QLineEdit* nameField(const std::string& userId) const {
    return page->findChild<QLineEdit*>(QStringLiteral("settings-user-") + QString::fromStdString(userId) +
                                       QStringLiteral("-name"));
  }
  app::ShellDestination destination() const { return container->read(app::navigationProvider).destination; }
  // Starts a move to the Dashboard; the test answers its questions.
  std::unique_ptr<ui::testing::Awaited<bool>> leave() {
    // The move is not waited for here, because it may stop at a modal dialog that the test must
    // press first. It is held by pointer so that a test can start a second move in the same
    // variable. Check endsWithin() before reading value().
    return std::make_unique<ui::testing::Awaited<bool>>(
        container->notifier(app::navigatorProvider)->go({.destination = app::ShellDestination::dashboard}));
  }

  ui::testing::ManualTimeline timeline;
  // Members of this class are destroyed before those of the base, so the subscriptions end while
  // the container still exists.
  std::vector<app::reactive::Subscription> keep;
  std::unique_ptr<SettingsPage> page;
};

// No button is pressed here, so a move that asked something would stay open and endsWithin() would
// fail. The empty timeline shows that filling the controls while the page is built does not count
// as an edit.
TEST_F(SettingsPageTest, OpeningAndChangingNothingShowsNothingAndLeavesWithoutAsking) {
  open({.userContext = householdOf({{"a", "Ann", 1970, 1}})});
  EXPECT_EQ(status(), "");
  EXPECT_EQ(timeline.pending(), 0);
  const auto leaving = leave();
  ASSERT_TRUE(leaving->endsWithin());
  EXPECT_TRUE(leaving->value());
  EXPECT_EQ(destination(), app::ShellDestination::dashboard);
}

// The segments are 0 System, 1 Light and 2 Dark, and Light is the stored default. Dark at 0 ms
// sets a timer for 600 ms; System at 400 ms replaces it with one for 1000 ms. At 999 ms nothing is
// written yet, and one more millisecond stores System.
TEST_F(SettingsPageTest, TwoAppearanceChanges400msApartGiveOneSave600msAfterTheSecond) {
  open();
  chooseSegment(page->appearanceCard()->themeMode(), 2);  // Dark
  EXPECT_EQ(status(), "Unsaved changes");
  after(400ms);
  chooseSegment(page->appearanceCard()->themeMode(), 0);  // System
  // The first change's time has passed: a save then would have stored "system" already.
  after(599ms);
  EXPECT_EQ(stored().appearance.themeMode, app::AppThemeMode::light);
  EXPECT_EQ(status(), "Unsaved changes");
  after(1ms);
  EXPECT_EQ(stored().appearance.themeMode, app::AppThemeMode::system);
  EXPECT_EQ(status(), "");
  EXPECT_EQ(timeline.pending(), 0);
}

// An undo has to cancel the timer, not just save equal content, which is why pending() is checked
// before time passes. The cases share one page, so each must leave the draft as it found it.
TEST_F(SettingsPageTest, ChangesUndoneWithinTheDelaySaveNothing) {
  struct Case {
    const char* what;
    std::function<void(SettingsPageTest&)> changeAndUndo;
  };
  const std::vector<Case> cases{{"Dark, then Light again",
                                 [](SettingsPageTest& t) {
                                   t.chooseSegment(t.page->appearanceCard()->themeMode(), 2);
                                   t.chooseSegment(t.page->appearanceCard()->themeMode(), 1);
                                 }},
                                {"a letter typed into a name and deleted",
                                 [](SettingsPageTest& t) {
                                   QTest::keyClick(t.nameField("a"), Qt::Key_End);
                                   QTest::keyClicks(t.nameField("a"), "x");
                                   // Checked halfway, so that the case cannot pass merely because
                                   // the key never reached the field.
                                   EXPECT_EQ(t.status(), "Unsaved changes");
                                   QTest::keyClick(t.nameField("a"), Qt::Key_Backspace);
                                 }},
                                {"the selected theme chosen again", [](SettingsPageTest& t) {
                                   t.chooseSegment(t.page->appearanceCard()->themeMode(), 1);
                                 }}};
  const auto household = householdOf({{"a", "Ann", 1970, 1}});
  open({.userContext = household});
  for (const Case& c : cases) {
    c.changeAndUndo(*this);
    EXPECT_EQ(status(), "") << c.what;
    EXPECT_EQ(timeline.pending(), 0) << c.what;
    after(1000ms);
    EXPECT_EQ(stored().appearance.themeMode, app::AppThemeMode::light) << c.what;
    EXPECT_EQ(stored().userContext->users.at(0).name, "Ann") << c.what;
  }
}

// The save fails on validation when the delay ends, so the database keeps "Ann" while the field
// stays empty. Unlike the appearance after a refused write, a household that cannot be saved stays
// as typed, and the user can go on from there.
TEST_F(SettingsPageTest, AClearedNameIsNotSavedAndLeavingAsksToDiscard) {
  open({.userContext = householdOf({{"a", "Ann", 1970, 1}})});
  nameField("a")->selectAll();
  QTest::keyClick(nameField("a"), Qt::Key_Backspace);
  after(600ms);
  EXPECT_EQ(status(), "Changes not saved");
  EXPECT_EQ(page->householdCard()->message(), "Each user needs a name.");
  EXPECT_EQ(stored().userContext->users.at(0).name, "Ann");

  // Cancel keeps Settings with the draft.
  auto leaving = leave();
  // Cancel makes the guard answer no, and the navigator's own result is then false with the
  // destination unchanged.
  press(modalDialog(QStringLiteral("settings-discard-invalid")), QStringLiteral("Cancel"));
  ASSERT_TRUE(leaving->endsWithin());
  EXPECT_FALSE(leaving->value());
  EXPECT_EQ(destination(), app::ShellDestination::settings);
  EXPECT_EQ(nameField("a")->text(), "");

  // Discarding restores the stored household and leaves.
  leaving = leave();
  QDialog* dialog = modalDialog(QStringLiteral("settings-discard-invalid"));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->windowTitle(), "Discard invalid settings changes?");
  press(dialog, QStringLiteral("Discard changes"));
  ASSERT_TRUE(leaving->endsWithin());
  EXPECT_TRUE(leaving->value());
  EXPECT_EQ(destination(), app::ShellDestination::dashboard);
  // The fixture owns the page, so it outlives the move and its fields can still be read after
  // leaving.
  EXPECT_EQ(nameField("a")->text(), "Ann");
  EXPECT_EQ(status(), "");
}

// The clock stands still here, so the save can only come from the guard. The empty timeline
// afterwards shows that the autosave timer went too; left in place, it could fire once the user is
// elsewhere.
TEST_F(SettingsPageTest, LeavingWithinTheDelaySavesAValidChangeWithoutAsking) {
  open();
  chooseSegment(page->appearanceCard()->fontScale(), 2);  // Large
  const auto leaving = leave();
  ASSERT_TRUE(leaving->endsWithin());
  EXPECT_TRUE(leaving->value());
  EXPECT_EQ(stored().appearance.fontScale, app::AppFontScale::large);
  EXPECT_EQ(timeline.pending(), 0);
}

TEST_F(SettingsPageTest, AFailedSaveNeverLeavesALastingSavingAndShowsTheStoredSettings) {
  open();
  // From here writes to this table fail while reads go on working, which lets stored() confirm
  // that nothing changed.
  refuseWritesTo("financial_settings");
  chooseSegment(page->appearanceCard()->themeMode(), 2);
  after(600ms);
  EXPECT_EQ(status(), "Changes not saved");
  EXPECT_EQ(page->appearanceCard()->themeMode()->selected(), 1);  // light, as stored
  EXPECT_EQ(stored().appearance.themeMode, app::AppThemeMode::light);

  // Saved by the guard and failing, the change is offered for discarding.
  chooseSegment(page->appearanceCard()->themeMode(), 2);
  // The failed save had put the draft back to Light, so Dark had to be chosen again for the guard
  // to find something unsaved. No time passes before the move, so this second attempt is the
  // guard's own.
  const auto leaving = leave();
  press(modalDialog(QStringLiteral("settings-discard-invalid")), QStringLiteral("Discard changes"));
  ASSERT_TRUE(leaving->endsWithin());
  EXPECT_TRUE(leaving->value());
  EXPECT_EQ(status(), "");
  EXPECT_EQ(page->appearanceCard()->themeMode()->selected(), 1);
}

// A key typed while the save runs (here as the save publishes the household) stays in the field,
// and the next save stores it.
TEST_F(SettingsPageTest, AKeyTypedWhileTheSaveRunsIsKeptAndSavedNext) {
  open({.userContext = householdOf({{"a", "Ann", 1970, 1}})});
  QTest::keyClick(nameField("a"), Qt::Key_End);
  QTest::keyClicks(nameField("a"), "e");
  // The second save publishes the settings too and would type yet another letter, so the flag
  // limits the typing to the first publication.
  bool typed = false;
  keep.push_back(container->listen(app::globalSettingsProvider, [&](auto&&, auto&&) {
    if (typed) return;
    typed = true;
    QTest::keyClicks(nameField("a"), "x");
  }));
  // The save begins at 600 ms and takes "Anne" before the listener adds the x. That key starts a
  // new delay from 600 ms, so "Annex" is stored at 1200 ms.
  after(600ms);
  ASSERT_TRUE(typed);
  EXPECT_EQ(stored().userContext->users.at(0).name, "Anne");
  EXPECT_EQ(nameField("a")->text(), "Annex");
  EXPECT_EQ(status(), "Unsaved changes");
  after(600ms);
  EXPECT_EQ(stored().userContext->users.at(0).name, "Annex");
  EXPECT_EQ(nameField("a")->text(), "Annex");
  EXPECT_EQ(status(), "");
}

// The stored household passed again as another object with the same content keeps what was
// typed; one that differs in any single field replaces the draft.
TEST_F(SettingsPageTest, ASavedHouseholdReplacesTheDraftOnlyWhenItsContentDiffers) {
  // Each change in the table below touches one field of a copy of this household, so a comparison
  // that overlooks the field fails under that case's name. The changes to a member go to the
  // second one while the typing goes to the first; the first name field then tells a kept draft,
  // "Annx", from a replaced one, "Ann".
  const engine::UserAccountContext base{
      .users = {{"a", "Ann", 1970, 1}, {"b", "Bo", 1972, 3}}, .primaryUserId = "a", .stateCode = "NY"};
  struct Case {
    const char* what;
    std::function<void(engine::UserAccountContext&)> change;
    bool replacesDraft;
  };
  const std::vector<Case> cases{
      {"nothing", [](engine::UserAccountContext&) {}, false},
      {"a member's id", [](engine::UserAccountContext& h) { h.users[1].id = "c"; }, true},
      {"a member's name", [](engine::UserAccountContext& h) { h.users[1].name = "Bob"; }, true},
      {"a member's name cleared", [](engine::UserAccountContext& h) { h.users[1].name.reset(); }, true},
      {"a member's birth year", [](engine::UserAccountContext& h) { h.users[1].birthYear = 1973; }, true},
      {"a member's birth month", [](engine::UserAccountContext& h) { h.users[1].birthMonth = 4; }, true},
      {"a member fewer", [](engine::UserAccountContext& h) { h.users.pop_back(); }, true},
      {"the primary member", [](engine::UserAccountContext& h) { h.primaryUserId = "b"; }, true},
      {"the country", [](engine::UserAccountContext& h) { h.countryCode = "CAN"; }, true},
      {"the state", [](engine::UserAccountContext& h) { h.stateCode = "CA"; }, true},
      {"the locality", [](engine::UserAccountContext& h) { h.localityCode = "NY-NYC"; }, true},
      {"the currency", [](engine::UserAccountContext& h) { h.currencyCode = "CAD"; }, true},
  };
  open({.userContext = std::make_shared<const engine::UserAccountContext>(base)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from the same household, since the one before may have left typed text or a
    // changed household in the card.
    page->householdCard()->resetFromContext(std::make_shared<const engine::UserAccountContext>(base));
    QTest::keyClick(nameField("a"), Qt::Key_End);
    QTest::keyClicks(nameField("a"), "x");
    ASSERT_TRUE(page->householdCard()->isDirty());
    engine::UserAccountContext next = base;
    c.change(next);
    // Handed straight to the card, past the provider and the autosave. It is a new object even in
    // the unchanged case, so a comparison of pointers instead of contents would fail there.
    page->householdCard()->setSavedHousehold(std::make_shared<const engine::UserAccountContext>(next));
    // A kept draft still differs from the saved household, while a replaced one equals it and is
    // no longer dirty.
    EXPECT_EQ(page->householdCard()->isDirty(), !c.replacesDraft);
    EXPECT_EQ(nameField("a")->text(), c.replacesDraft ? "Ann" : "Annx");
  }
}

// The target change publishes new settings while the name is still a draft. The page must not
// reset the draft from them, and the later save must not write back the target from before, 0.9.
// The two checks at the end cover one risk each.
TEST_F(SettingsPageTest, AHouseholdEditSurvivesATargetChangeMadeMeanwhile) {
  open({.userContext = householdOf({{"a", "Ann", 1970, 1}})});
  QTest::keyClick(nameField("a"), Qt::Key_End);
  QTest::keyClicks(nameField("a"), "e");
  run(container->notifier(app::globalSettingsProvider)->updateSuccessRateTarget(0.8));
  runQueuedTurns();
  EXPECT_EQ(status(), "Unsaved changes");
  after(600ms);
  EXPECT_EQ(stored().userContext->users.at(0).name, "Anne");
  EXPECT_DOUBLE_EQ(stored().successRateTarget, 0.8);
}

TEST_F(SettingsPageTest, AddedUsersAreSavedWithTheirNamesAndBirthYears) {
  open();
  auto* add = page->findChild<QPushButton*>(QStringLiteral("settings-add-user"));
  QTest::mouseClick(add, Qt::LeftButton);
  QTest::mouseClick(add, Qt::LeftButton);
  runQueuedTurns();
  // Taken before the years are chosen and used later for the ids, which are part of the dropdowns'
  // object names.
  const HouseholdDraft draft = page->householdCard()->draft();
  ASSERT_EQ(draft.members.size(), 2u);
  EXPECT_EQ(draft.members[0].name, "You");
  EXPECT_EQ(draft.members[1].name, "Partner");
  // No birth year yet: the save fails with the first member's message, and the header tells of
  // work in progress rather than of a failure.
  after(600ms);
  EXPECT_EQ(page->householdCard()->message(), "User \"You\" needs a valid birth year.");
  EXPECT_EQ(status(), "Unsaved changes");
  for (const MemberDraft& member : draft.members) {
    // With "Select" at index 0 and 2026 at index 1, the index 1 + 2026 - 1980 = 47 is the year
    // 1980. The clock does not move between the two choices, so one save stores both.
    auto* year = page->findChild<ChoiceDropdown<int64_t>*>(
        QStringLiteral("settings-user-") + QString::fromStdString(member.id) + QStringLiteral("-birth-year"));
    ASSERT_TRUE(year);
    // "Select", then 2026 downwards.
    year->choose(1 + 2026 - 1980);
  }
  after(600ms);
  EXPECT_EQ(status(), "");
  const auto saved = stored().userContext;
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->users.size(), 2u);
  EXPECT_EQ(saved->users[1].name, "Partner");
  EXPECT_EQ(saved->users[1].birthYear, 1980);
  // The test chooses no primary member, so the first one added has to become it.
  EXPECT_EQ(saved->primaryUserId, saved->users[0].id);
}

TEST_F(SettingsPageTest, AMemberAPlanStillUsesStaysAndAnUnusedOneIsRemovedOnceConfirmed) {
  // The income's owner id ties the plan to Bo, while Cy appears in no plan. The plan is stored
  // before the page opens.
  storePlan(engine::testing::planOf(2030, 2040)
                .copyWith({.name = "Early", .incomes = std::vector{app::testing::income("pay", {.ownerId = "b"})}}));
  open({.userContext = householdOf({{"a", "Ann", 1970, 1}, {"b", "Bo", 1972, 1}, {"c", "Cy", 1990, 1}})});
  const auto remove = [this](const char* id) {
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("settings-user-%1-remove").arg(id)), Qt::LeftButton);
  };

  remove("b");
  QDialog* refused = modalDialog(QStringLiteral("settings-cannot-remove-user"));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->windowTitle(), "Can't remove Bo");
  press(refused, QStringLiteral("OK"));
  runQueuedTurns();
  // The draft is counted and not the database, which would hold three users even after a wrong
  // removal, as no save has run yet.
  EXPECT_EQ(page->householdCard()->draft().members.size(), 3u);

  remove("c");
  press(modalDialog(QStringLiteral("settings-delete-user")), QStringLiteral("Delete"));
  // Gives the confirmed removal real time to reach the draft. The test's own clock does not move
  // meanwhile, so the autosave is not due yet.
  QTest::qWait(50);
  EXPECT_EQ(status(), "Unsaved changes");
  after(600ms);
  ASSERT_EQ(stored().userContext->users.size(), 2u);
  EXPECT_EQ(stored().userContext->users[1].id, "b");
}

TEST_F(SettingsPageTest, RemovingAMemberWhoOwnsAnAccountAsksFirstAndClearsTheOwnershipOnlyOnContinue) {
  app::CurrentFinancialStateService state(database.get());
  // The account belongs to "c" alone, so removing Cy would leave it with no owner at all.
  app::testing::waitForTask(state.save({.currentDate = engine::DateTime::utc(2026, 6, 1),
                                        .cashAccounts = {std::make_shared<const engine::SavingAccount>(
                                            "cash", "Checking", 100, std::vector<std::string>{"c"})}}));
  open({.userContext = householdOf({{"a", "Ann", 1970, 1}, {"c", "Cy", 1990, 1}})});

  // Saves the draft 600 ms after the last change and answers the question about the ownership.
  const auto saveAnswering = [this](const char* button) {
    after(600ms);
    QDialog* question = modalDialog(QStringLiteral("settings-update-account-owners"));
    // A failing ASSERT leaves just this lambda; the test goes on after the call. The button's text
    // tells which of the two calls failed.
    ASSERT_TRUE(question) << button;
    EXPECT_EQ(question->windowTitle(), "Update account owners?");
    const QString text = QStringLiteral(
        "Current Financials accounts are owned by Cy. Applying this change will clear that ownership. Continue?");
    const QList<QLabel*> labels = question->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) { return label->text() == text; }));
    press(question, QString::fromUtf8(button));
    QTest::qWait(50);
    runQueuedTurns();
  };
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("settings-user-c-remove")), Qt::LeftButton);
  press(modalDialog(QStringLiteral("settings-delete-user")), QStringLiteral("Delete"));
  QTest::qWait(50);
  saveAnswering("Cancel");
  // Nothing is written: the member and the ownership stay.
  EXPECT_EQ(stored().userContext->users.size(), 2u);
  EXPECT_EQ(state.load().cashAccounts[0]->ownerIds, std::vector<std::string>{"c"});

  // The draft still lacks Cy after the refusal. Another edit starts the delay again, and its save
  // asks the same question.
  QTest::keyClicks(nameField("a"), "n");
  saveAnswering("Continue");
  ASSERT_EQ(stored().userContext->users.size(), 1u);
  EXPECT_TRUE(state.load().cashAccounts[0]->ownerIds.empty());
}

TEST_F(SettingsPageTest, TheTargetIsSavedOnReleaseNotDuringTheDrag) {
  open();
  QSlider* slider = page->findChild<QSlider*>(QStringLiteral("settings-success-rate-target-slider"));
  ASSERT_TRUE(slider);
  // While the slider is held down a new value counts as part of a drag, and letting go emits the
  // release that saves. The clock is not advanced in this test, so the target does not wait for
  // the draft's 600 ms.
  slider->setSliderDown(true);
  slider->setValue(75);
  runQueuedTurns();
  EXPECT_DOUBLE_EQ(stored().successRateTarget, 0.9);
  slider->setSliderDown(false);
  runQueuedTurns();
  EXPECT_DOUBLE_EQ(stored().successRateTarget, 0.75);
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("settings-success-rate-target-value"))->text(), "75%");
  // Outside the draft: nothing is pending.
  EXPECT_EQ(status(), "");
}

// The tabs exist side by side, so one search from the page also reaches controls on tabs that are
// not showing. The added user brings in the controls of a member row. Comparing with an empty list
// makes a failure print the controls concerned.
TEST_F(SettingsPageTest, EveryTabIsBuiltOnceAndEveryControlHasANameAndKey) {
  open();
  for (const app::SettingsTab tab :
       {app::SettingsTab::preferences, app::SettingsTab::backupRestore, app::SettingsTab::about}) {
    run(container->notifier(app::navigatorProvider)->openSettings(tab));
    runQueuedTurns();
  }
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("settings-add-user")), Qt::LeftButton);
  EXPECT_EQ(testing::controlsWithoutNameOrKey(page.get()), QStringList());
}

}  // namespace
}  // namespace kestrova::ui
