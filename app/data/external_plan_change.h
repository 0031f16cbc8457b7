#pragma once

#include <optional>
#include <string>

#include "engine/base/json.h"

namespace kestrova::app {

// One change of a batch the assistant commits: an upsert of the whole plan document, or a
// deletion when `plan` is none. `baseLastModified` is the revision the assistant last read,
// none for a new plan.
struct ExternalPlanChange {
  std::string id;
  std::optional<std::string> baseLastModified;
  std::optional<engine::Json> plan;
};

}  // namespace kestrova::app
