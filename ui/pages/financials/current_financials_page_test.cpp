/*
 * Drives the Current Financials page through its real widgets and checks both what it shows and
 * what storage holds afterwards. A test usually stores a state, shows the page, acts through row
 * menus, buttons and modal dialogs, then waits for a message and reads storage back through a
 * separate service object. The waiting matters because saves run as asynchronous tasks, so neither
 * storage nor the page need be up to date when a click returns. Two derived fixtures swap a
 * provider for one that throws, to reach the failure paths. The clock is fixed, so every date in
 * the expected texts is constant.
 */
#include "ui/pages/financials/current_financials_page.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/data/current_financial_state_service.h"
#include "app/data/plans_repository.h"
#include "app/state/core/app_clock.h"
#include "app/state/core/state_test_support.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/history_overlay_providers.h"
#include "app/store/sql/transaction.h"
#include "engine/plan/roth_conversion_strategy.h"
#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/snack_bar.h"
#include "ui/dialogs/dialog_test_support.h"
#include "ui/editors/account_card.h"
#include "ui/editors/plan_item_editor_dialog.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;
using app::testing::waitForTask;
using engine::DateTime;
using testing::modalDialog;
using testing::press;

// The type is traditional IRA whatever the name, so the account named "Roth" further down is one
// too. What ties an account to a plan's strategy in these tests is its id.
engine::InvestmentAccountPtr ira(const std::string& id, const std::string& name) {
  return std::make_shared<const engine::InvestmentSummaryAccount>(
      engine::InvestmentSummaryAccountParams{.type = engine::InvestmentAccountType::traditionalIRA,
                                             .allocation = engine::EntityAllocation({{engine::EntityType::stock, 1.0}}),
                                             .id = id,
                                             .name = name,
                                             .totalBalance = 10000});
}

// Without a loan, a car adds its 8000 to the assets and nothing to the debts. The id is part of
// the name, so rows can be told apart: id "a" gives "Car a".
engine::AssetPtr car(const std::string& id) {
  return std::make_shared<const engine::Asset>(engine::AssetParams{.id = id,
                                                                   .name = "Car " + id,
                                                                   .assetType = engine::AssetType::vehicle,
                                                                   .purchaseDate = DateTime::utc(2020, 1, 1),
                                                                   .currentValue = 8000});
}

// A plans list that cannot be read.
class FailingPlans : public app::PlansNotifier {
 public:
  QCoro::Task<app::PlanList> build(app::reactive::Ref&) override {
    throw engine::StateError("plans unreadable");
    // Never reached, yet needed: a co_return is what makes this function a coroutine. The
    // exception is then kept in the task and rethrown to whoever awaits it; without this line it
    // would escape from the call itself.
    co_return app::PlanList{};
  }
};

// Today's finances that cannot be read until the test lets them.
class FailingState : public app::CurrentFinancialStateNotifier {
 public:
  // Static because the provider's factory creates the notifier, which leaves the test no instance
  // to switch. The value therefore outlives a test, and the fixture that uses it has to set it
  // back.
  static inline bool readable = false;
  QCoro::Task<app::CurrentFinancialStatePtr> build(app::reactive::Ref& ref) override {
    // Looked at on each build, so a rebuild after the switch is turned goes on to the base class
    // and loads the real state.
    if (!readable) throw engine::StateError("state unreadable");
    QCoro::Task<app::CurrentFinancialStatePtr> loading = app::CurrentFinancialStateNotifier::build(ref);
    co_return co_await std::move(loading);
  }
};

// Hosts the page for the tests. A derived fixture passes its own provider overrides to the
// constructor, which hands them on to StateTest together with the fixed clock.
class CurrentFinancialsPageTest : public app::testing::StateTest {
 protected:
  explicit CurrentFinancialsPageTest(std::vector<app::reactive::Override> overrides = {})
      : StateTest(withClock(std::move(overrides))) {}

  // Static because it runs while the base class argument is being built, before any member of the
  // fixture exists. The clock is appended to the caller's overrides, so a derived fixture need not
  // add one itself.
  static std::vector<app::reactive::Override> withClock(std::vector<app::reactive::Override> overrides) {
    overrides.push_back(
        app::clockProvider.overrideWithValue(app::NowFunction([] { return DateTime::local(2025, 3, 7, 10); })));
    return overrides;
  }

  void TearDown() override {
    // Destroyed here rather than with the other members, so that whatever its destruction queues
    // can still run in the next step, while the container and database of the base class exist.
    window.reset();
    runQueuedTurns();
  }

