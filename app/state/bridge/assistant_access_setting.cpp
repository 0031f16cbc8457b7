/*
 * Reads the assistant access choice from the user defaults and writes it back. When access is not
 * offered, the build yields off without looking at the store. The build reads the store once and
 * does not follow it, so a later choice reaches the watchers through the state that set publishes.
 */
#include "app/state/bridge/assistant_access_setting.h"

#include <QSettings>

#include "app/services/user_defaults.h"
#include "engine/base/errors.h"

namespace kestrova::app {

const reactive::Provider<bool> assistantAccessAvailableProvider("assistantAccessAvailableProvider",
                                                                [](reactive::Ref& ref) {
                                                                  ref.keepAlive();
                                                                  return true;
                                                                });

QCoro::Task<AssistantAccess> AssistantAccessSetting::build(reactive::Ref& ref) {
  ref.keepAlive();
  if (!ref.watch(assistantAccessAvailableProvider)) co_return AssistantAccess::off;
  const std::shared_ptr<QSettings> defaults = ref.read(userDefaultsProvider);
  const std::string stored = defaults->value(QString::fromUtf8(userDefaultsKey)).toString().toStdString();
  // A missing key gives a text that matches none of the names, so it ends as off just like an
  // unknown name.
  co_return assistantAccessNames.parse(stored).value_or(AssistantAccess::off);
}

void AssistantAccessSetting::set(AssistantAccess access) {
  QSettings& defaults = *ref().read(userDefaultsProvider);
  const std::string_view name = assistantAccessNames.name(access);
  defaults.setValue(QString::fromUtf8(userDefaultsKey), QString::fromUtf8(name.data(), qsizetype(name.size())));
  // setValue may only change the settings in memory. The sync writes them out, so a failed write
  // shows in the status only after it.
  defaults.sync();
  if (defaults.status() != QSettings::NoError) {
    throw engine::StateError("The assistant access setting could not be stored.");
  }
  setState(reactive::AsyncValue<AssistantAccess>::data(access));
}

const reactive::AsyncNotifierProvider<AssistantAccessSetting> assistantAccessSettingProvider(
    "assistantAccessSettingProvider");

}  // namespace kestrova::app
