/*
 * Tests the navigation notifiers, the Settings guard registry and the expansion sets directly,
 * without the navigator and its checks. The fixture swaps the analytics sink for one that records
 * each event as its name and JSON text, so a test compares plain strings. Tests then call the
 * notifiers and read the providers back from the same container.
 */
#include "app/state/core/analytics_event_sink.h"
#include "app/state/core/state_test_support.h"
#include "app/state/navigation/app_title_provider.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/navigation/settings_navigation_guard.h"

namespace kestrova::app {
namespace {

using testing::StateTest;

class NavigationTest : public StateTest {
 protected:
  NavigationTest()
      : StateTest({analyticsEventSinkProvider.overrideWithValue(
            [this](const std::string& name, const engine::Json& properties) {
              screenViews.push_back(name + " " + properties.dump());
            })}) {}

  // The lambda is handed to the base before this member is constructed; that holds because it
  // touches the member only when an event is sent.
  std::vector<std::string> screenViews;
  std::shared_ptr<NavigationNotifier> navigation() { return container->notifier(navigationProvider); }
  // The navigation notifier does not ask to be kept alive, so this subscription holds its state
  // between the calls of a test.
  reactive::Subscription shell = container->listen(navigationProvider, [](auto&&, auto&&) {});
};

TEST_F(NavigationTest, EachChangeOfDestinationIsOneScreenViewAndTheSidebarFlagStays) {
  EXPECT_EQ(container->read(navigationProvider), (NavigationState{ShellDestination::dashboard, true}));
  navigation()->toggleNavigationExpansion();
  navigation()->showHistory();
  // Same destination as before: four page calls and a toggle give three events.
  navigation()->showHistory();
  navigation()->showPlanWorkspace();
  navigation()->showDashboard();
  EXPECT_EQ(container->read(navigationProvider), (NavigationState{ShellDestination::dashboard, false}));
  EXPECT_EQ(screenViews, (std::vector<std::string>{R"(screen_view {"destination":"history"})",
                                                   R"(screen_view {"destination":"planWorkspace"})",
                                                   R"(screen_view {"destination":"dashboard"})"}));
}

TEST_F(NavigationTest, ShowSettingsOpensTheHouseholdTabUnlessAnotherIsAsked) {
  navigation()->showSettings(SettingsTab::about);
  EXPECT_EQ(container->read(settingsTabProvider), SettingsTab::about);
  navigation()->showDashboard();
  // No tab given, so About from the first call gives way to Household.
  navigation()->showSettings();
  EXPECT_EQ(container->read(settingsTabProvider), SettingsTab::household);
  EXPECT_EQ(container->read(navigationProvider).destination, ShellDestination::settings);
  EXPECT_EQ(screenViews.front(), R"(screen_view {"destination":"settings"})");
}

TEST_F(NavigationTest, OnlyTheRegisteredGuardItselfIsUnregisteredAndItDecidesWhetherToLeave) {
  const auto registry = container->read(settingsNavigationGuardRegistryProvider);
  // With no guard registered, leaving is allowed.
  EXPECT_TRUE(run(registry->mayLeave()).value());

  bool unsaved = true;
  bool confirms = false;
  auto guard = std::make_shared<const SettingsNavigationGuard>(
      SettingsNavigationGuard{[&] { return unsaved; }, [&]() -> QCoro::Task<bool> { co_return confirms; }});
  // Equal content but another pointer: unregistering goes by identity, so this one must not remove
  // the registered guard.
  auto otherPage = std::make_shared<const SettingsNavigationGuard>(*guard);
  registry->registerGuard(guard);
  registry->unregisterGuard(otherPage);
  EXPECT_EQ(registry->guard(), guard);

  EXPECT_FALSE(run(registry->mayLeave()).value());
  confirms = true;
  EXPECT_TRUE(run(registry->mayLeave()).value());
  // With nothing unsaved, the refusing confirm step has no effect on the answer.
  unsaved = false;
  confirms = false;
  EXPECT_TRUE(run(registry->mayLeave()).value());

  registry->unregisterGuard(guard);
  EXPECT_EQ(registry->guard(), nullptr);
}

TEST_F(NavigationTest, ExpansionSetsArePerPlanAndToggleTwiceRestores) {
  const auto assumptionsOfA = container->notifier(assumptionsExpansionProvider("a"));
  assumptionsOfA->expand("projection");
  assumptionsOfA->toggle("simulation");
  assumptionsOfA->toggle("simulation");
  EXPECT_EQ(container->read(assumptionsExpansionProvider("a")), ExpandedIds{"projection"});
  EXPECT_TRUE(container->read(assumptionsExpansionProvider("b")).empty());

  const auto rothOfA = container->notifier(rothConversionExpansionProvider("a"));
  rothOfA->expand("s1");
  // Replacing discards "s1"; collapsing "s3" then leaves only "s2".
  rothOfA->replace({"s2", "s3"});
  rothOfA->collapse("s3");
  EXPECT_EQ(container->read(rothConversionExpansionProvider("a")), ExpandedIds{"s2"});
  EXPECT_EQ(container->read(appTitleProvider), "Kestrova");
}

}  // namespace
}  // namespace kestrova::app
