#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/data/global_settings.h"
#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/store/user_data_write_context.h"

namespace kestrova::app {

// The user-wide settings for the life of the process. Every change is published first and then
// stored; a store that fails publishes the stored settings again before the error reaches the
// caller, so no screen shows settings as applied that were not kept.
class GlobalSettingsNotifier : public reactive::AsyncNotifier<GlobalSettings>,
                               public std::enable_shared_from_this<GlobalSettingsNotifier> {
 public:
  QCoro::Task<GlobalSettings> build(reactive::Ref& ref) override;

  // Publishes settings that the caller already stored.
  GlobalSettings adopt(GlobalSettings settings);

  // Publishes the settings and stores them in one write unit, after the writes `alongside` makes
  // in it; a unit that fails publishes the stored settings again before its error reaches the
  // caller. The household save rewrites plans and the current financial state this way.
  QCoro::Task<> saveSettingsWith(GlobalSettings settings, std::function<void(UserDataWriteContext&)> alongside);

  // Each changes one field; a value equal to the current one publishes and writes nothing.
  QCoro::Task<> updateMoneyDisplayMode(MoneyDisplayMode mode);
  QCoro::Task<> updateSuccessRateTarget(double target);
  QCoro::Task<> updateDefaultPlanId(std::optional<std::string> planId);

 private:
  // The settings once loaded; the load's error when it failed.
  QCoro::Task<GlobalSettings> currentSettings();
  // Publishes `changed` (unless it is none) and stores it.
  QCoro::Task<> publishAndStore(std::optional<GlobalSettings> changed);
  // After a failed store: the stored settings, else those known before the change.
  void republishStored(const GlobalSettings& before);
};

extern const reactive::AsyncNotifierProvider<GlobalSettingsNotifier> globalSettingsProvider;

// Fallbacks while the settings load or failed: future money, no household, the teal light
// regular appearance.
extern const reactive::Provider<MoneyDisplayMode> moneyDisplayModeProvider;
extern const reactive::Provider<std::shared_ptr<const engine::UserAccountContext>> currentUserContextProvider;
extern const reactive::Provider<AppearanceSettings> appearanceProvider;

}  // namespace kestrova::app
