#pragma once

#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/asset.h"

namespace kestrova::engine {

class RunContext;

// Grows an asset by its appreciation since it was last valued and pays the loan instalments due
// in the event's window as debt expenses. Returns the asset's handle, which the caller marks
// valued.
EntityHandle handleAssetEvent(RunContext& run, RunState& state, const CheckPointEvent& event, const Asset& asset);

// The asset's appreciation rate; for a financed asset without one, its type's default
// appreciation, else its type's default depreciation as a negative rate; else 0.
double assetGrowthRate(const Asset& asset);

}  // namespace kestrova::engine