  // The page in a window with a message area, as the shell hosts it.
  void show() {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    // The window is the parent and deletes the page and the message host with it; both are held
    // below as plain pointers and must not be used once the window is reset.
    page = new CurrentFinancialsPage(*container, window.get());
    layout->addWidget(page);
    host = new SnackBarHost(window.get());
    window->resize(1100, 800);
    window->show();
    // Returns with the first load finished, so a test can look at cards and totals straight away.
    settle();
  }
  // Waits for the provider first and then runs the queued turns, in which the widgets take up the
  // new value. The other order could leave the page showing the state before.
  void settle() {
    settled(app::currentFinancialStateProvider);
    runQueuedTurns();
  }
  // Saves through the service and not through the provider. With the page already open, the
  // provider must be invalidated afterwards, as the first test does; the other tests store before
  // they show the page.
  void store(const engine::CurrentFinancialState& state) { waitForTask(service.save(state)); }

  // The key is the card's object name, and findChild gives null when nothing carries it.
  AccountCard* card(const char* key) const { return page->findChild<AccountCard*>(QString::fromUtf8(key)); }
  QString tile(const char* key) const { return page->findChild<MetricTile*>(QString::fromUtf8(key))->value()->text(); }
  // Chooses `action` ("Edit", "Delete") in the row's menu.
  void chooseInRow(const char* cardKey, int row, const QString& action) {
    // Rows count from 0 in the order the table shows. The card must hold at least one entity,
    // because an empty card has no table.
    QMenu* menu = card(cardKey)->table()->actionsMenu(row);
    for (QAction* entry : menu->actions()) {
      // trigger() runs the connected slots before it returns. A text that matches no entry
      // triggers nothing, and the test then fails later, on the dialog or message that did not
      // come.
      if (entry->text() == action) entry->trigger();
    }
    menu->close();
  }
  // A hidden host counts as no message, so text left over from an earlier one is not mistaken for
  // a new one.
  QString message() const { return host->isVisible() ? host->text() : QString(); }
  // Waits until the message shows.
  bool shows(const QString& text) {
    // Keeps the event loop running while it polls, which is what lets the pending save proceed. It
    // returns as soon as the whole text matches and gives false after five seconds.
    return QTest::qWaitFor([&] { return message() == text; }, 5000);
  }

  app::CurrentFinancialStateService service{database.get()};
  std::unique_ptr<QWidget> window;
  CurrentFinancialsPage* page = nullptr;
  SnackBarHost* host = nullptr;
};

TEST_F(CurrentFinancialsPageTest, AnEmptyStateShowsTheSharedSnapshotCalloutZeroTotalsAndEmptyCards) {
  show();
  EXPECT_TRUE(page->findChild<QWidget*>("current-financials-shared-snapshot")->isVisible());
  EXPECT_EQ(page->findChild<QLabel*>("current-financials-saving-to")->text(), "Saving to today: 2025-03-07");
  for (const char* key :
       {"current-financials-total-assets", "current-financials-total-debts", "current-financials-net-worth"}) {
    EXPECT_EQ(tile(key), "$0") << key;
  }
  for (const char* key : {"current-financials-cash", "current-financials-investments", "current-financials-assets",
                          "current-financials-debts"}) {
    // An empty card has no table at all, which is a different thing from a table without rows.
    EXPECT_EQ(card(key)->table(), nullptr) << key;
  }
  EXPECT_EQ(testing::controlsWithoutNameOrKey(page), QStringList());

  // The first entity of any kind hides the callout; the page is the same page, updated.
  const QPointer<QWidget> banner = page->findChild<QWidget*>("current-financials-banner");
  store({.currentDate = DateTime::utc(2025, 3, 7), .assets = {car("a")}});
  // The save went past the provider, so it has to be told to load again before settle() can bring
  // the car's 8000 to the page as "$8K".
  container->invalidate(app::currentFinancialStateProvider);
  settle();
  EXPECT_FALSE(page->findChild<QWidget*>("current-financials-shared-snapshot")->isVisible());
  EXPECT_EQ(tile("current-financials-total-assets"), "$8K");
  // The QPointer turns null if the first banner is destroyed. A page that rebuilt its widgets
  // would fail here even if the new banner happened to get the old address.
  EXPECT_EQ(page->findChild<QWidget*>("current-financials-banner"), banner.data());
}

