#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/results/plan_projection_run.h"

namespace kestrova::app {

// What the user reads when a projection fails, from the engine's error text: a household
// member the plan still names, the date and amounts of a shortfall (the event's UTC calendar
// date, the day the engine's run used), or a general apology.
std::string projectionFailureMessage(std::string_view errorText);

// What the user reads when a projection stopped because the money ran out.
std::string projectionStoppedMessage(const engine::PlanProjectionRun& run);

// The user's wording of the engine's refusals of a cash policy; none for other messages.
std::optional<std::string> cashPolicyValidationMessage(std::string_view engineMessage);

}  // namespace kestrova::app
