#include "ui/pages/simulation/simulation_page.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/state/core/engine_data_folders.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "engine/runner/runner_test_support.h"
#include "engine/state/saving_account.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/pages/cards/tax_profile_required_card.h"
#include "ui/results/net_worth_percentiles_panel.h"
#include "ui/results/scenario_projection_card.h"
#include "ui/results/success_rate_circle.h"
#include "ui/results/verdict_block.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;

app::DataFolderResolver noFolder() {
  return []() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; };
}

std::shared_ptr<const engine::UserAccountContext> householdIn(std::optional<std::string> stateCode) {
  return std::make_shared<const engine::UserAccountContext>(
      engine::UserAccountContext{.users = {{.id = "u1", .name = "Sam", .birthYear = 1970, .birthMonth = 3}},
                                 .primaryUserId = "u1",
                                 .stateCode = std::move(stateCode)});
}

// A short plan with constant assumptions, run from a household with cash only; no rule packs and
// no historical dataset; eight runs from a fixed seed.
class SimulationPageTest : public app::testing::StateTest {
 protected:
  SimulationPageTest()
      : StateTest({app::engineDataFoldersProvider.overrideWithValue(app::EngineDataFolders{noFolder(), noFolder()})}) {}

  void SetUp() override {
    storePlan(engine::testing::planOf(2030, 2032));
    screens.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    run(container->notifier(app::plansProvider)->reloadFromStorage());
    const engine::CurrentFinancialState state{
        .currentDate = engine::DateTime::utc(2030),
        .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Checking", 50000.0)}};
    ASSERT_FALSE(
        run(container->notifier(app::currentFinancialStateProvider)->saveCurrentFinancialState(state)).hasError());
    screens.push_back(container->listen(app::planReviewProvider("p1"), [](auto&&, auto&&) {}));
    app::SimulationSettings settings = settled(app::planReviewProvider("p1")).draftSimulationSettings;
    settings.runCount = 8;
    container->notifier(app::planReviewProvider("p1"))->updateDraftSimulationSettings(settings);
    setHousehold(std::nullopt);
    page = std::make_unique<SimulationPage>(*container, "p1",
                                            [] { return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5); });
    page->resize(1100, 900);
    page->show();
    runQueuedTurns();
  }

  void setHousehold(std::optional<std::string> stateCode) {
    run(app::saveHouseholdSettings(*container, {.userContext = householdIn(std::move(stateCode))}, {}));
    runQueuedTurns();
  }
  bool showsTaxCard() {
    auto* card = page->findChild<TaxProfileRequiredCard*>();
    return card && card->isVisibleTo(page.get());
  }

  std::vector<app::reactive::Subscription> screens;
  std::unique_ptr<SimulationPage> page;
};

TEST_F(SimulationPageTest, TheTaxProfileCardStandsInUntilTheHouseholdHasAState) {
  EXPECT_TRUE(showsTaxCard());
  EXPECT_EQ(page->circle(), nullptr);
  setHousehold("TX");
  EXPECT_FALSE(showsTaxCard());
  ASSERT_NE(page->circle(), nullptr);
  EXPECT_EQ(page->verdict()->headline()->text(), "Run a simulation to see how often this plan survives.");
  EXPECT_FALSE(page->scenario()->isVisibleTo(page.get()));
}

TEST_F(SimulationPageTest, TheCircleRunsTheSimulationAndTheResultsFollow) {
  setHousehold("TX");
  QTest::mouseClick(page->circle(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto simulation = container->read(app::planSimulationProvider("p1"));
        return simulation.hasError() || (!simulation.isLoading() && simulation.hasValue() && simulation.value());
      },
      60'000));
  ASSERT_FALSE(container->read(app::planSimulationProvider("p1")).hasError());
  runQueuedTurns();
  EXPECT_NE(page->verdict()->headline()->text(), "Run a simulation to see how often this plan survives.");
  EXPECT_TRUE(page->distribution()->isVisibleTo(page.get()));
  EXPECT_FALSE(page->distribution()->rows().empty());
  EXPECT_TRUE(page->scenario()->isVisibleTo(page.get()));
  EXPECT_TRUE(page->scenario()->selectedRun().has_value());
  EXPECT_EQ(testing::controlsWithoutNameOrKey(page.get()).join(", ").toStdString(), "");
}

}  // namespace
}  // namespace kestrova::ui