TEST_F(CurrentFinancialsPageTest, TwoQuickChangesBothSurvive) {
  store({.currentDate = DateTime::utc(2025, 3, 1), .assets = {car("a"), car("b"), car("c")}});
  show();
  // Each unit commits, then copies to disk for a while before the state is published again.
  database->setUserDataWriteHook(
      [this](app::UserDataWriteContext& unit, std::function<void()> action) -> QCoro::Task<> {
        // The hook takes over how a write unit runs, so it must itself run the action inside a
        // transaction, commit, and mark the unit as committed. The wait that follows keeps the
        // unit open after its data is already stored.
        app::sql::Transaction transaction(database->connection());
        action();
        transaction.commit();
        unit.markUserDataCommitted();
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
      });
  // The second before the first is published: each is applied to what storage holds in its turn.
  chooseInRow("current-financials-assets", 0, QStringLiteral("Delete"));
  // The table still shows a, b and c, so row 1 is "b". If this deletion were worked out from the
  // state on the page, it would store a and c and bring "a" back; applied to what storage holds by
  // then, it leaves only "c".
  chooseInRow("current-financials-assets", 1, QStringLiteral("Delete"));
  EXPECT_TRUE(shows(QStringLiteral("Asset deleted.")));
  // The message may belong to the first deletion, so storage is polled until the second has landed
  // too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return service.load().assets.size() == 1; }, 5000));
  ASSERT_EQ(service.load().assets.size(), 1u);
  EXPECT_EQ(service.load().assets[0]->id, "c");
  // And the page shows what storage holds once the last unit has ended.
  EXPECT_TRUE(QTest::qWaitFor([&] { return card("current-financials-assets")->table()->model()->rowCount() == 1; }));
}

TEST_F(CurrentFinancialsPageTest, DeletingAnAccountShowsWhatThePlansLoseAndRepairsThem) {
  store({.currentDate = DateTime::utc(2025, 3, 1), .investmentAccounts = {ira("ira", "Sam IRA"), ira("roth", "Roth")}});
  engine::FinancialPlan plan = app::testing::emptyPlan("p");
  // "ira" is the strategy's only source account. Deleting it leaves nothing to convert from, so
  // the expected loss is the whole strategy and not just one reference.
  plan.rothConversionStrategies = {std::make_shared<const engine::FillBracketRothConversion>(
      engine::RothConversionParams{.strategyId = "bridge",
                                   .name = "Bridge conversion",
                                   .sourceAccountIds = {"ira"},
                                   .destinationAccountId = "roth",
                                   .startYear = 2030},
      0.22, 40000.0)};
  storePlan(plan);
  show();

  // Cancel first: nothing changes.
  chooseInRow("current-financials-investments", 0, QStringLiteral("Delete"));
  QDialog* question = modalDialog(QStringLiteral("account-delete-dialog"));
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->findChild<QLabel*>("dialog-title")->text(), "Delete Investment Account?");
  // The text after the dash is the line accountDeletionImpactLines builds for one deleted
  // strategy. The strategy appears by its name, not by its id "bridge".
  EXPECT_EQ(question->findChild<QLabel*>("dialog-text")->text(),
            "Delete \"Sam IRA\" from Current Financials?\n\nThis will also:\n"
            "- Delete Roth conversions: Bridge conversion.");
  press(question, QStringLiteral("Cancel"));
  runQueuedTurns();
  EXPECT_EQ(service.load().investmentAccounts.size(), 2u);

  chooseInRow("current-financials-investments", 0, QStringLiteral("Delete"));
  press(modalDialog(QStringLiteral("account-delete-dialog")), QStringLiteral("Delete"));
  EXPECT_TRUE(shows(QStringLiteral("Investment Account deleted.")));
  ASSERT_EQ(service.load().investmentAccounts.size(), 1u);
  EXPECT_EQ(service.load().investmentAccounts[0]->id, "roth");
  // Read from storage with a new repository, so this checks the repair that was written and not a
  // list a provider may hold. The plan itself stays; only its strategy is gone.
  const auto stored = app::PlansRepository(database.get()).loadAll();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].rothConversionStrategies.empty());
}

TEST_F(CurrentFinancialsPageTest, AnAccountNoPlanUsesSaysNoPlanNeedsUpdates) {
  store({.currentDate = DateTime::utc(2025, 3, 1),
         .cashAccounts = {std::make_shared<const engine::SavingAccount>("c", "Checking", 100)}});
  // With a plan stored, the sentence expected below means that no plan refers to the account, not
  // that there are no plans.
  storePlan(app::testing::emptyPlan("p"));
  show();
  chooseInRow("current-financials-cash", 0, QStringLiteral("Delete"));
  QDialog* question = modalDialog(QStringLiteral("account-delete-dialog"));
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->findChild<QLabel*>("dialog-title")->text(), "Delete Cash Account?");
  EXPECT_TRUE(question->findChild<QLabel*>("dialog-text")->text().endsWith("No related plan objects need updates."));
  press(question, QStringLiteral("Delete"));
  EXPECT_TRUE(shows(QStringLiteral("Cash Account deleted.")));
  EXPECT_TRUE(service.load().cashAccounts.empty());
  EXPECT_EQ(app::PlansRepository(database.get()).loadAll().size(), 1u);
}

