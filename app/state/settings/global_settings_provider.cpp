/*
 * Loads the user-wide settings and carries changes to the screens and the store. An update awaits
 * `currentSettings`, returns early if its field would stay the same and otherwise goes through
 * `publishAndStore`; `saveSettingsWith` takes complete settings and adds the caller's writes to
 * the same unit. Both remember the value before the change, so that `republishStored` has
 * something to show even if the store cannot be read. The derived providers each expose one field
 * and fall back while no settings are loaded.
 */
#include "app/state/settings/global_settings_provider.h"

#include "app/reactive/ref.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/core/tavorin_database_provider.h"

namespace kestrova::app {

namespace {

// The settings while the container holds data; none while it loads or failed.
const GlobalSettings* loadedSettings(const reactive::AsyncValue<GlobalSettings>& state) {
  // Loading and error are tested first, so a value such a state may still carry is not used. The
  // result points into `state`, which the caller must keep while using it.
  return state.isLoading() || state.hasError() ? nullptr : state.valueOrNull();
}

}  // namespace

QCoro::Task<GlobalSettings> GlobalSettingsNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  const std::shared_ptr<GlobalSettingsService> service = ref.watch(globalSettingsServiceProvider);
  // As the plans list: the first read opens the store without holding up the window.
  co_await ref.read(tavorinDatabaseProvider)->openWithoutBlocking();
  co_return service->loadSettings();
}

GlobalSettings GlobalSettingsNotifier::adopt(GlobalSettings settings) {
  setState(reactive::AsyncValue<GlobalSettings>::data(settings));
  return settings;
}

QCoro::Task<GlobalSettings> GlobalSettingsNotifier::currentSettings() {
  // The notifier can be disposed while the load is awaited. Holding itself keeps the object valid
  // for the `isLive` check, and the throw stops the update before it touches the state.
  const auto self = shared_from_this();
  const GlobalSettings settings = co_await ref().readFuture(globalSettingsProvider);
  if (!self->isLive()) throw engine::StateError("The global settings container was disposed.");
  co_return settings;
}

QCoro::Task<> GlobalSettingsNotifier::publishAndStore(std::optional<GlobalSettings> changed) {
  if (!changed) co_return;
  // Needs loaded settings, which the updates ensure by awaiting `currentSettings` first.
  const GlobalSettings before = state().value();
  setState(reactive::AsyncValue<GlobalSettings>::data(*changed));
  try {
    co_await ref().read(globalSettingsServiceProvider)->saveSettings(*changed);
  } catch (...) {
    republishStored(before);
    throw;
  }
}

QCoro::Task<> GlobalSettingsNotifier::saveSettingsWith(GlobalSettings settings,
                                                       std::function<void(UserDataWriteContext&)> alongside) {
  const auto settingsService = ref().read(globalSettingsServiceProvider);
  TavorinDatabase& database = requireInjectedDatabase(ref().read(tavorinDatabaseProvider).get());
  // Nothing here awaits the load, so the settings must already be loaded when this is called.
  const GlobalSettings before = state().value();
  setState(reactive::AsyncValue<GlobalSettings>::data(settings));
  std::exception_ptr failure;
  try {
    // Capturing by reference works because this coroutine's frame stays in place until the write
    // is done. If `alongside` throws, the settings are not saved either.
    co_await database.writeUserData([&](UserDataWriteContext& unit) {
      alongside(unit);
      settingsService->saveSettings(unit, settings);
      return true;
    });
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  republishStored(before);
  std::rethrow_exception(failure);
}

void GlobalSettingsNotifier::republishStored(const GlobalSettings& before) {
  // The failed write was awaited, so the notifier may have been disposed meanwhile; there is then
  // no one to publish to.
  if (!isLive()) return;
  try {
    // Reads the store again instead of going straight back to `before`, as other settings may have
    // been stored since; `before` serves only when this read fails too.
    setState(reactive::AsyncValue<GlobalSettings>::data(ref().read(globalSettingsServiceProvider)->loadSettings()));
  } catch (...) {
    setState(reactive::AsyncValue<GlobalSettings>::data(before));
  }
}

QCoro::Task<> GlobalSettingsNotifier::updateMoneyDisplayMode(MoneyDisplayMode mode) {
  const GlobalSettings current = co_await currentSettings();
  if (current.moneyDisplayMode == mode) co_return;
  const GlobalSettings changed = current.copyWith({.moneyDisplayMode = mode});
  co_await publishAndStore(changed);
}

QCoro::Task<> GlobalSettingsNotifier::updateSuccessRateTarget(double target) {
  const GlobalSettings current = co_await currentSettings();
  // Normalized before the comparison: a target of 0.1 becomes 0.7, so with 0.7 already set nothing
  // is published or written.
  const double normalized = GlobalSettings::normalizeSuccessRateTarget(engine::Json(target));
  if (current.successRateTarget == normalized) co_return;
  const GlobalSettings changed = current.copyWith({.successRateTarget = normalized});
  co_await publishAndStore(changed);
}

QCoro::Task<> GlobalSettingsNotifier::updateDefaultPlanId(std::optional<std::string> planId) {
  const GlobalSettings current = co_await currentSettings();
  // Two empty ids are equal, so clearing an absent default plan ends here. Below, an empty id in
  // the patch would look like a field left unchanged, hence the separate flag for clearing.
  if (current.defaultPlanId == planId) co_return;
  // Built before the await: GCC 12 destroys a temporary patch inside an awaited call twice.
  const GlobalSettings changed = current.copyWith({.defaultPlanId = planId, .clearDefaultPlanId = !planId});
  co_await publishAndStore(changed);
}

const reactive::AsyncNotifierProvider<GlobalSettingsNotifier> globalSettingsProvider("globalSettingsProvider");

const reactive::Provider<MoneyDisplayMode> moneyDisplayModeProvider("moneyDisplayModeProvider", [](reactive::Ref& ref) {
  // Kept in a local because `settings` points into it.
  const reactive::AsyncValue<GlobalSettings> state = ref.watch(globalSettingsProvider);
  const GlobalSettings* settings = loadedSettings(state);
  return settings ? settings->moneyDisplayMode : MoneyDisplayMode::futureMoney;
});

const reactive::Provider<std::shared_ptr<const engine::UserAccountContext>> currentUserContextProvider(
    "currentUserContextProvider", [](reactive::Ref& ref) -> std::shared_ptr<const engine::UserAccountContext> {
      const reactive::AsyncValue<GlobalSettings> state = ref.watch(globalSettingsProvider);
      const GlobalSettings* settings = loadedSettings(state);
      // Null also stands for settings without a household, so readers cannot tell that from a load
      // in progress.
      return settings ? settings->userContext : nullptr;
    });

const reactive::Provider<AppearanceSettings> appearanceProvider("appearanceProvider", [](reactive::Ref& ref) {
  const reactive::AsyncValue<GlobalSettings> state = ref.watch(globalSettingsProvider);
  const GlobalSettings* settings = loadedSettings(state);
  return settings ? settings->appearance : AppearanceSettings{};
});

}  // namespace kestrova::app
