#pragma once

#include <string>

#include "engine/base/date_time.h"

namespace kestrova::app {

// One action of the assistant, as the activity list shows it.
struct AssistantActivity {
  // Local time of the action.
  engine::DateTime time;
  std::string description;
};

}  // namespace kestrova::app