// Replaces only the plans list; today's finances load as usual, so the card still has a row to
// delete.
class PlansUnreadablePageTest : public CurrentFinancialsPageTest {
 protected:
  PlansUnreadablePageTest()
      : CurrentFinancialsPageTest({app::plansProvider.overrideWith([] { return std::make_shared<FailingPlans>(); })}) {}
};

TEST_F(PlansUnreadablePageTest, DeletingAnAccountWhileThePlansListFailedDeletesNothingAndSaysSo) {
  store({.currentDate = DateTime::utc(2025, 3, 1),
         .cashAccounts = {std::make_shared<const engine::SavingAccount>("c", "Checking", 100)}});
  show();
  chooseInRow("current-financials-cash", 0, QStringLiteral("Delete"));
  EXPECT_TRUE(shows(QStringLiteral("Unable to delete the account. Please try again.")));
  // What the plans would lose cannot be told without the list, so the failure is reported before
  // any question opens, and the account stays.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(service.load().cashAccounts.size(), 1u);
}

class StateUnreadablePageTest : public CurrentFinancialsPageTest {
 protected:
  StateUnreadablePageTest()
      : CurrentFinancialsPageTest(
            {app::currentFinancialStateProvider.overrideWith([] { return std::make_shared<FailingState>(); })}) {
    // A test that ran earlier in the same process may have left the switch on.
    FailingState::readable = false;
  }
};

TEST_F(StateUnreadablePageTest, AFailedLoadSaysSoAndRetryLoadsAgain) {
  // Built by hand without a SnackBarHost, since the failure is shown inside the page itself. host
  // stays null here, so message() and shows() cannot be used in this test.
  window = std::make_unique<QWidget>();
  page = new CurrentFinancialsPage(*container, window.get());
  window->show();
  run(container->readFuture(app::currentFinancialStateProvider));
  runQueuedTurns();
  auto* message = page->findChild<QLabel*>("app-error-message");
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->isVisible());
  EXPECT_EQ(message->text(), "Unable to load current financials. Please try again.");

  // Must be turned before the click, because the retry builds the state again and reads the switch
  // then.
  FailingState::readable = true;
  page->findChild<QPushButton*>("app-error-retry")->click();
  settle();
  EXPECT_TRUE(page->findChild<QWidget*>("current-financials-banner")->isVisible());
}

TEST_F(CurrentFinancialsPageTest, AFailedSaveAfterTheDialogClosedIsTold) {
  store({.currentDate = DateTime::utc(2025, 3, 1), .assets = {car("a"), car("b")}});
  show();
  // Comes after store(), whose own save still has to succeed. From here on the deletion is
  // accepted by the page but fails when it is written.
  refuseWritesTo("financial_snapshot_items");
  chooseInRow("current-financials-assets", 0, QStringLiteral("Delete"));
  EXPECT_TRUE(shows(QStringLiteral("Unable to delete the asset. Please try again.")));
  EXPECT_EQ(service.load().assets.size(), 2u);
}

