#pragma once

#include <vector>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/services/assistant_bridge/assistant_activity.h"

namespace kestrova::app {

// What the assistant did in this process, newest first; never stored.
class AssistantActivityLog : public reactive::Notifier<std::vector<AssistantActivity>> {
 public:
  static constexpr size_t capacity = 20;

  std::vector<AssistantActivity> build(reactive::Ref& ref) override;
  // Puts the activity first and keeps the newest `capacity`; publishes and yields the list.
  std::vector<AssistantActivity> record(const AssistantActivity& activity);
};

extern const reactive::NotifierProvider<AssistantActivityLog> assistantActivityLogProvider;

}  // namespace kestrova::app
