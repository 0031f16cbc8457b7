#pragma once

#include <optional>

#include "app/shaping/verdict.h"
#include "engine/results/plan_projection_run.h"

namespace kestrova::ui {

// Whether the run's fixed-return path lasts to its horizon year. The ending net worth, already
// in display money, only words the detail; a completed run is positive even below zero.
app::Verdict projectionVerdictFor(std::optional<double> endingNetWorth, const engine::PlanProjectionRun& run);

}  // namespace kestrova::ui
