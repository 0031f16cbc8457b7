#pragma once

#include <optional>
#include <string>

#include "engine/base/json.h"

namespace kestrova::engine {

// How one run fared against one success criterion.
struct SimulationCriterionResult {
  std::string criterionId;
  bool passed = false;
  // Why it failed; none when it passed.
  std::optional<std::string> reason;
  // Always a JSON object.
  Json details = Json::object();

  // Missing values read as the empty id, not passed, no reason and no details; details that
  // are not an object read as none. TypeError for an id, flag or reason of the wrong kind.
  static SimulationCriterionResult fromJson(const Json& json);
  // "criterionId", "passed", then "reason" when set and "details" when not empty.
  Json toJson() const;
};

}  // namespace kestrova::engine