TEST_F(CurrentFinancialsPageTest, ASnapshotForAnotherDayIsRecordedWithoutChangingToday) {
  store({.currentDate = DateTime::utc(2025, 3, 7),
         .cashAccounts = {std::make_shared<const engine::SavingAccount>("c", "Checking", 2500)}});
  show();
  // Kept to compare with the value after the save. The value is a pointer, so the two are equal
  // only while the very same state object is published, which is stricter than equal contents.
  const auto shownBefore = settled(app::currentFinancialStateProvider);
  page->findChild<QPushButton*>("current-financials-save-another-day")->click();
  QDialog* picker = modalDialog(QStringLiteral("date-picker-dialog"));
  ASSERT_NE(picker, nullptr);
  auto* calendar = picker->findChild<QCalendarWidget*>();
  // The picker opens on the day of the fixed clock.
  EXPECT_EQ(calendar->selectedDate(), QDate(2025, 3, 7));
  EXPECT_EQ(calendar->minimumDate(), QDate(1950, 1, 1));
  EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
  calendar->setSelectedDate(QDate(2024, 12, 31));
  press(picker, QStringLiteral("OK"));

  QDialog* question = modalDialog(QStringLiteral("historical-snapshot-dialog"));
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->findChild<QLabel*>("dialog-text")->text(), "This will create a snapshot for 2024-12-31.");
  press(question, QStringLiteral("Save snapshot"));
  EXPECT_TRUE(shows(QStringLiteral("Snapshot saved for 2024-12-31.")));
  // Checked first because the next line dereferences the optional.
  ASSERT_TRUE(service.loadAsOfDay("2024-12-31").has_value());
  EXPECT_EQ(service.loadAsOfDay("2024-12-31")->cashAccounts.at(0)->balance, 2500);
  EXPECT_EQ(settled(app::currentFinancialStateProvider), shownBefore);
  const auto history = settled(app::financialHistoryProvider);
  // front() on an empty list is undefined, so the test stops here if nothing was recorded.
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.front().day, "2024-12-31");

  // The same day again: the question says the snapshot is updated.
  page->findChild<QPushButton*>("current-financials-save-another-day")->click();
  picker = modalDialog(QStringLiteral("date-picker-dialog"));
  picker->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2024, 12, 31));
  press(picker, QStringLiteral("OK"));
  question = modalDialog(QStringLiteral("historical-snapshot-dialog"));
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->findChild<QLabel*>("dialog-text")->text(),
            "This will update the existing snapshot for 2024-12-31.");
  // Only the wording matters this time; cancelling closes the dialog, so no modal window is left
  // open when the fixture is torn down.
  press(question, QStringLiteral("Cancel"));
}

TEST_F(CurrentFinancialsPageTest, AddingACashAccountThroughItsFormSavesItAndSaysSo) {
  show();
  card("current-financials-cash")->addButton()->click();
  QDialog* editor = modalDialog(QString::fromUtf8(planItemEditorDialogKey));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor->findChild<QLineEdit*>("cash-account-name"), "Checking");
  QTest::keyClicks(editor->findChild<QLineEdit*>("cash-account-balance"), "12345");
  editor->findChild<QPushButton*>("cash-account-form-save")->click();
  EXPECT_TRUE(shows(QStringLiteral("Cash account saved.")));
  ASSERT_EQ(service.load().cashAccounts.size(), 1u);
  EXPECT_EQ(service.load().cashAccounts[0]->name, "Checking");
  EXPECT_EQ(service.load().cashAccounts[0]->balance, 12345);
  // Storage is already right at this point, but the tile follows the provider, so the page is
  // given time to catch up. 12,345 then reads "$12K" in compact money.
  settle();
  EXPECT_EQ(tile("current-financials-total-assets"), "$12K");
}

TEST_F(CurrentFinancialsPageTest, ARealAssetIsAddedAndEditedThroughItsForm) {
  show();
  card("current-financials-assets")->addButton()->click();
  QDialog* editor = modalDialog(QString::fromUtf8(planItemEditorDialogKey));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Add Asset"));
  QTest::keyClicks(editor->findChild<QLineEdit*>("asset-name-field"), "Cabin");
  QTest::keyClicks(editor->findChild<QLineEdit*>("asset-value-field"), "250000");
  editor->findChild<QPushButton*>("asset-form-save")->click();
  EXPECT_TRUE(shows(QStringLiteral("Asset saved.")));
  ASSERT_EQ(service.load().assets.size(), 1u);
  EXPECT_EQ(service.load().assets[0]->name, "Cabin");
  EXPECT_EQ(service.load().assets[0]->currentValue, 250000);
  // The assets card was empty until now and had no table, so the page has to take up the new asset
  // before its row menu can be used.
  settle();

  // Picks the entry by position: the first one opens the editor, as the dialog title checked below
  // confirms.
  card("current-financials-assets")->table()->actionsMenu(0)->actions()[0]->trigger();
  editor = modalDialog(QString::fromUtf8(planItemEditorDialogKey));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Asset: Cabin"));
  auto* value = editor->findChild<QLineEdit*>("asset-value-field");
  // The field already holds the stored value. Selecting it makes the typed digits replace that
  // value instead of being added to it.
  value->selectAll();
  QTest::keyClicks(value, "260000");
  editor->findChild<QPushButton*>("asset-form-save")->click();
  EXPECT_TRUE(shows(QStringLiteral("Asset saved.")));
  // Still one asset: the edit replaced the stored one and did not add a second.
  ASSERT_EQ(service.load().assets.size(), 1u);
  EXPECT_EQ(service.load().assets[0]->currentValue, 260000);
}

}  // namespace
}  // namespace kestrova::ui
