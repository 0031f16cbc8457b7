/*
 * Drives the settings drawer with real key presses and mouse clicks, then checks the plan's draft
 * settings and the text the form shows. The fixture stores a plan and two investment accounts
 * first, then builds the form on the same container, so form and test read one shared review
 * state. Each change is followed by a run of the queued turns, because the form catches up with
 * state on a later turn, not inside the call that changed it.
 */
#include "ui/results/simulation_config_form.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/state/investment_summary_account.h"
#include "ui/controls/affixed_line_edit.h"
#include "ui/controls/percentage_composition_field.h"
#include "ui/controls/segmented_switch.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;

// The three shares are fractions of this one account, listed in the same order as the entity
// types. The id doubles as the name.
std::shared_ptr<const engine::InvestmentSummaryAccount> summaryAccount(const std::string& id, double balance,
                                                                       double stock, double bond, double cash) {
  return std::make_shared<const engine::InvestmentSummaryAccount>(engine::InvestmentSummaryAccountParams{
      .allocation = engine::EntityAllocation::fromLists(
          {engine::EntityType::stock, engine::EntityType::bond, engine::EntityType::cash}, {stock, bond, cash}),
      .id = id,
      .name = id,
      .totalBalance = balance});
}

class SimulationConfigFormTest : public app::testing::StateTest {
 protected:
  // The plan and the financial state have to be stored before the form is built, because the form
  // reads both. The window owns the form as its parent, so the raw pointer is not deleted here.
  void SetUp() override {
    storePlan(engine::testing::planOf(2030, 2040));
    engine::CurrentFinancialState state{.currentDate = engine::DateTime::utc(2030)};
    // The balances differ on purpose: weighted by balance, stock is (80,000 + 120,000) / 400,000 =
    // 0.5, while a plain average of the two accounts would give 0.6.
    state.investmentAccounts = {summaryAccount("a", 100'000, 0.8, 0.2, 0), summaryAccount("b", 300'000, 0.4, 0.4, 0.2)};
    ASSERT_FALSE(
        run(container->notifier(app::currentFinancialStateProvider)->saveCurrentFinancialState(state)).hasError());
    screens.push_back(container->listen(app::planReviewProvider("p1"), [](auto&&, auto&&) {}));
    settled(app::planReviewProvider("p1"));
    form = new SimulationConfigForm(*container, "p1", SimulationConfigFormLayout::settingsDrawer, &window);
    window.resize(900, 1600);
    form->resize(900, 1600);
    window.show();
    runQueuedTurns();
  }

  // Reads the state anew on each call, so a copy taken before an edit does not follow it.
  app::SimulationSettings draft() { return settled(app::planReviewProvider("p1")).draftSimulationSettings; }
  // The key must belong to a field that the drawer layout builds, since the lookup result is used
  // without a check.
  QLineEdit* input(const char* key) { return form->field(QString::fromUtf8(key))->widget()->lineEdit(); }
  QString help(const char* key) { return form->field(QString::fromUtf8(key))->widget()->helpText(); }
  // Types the text over the field's and presses Enter.
  void enter(const char* key, const QString& text) {
    // Selecting everything first makes the typed keys replace the old text. An empty string types
    // no key, so it would leave the old text in place.
    QLineEdit* edit = input(key);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    runQueuedTurns();
  }

  // Holds the review state's listener for the whole test. Members are destroyed in reverse order,
  // so the window and its form go before this subscription.
  std::vector<app::reactive::Subscription> screens;
  QWidget window;
  SimulationConfigForm* form = nullptr;
};

// Filling the fields from code must not count as an edit, or merely opening the drawer would make
// the plan dirty.
TEST_F(SimulationConfigFormTest, ShowingTheSettingsChangesNothing) {
  EXPECT_FALSE(settled(app::planReviewProvider("p1")).isDirty());
  // New settings from elsewhere are shown without being written back.
  app::SimulationSettings other = draft();
  // Changes the mode, the allocation mode and the mix together, so several controls are rewritten
  // in one sync. A control that wrote back a different value would show up in the JSON comparison.
  other.mode = app::SimulationMode::resampled;
  other.investmentAllocationMode = app::SimulationInvestmentAllocationMode::overrideAllInvestmentAccounts;
  other.investmentAllocationOverride =
      app::SimulationInvestmentAllocationSettings{.stock = 0.7, .bond = 0.2, .cash = 0.1};
  container->notifier(app::planReviewProvider("p1"))->updateDraftSimulationSettings(other);
  runQueuedTurns();
  EXPECT_EQ(draft().toJson().dump(), other.toJson().dump());
}

