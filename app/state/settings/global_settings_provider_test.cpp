/*
 * Checks that a settings change reaches both the screens and the store, that a refused write is
 * taken back, and that the derived values fall back while no settings are loaded. The first
 * fixture records what the container publishes, and its tests compare that with what a separate
 * service reads from the database. The second fixture swaps in a notifier whose load waits at a
 * gate, so that a test can hold the settings in loading or make the load fail.
 */
#include "app/state/settings/global_settings_provider.h"

#include <cmath>
#include <functional>

#include "app/data/global_settings_service.h"
#include "app/state/core/state_test_support.h"

namespace kestrova::app {
namespace {

using testing::runQueuedTurns;
using testing::StateTest;
using testing::waitForOutcome;

class GlobalSettingsProviderTest : public StateTest {
 protected:
  // A new service reads the database itself, so the result does not depend on what the container
  // currently publishes.
  GlobalSettings stored() { return GlobalSettingsService(database.get()).loadSettings(); }
  void store(const GlobalSettings& settings) { storeSettings(settings); }

  // Every value the container publishes from now on.
  std::vector<GlobalSettings> published;
  // Declared after `published` because its callback writes there: members are destroyed in reverse
  // order, so the subscription ends before the list does.
  reactive::Subscription recording =
      container->listen(globalSettingsProvider, [this](const auto&, const reactive::AsyncValue<GlobalSettings>& next) {
        if (!next.isLoading() && !next.hasError()) published.push_back(next.value());
      });
};

TEST_F(GlobalSettingsProviderTest, SingleFieldUpdatesPublishAndStoreOnlyARealChange) {
  using Update = std::function<QCoro::Task<>(GlobalSettingsNotifier&)>;
  struct Case {
    const char* name;
    GlobalSettings before;
    Update update;
    std::optional<GlobalSettings> after;  // none: nothing published or written
  };
  const GlobalSettings defaults;
  const GlobalSettings withDefaultPlan = defaults.copyWith({.defaultPlanId = "p1"});
  // The targets show that normalizing comes before comparing: 1.2 is stored as 1.0 and 0.5 as 0.7,
  // while 0.1 against a current 0.7 changes nothing. NaN equals no number, itself included, so
  // comparing it raw would have counted as a change; normalized, it is the default already in
  // place.
  const std::vector<Case> cases{
      {"same money mode", defaults, [](auto& n) { return n.updateMoneyDisplayMode(MoneyDisplayMode::futureMoney); },
       std::nullopt},
      {"new money mode", defaults, [](auto& n) { return n.updateMoneyDisplayMode(MoneyDisplayMode::todayMoney); },
       defaults.copyWith({.moneyDisplayMode = MoneyDisplayMode::todayMoney})},
      {"target above the range", defaults, [](auto& n) { return n.updateSuccessRateTarget(1.2); },
       defaults.copyWith({.successRateTarget = 1.0})},
      {"target below the range", defaults, [](auto& n) { return n.updateSuccessRateTarget(0.5); },
       defaults.copyWith({.successRateTarget = 0.7})},
      {"target clamped to the current one", defaults.copyWith({.successRateTarget = 0.7}),
       [](auto& n) { return n.updateSuccessRateTarget(0.1); }, std::nullopt},
      {"NaN target is the default", defaults, [](auto& n) { return n.updateSuccessRateTarget(std::nan("")); },
       std::nullopt},
      {"default plan cleared", withDefaultPlan, [](auto& n) { return n.updateDefaultPlanId(std::nullopt); }, defaults},
      {"no default plan to clear", defaults, [](auto& n) { return n.updateDefaultPlanId(std::nullopt); }, std::nullopt},
      {"same default plan", withDefaultPlan, [](auto& n) { return n.updateDefaultPlanId("p1"); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store(c.before);
    // The starting settings were stored past the notifier, so it has to load again to see them.
    container->invalidate(globalSettingsProvider);
    ASSERT_EQ(settled(globalSettingsProvider), c.before);
    // Drops whatever the reload published, leaving only what the update itself publishes.
    published.clear();
    if (!c.after) refuseWritesTo("financial_settings");  // a write would fail the update

    ASSERT_FALSE(run(c.update(*container->notifier(globalSettingsProvider))).hasError());
    if (c.after) {
      EXPECT_EQ(published, std::vector<GlobalSettings>{*c.after});
      EXPECT_EQ(stored(), *c.after);
    } else {
      EXPECT_TRUE(published.empty());
      // Lifted again so that the next case can store its starting settings.
      allowWritesTo("financial_settings");
    }
  }
}

TEST_F(GlobalSettingsProviderTest, AFailedStorePublishesTheStoredSettingsAgainAndReachesTheCaller) {
  ASSERT_EQ(settled(globalSettingsProvider).moneyDisplayMode, MoneyDisplayMode::futureMoney);
  refuseWritesTo("financial_settings");

  const auto outcome =
      run(container->notifier(globalSettingsProvider)->updateMoneyDisplayMode(MoneyDisplayMode::todayMoney));
  ASSERT_TRUE(outcome.hasError());
  ASSERT_EQ(published.size(), 2u);  // the change, then the stored value
  EXPECT_EQ(published[0].moneyDisplayMode, MoneyDisplayMode::todayMoney);
  EXPECT_EQ(published[1].moneyDisplayMode, MoneyDisplayMode::futureMoney);
  // The derived provider has to follow the way back too, not just the settings themselves.
  EXPECT_EQ(container->read(moneyDisplayModeProvider), MoneyDisplayMode::futureMoney);
}

TEST_F(GlobalSettingsProviderTest, AdoptPublishesWithoutWriting) {
  settled(globalSettingsProvider);
  refuseWritesTo("financial_settings");
  const GlobalSettings adopted = GlobalSettings{}.copyWith({.successRateTarget = 0.8});
  EXPECT_EQ(container->notifier(globalSettingsProvider)->adopt(adopted), adopted);
  EXPECT_EQ(settled(globalSettingsProvider), adopted);
  // The container now shows 0.8 while the database still holds the defaults: `adopt` relies on the
  // caller having stored the settings, which this test deliberately has not done.
  EXPECT_EQ(stored(), GlobalSettings{});
}

// Settings whose load waits until the test opens the gate, with the stored settings or a failure.
class GatedGlobalSettings : public GlobalSettingsNotifier {
 public:
  explicit GatedGlobalSettings(reactive::testing::Gate<bool>& gate) : gate_(gate) {}
  QCoro::Task<GlobalSettings> build(reactive::Ref& ref) override {
    const bool succeeds = co_await gate_.wait();
    if (!succeeds) throw engine::StateError("settings unreadable");
    // Past the gate the real load runs, so an opened gate yields what the database holds.
    co_return co_await GlobalSettingsNotifier::build(ref);
  }

 private:
  reactive::testing::Gate<bool>& gate_;
};

class GatedGlobalSettingsTest : public StateTest {
 protected:
  // The factory captures only the fixture's address. `gate` is constructed after the base class,
  // so the factory may use it only once a notifier is created after construction.
  GatedGlobalSettingsTest()
      : StateTest(
            {globalSettingsProvider.overrideWith([this] { return std::make_shared<GatedGlobalSettings>(gate); })}) {}

  reactive::testing::Gate<bool> gate;

  void expectFallbacks() {
    EXPECT_EQ(container->read(moneyDisplayModeProvider), MoneyDisplayMode::futureMoney);
    EXPECT_EQ(container->read(currentUserContextProvider), nullptr);
    const AppearanceSettings appearance = container->read(appearanceProvider);
    EXPECT_EQ(appearance.colorPresetId, "teal");
    EXPECT_EQ(appearance.themeMode, AppThemeMode::light);
    EXPECT_EQ(appearance.fontScale, AppFontScale::regular);
  }
};

TEST_F(GatedGlobalSettingsTest, DerivedValuesFallBackWhileLoadingAndAfterAFailedLoad) {
  // Both stored values differ from their fallbacks, today's money from future money and dark from
  // light, so a fallback cannot pass for a loaded value.
  storeSettings(GlobalSettings{}.copyWith({.moneyDisplayMode = MoneyDisplayMode::todayMoney,
                                           .appearance = AppearanceSettings{.themeMode = AppThemeMode::dark}}));
  auto listening = container->listen(moneyDisplayModeProvider, [](auto&&, auto&&) {});
  auto listeningToAppearance = container->listen(appearanceProvider, [](auto&&, auto&&) {});
  expectFallbacks();

  gate.open(true);
  runQueuedTurns();
  EXPECT_EQ(container->read(moneyDisplayModeProvider), MoneyDisplayMode::todayMoney);
  EXPECT_EQ(container->read(appearanceProvider).themeMode, AppThemeMode::dark);

  container->invalidate(globalSettingsProvider);
  // Lets the new load reach the gate before it is opened with a failure. The values loaded earlier
  // must then give way to the fallbacks instead of lingering.
  runQueuedTurns();
  gate.open(false);
  runQueuedTurns();
  expectFallbacks();
}

TEST_F(GatedGlobalSettingsTest, AnUpdateWaitsForTheLoadAndFailsWithItsError) {
  // Starts the load, which then stops at the closed gate.
  container->read(globalSettingsProvider);
  // The notifier and the gate are passed as parameters rather than captured: the lambda is a
  // temporary, and its captures would be gone when the coroutine resumes after this statement.
  auto waiting = run([](GlobalSettingsNotifier& notifier, reactive::testing::Gate<bool>& gate) -> QCoro::Task<> {
    // A QCoro task starts running when it is called, so the update is already waiting for the load
    // when the gate opens with a failure.
    auto update = notifier.updateSuccessRateTarget(0.8);
    gate.open(false);
    co_await std::move(update);
  }(*container->notifier(globalSettingsProvider), gate));
  ASSERT_TRUE(waiting.hasError());
  EXPECT_THROW(std::rethrow_exception(waiting.error()), engine::StateError);
}

}  // namespace
}  // namespace kestrova::app
