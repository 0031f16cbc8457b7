/*
 * Keeps the assistant's latest actions in memory, replacing the whole list on each record. The
 * list stays alive without listeners, so entries made while no screen shows them are kept.
 */
#include "app/state/bridge/assistant_activity_log.h"

namespace kestrova::app {

std::vector<AssistantActivity> AssistantActivityLog::build(reactive::Ref& ref) {
  ref.keepAlive();
  return {};
}

std::vector<AssistantActivity> AssistantActivityLog::record(const AssistantActivity& activity) {
  const std::vector<AssistantActivity> previous = state();
  std::vector<AssistantActivity> next{activity};
  // Leaves one place for the new entry: of 20 held, 19 stay.
  const size_t kept = std::min(previous.size(), capacity - 1);
  next.insert(next.end(), previous.begin(), previous.begin() + static_cast<std::ptrdiff_t>(kept));
  setState(next);
  return next;
}

const reactive::NotifierProvider<AssistantActivityLog> assistantActivityLogProvider("assistantActivityLogProvider");

}  // namespace kestrova::app