TEST_F(SimulationConfigFormTest, TheOverrideIsSeededFromTheAccounts) {
  auto* mode = form->findChild<SegmentedSwitch*>(QStringLiteral("simulation-investment-allocation-mode"));
  ASSERT_NE(mode, nullptr);
  // The second segment selects the override for all investment accounts.
  QTest::mouseClick(mode->segment(1), Qt::LeftButton);
  runQueuedTurns();
  const app::SimulationSettings settings = draft();
  EXPECT_EQ(settings.investmentAllocationMode, app::SimulationInvestmentAllocationMode::overrideAllInvestmentAccounts);
  ASSERT_TRUE(settings.investmentAllocationOverride);
  // Bond is (20,000 + 120,000) / 400,000 = 0.35 and cash is 60,000 / 400,000 = 0.15. The tolerance
  // only allows for floating-point rounding.
  EXPECT_NEAR(settings.investmentAllocationOverride->stock, 0.50, 1e-12);
  EXPECT_NEAR(settings.investmentAllocationOverride->bond, 0.35, 1e-12);
  EXPECT_NEAR(settings.investmentAllocationOverride->cash, 0.15, 1e-12);
}

// The override's total names what it is the total of; the historical mixes keep the weights' text.
TEST_F(SimulationConfigFormTest, EachCompositionsTotalSaysWhatMustTotal100) {
  auto* mode = form->findChild<SegmentedSwitch*>(QStringLiteral("simulation-investment-allocation-mode"));
  ASSERT_NE(mode, nullptr);
  QTest::mouseClick(mode->segment(1), Qt::LeftButton);
  runQueuedTurns();
  PercentageCompositionField* allocation = form->composition(QStringLiteral("simulation-allocation-override"));
  ASSERT_NE(allocation, nullptr);
  EXPECT_EQ(allocation->totalLabel()->toolTip(), "Allocation must total 100% before these settings are saved.");
  for (const char* mix : {"stock-", "bond-"}) {
    PercentageCompositionField* historical = form->composition(QString::fromUtf8(mix));
    ASSERT_NE(historical, nullptr) << mix;
    EXPECT_EQ(historical->totalLabel()->toolTip(), "Weights must total 100% before these settings are saved.");
  }
}

TEST_F(SimulationConfigFormTest, ARunCountOrSeedTheEngineWouldRefuseIsToldAndNotTaken) {
  const std::string before = draft().toJson().dump();
  enter("simulation-run-count", QStringLiteral("1000000000"));
  EXPECT_EQ(help("simulation-run-count"), "Run count must be at most 100,000.");
  // This is the largest 64-bit signed value, so it still parses and is refused by the fit check,
  // not as unreadable text. The check uses the draft's run count, not the refused one still in the
  // field.
  enter("simulation-random-seed", QStringLiteral("9223372036854775807"));
  EXPECT_EQ(help("simulation-random-seed"), "This seed is too large for the run count.");
  EXPECT_EQ(draft().toJson().dump(), before);

  // An accepted count also brings back the ordinary help line in place of the refusal.
  enter("simulation-run-count", QStringLiteral("80"));
  EXPECT_EQ(draft().runCount, 80);
  EXPECT_EQ(help("simulation-run-count"), "More runs improve stability");
}

TEST_F(SimulationConfigFormTest, ARejectedEntryStaysTypedUntilNewSettingsComeFromElsewhere) {
  // Zero parses but is not a positive count, so the edit yields neither settings nor a message.
  enter("simulation-run-count", QStringLiteral("0"));
  EXPECT_EQ(draft().runCount, 250);
  EXPECT_EQ(input("simulation-run-count")->text(), "0");
  // The form's own accepted edit leaves the other fields as typed.
  enter("simulation-inflation-mean", QStringLiteral("-2"));
  EXPECT_EQ(draft().assumptions.inflation.mean, -0.02);
  EXPECT_EQ(input("simulation-run-count")->text(), "0");
  // The mean may be negative, a standard deviation may not, so the same text is taken above and
  // refused here.
  enter("simulation-inflation-std-dev", QStringLiteral("-2"));
  EXPECT_EQ(draft().assumptions.inflation.stdDev, 0.04);

  // New settings from elsewhere rewrite every field.
  app::SimulationSettings other = draft();
  // Only the run count differs from the draft, yet the refused "-2" must also give way to the
  // stored 0.04, shown as 4.
  other.runCount = 300;
  container->notifier(app::planReviewProvider("p1"))->updateDraftSimulationSettings(other);
  runQueuedTurns();
  EXPECT_EQ(input("simulation-run-count")->text(), "300");
  EXPECT_EQ(input("simulation-inflation-std-dev")->text(), "4");
}

TEST_F(SimulationConfigFormTest, TheBondVolatilityTooltipNamesTheRealDefault) {
  EXPECT_TRUE(form->field(QStringLiteral("simulation-bond-yield-std-dev"))->widget()->toolTip().contains("9.5%"));
  EXPECT_EQ(input("simulation-bond-yield-std-dev")->text(), "9.5");
}

}  // namespace
}  // namespace kestrova::ui
