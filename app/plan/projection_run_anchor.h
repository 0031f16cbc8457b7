#pragma once

#include "engine/base/date_time.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::app {

// The start of the application's deterministic projections and the date a backup gives the
// state: UTC midnight of the calendar day of the state's date, that day read in the date's own zone.
engine::DateTime projectionRunAnchor(const engine::CurrentFinancialState& state);

}  // namespace kestrova::app
