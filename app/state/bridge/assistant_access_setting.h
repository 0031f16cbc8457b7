#pragma once

#include <QCoro/QCoroTask>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/services/assistant_bridge/assistant_access.h"

namespace kestrova::app {

// Whether assistant access is offered at all; the settings page shows its card only then.
extern const reactive::Provider<bool> assistantAccessAvailableProvider;

// The user's choice of how far a local assistant may use the saved plans, kept in the user
// defaults by the choice's name. Anything but one of the three names exactly reads as off.
class AssistantAccessSetting : public reactive::AsyncNotifier<AssistantAccess> {
 public:
  static constexpr const char* userDefaultsKey = "assistant_access";

  QCoro::Task<AssistantAccess> build(reactive::Ref& ref) override;
  // Stores the choice, then publishes it. A store that fails throws and publishes nothing.
  void set(AssistantAccess access);
};

extern const reactive::AsyncNotifierProvider<AssistantAccessSetting> assistantAccessSettingProvider;

}  // namespace kestrova::app
