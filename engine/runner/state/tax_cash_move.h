#pragma once

#include <functional>
#include <string>

#include "engine/base/date_time.h"
#include "engine/runner/state/run_state.h"

namespace kestrova::engine {

// Moves cash into the run's entry at `cash` at the tax event: entry, amount, label. The entry may
// be the income cash pool, which the run opens only then. Returns the amount actually moved,
// nothing when the entry is not a cash or bond holding.
using TaxCashMove = std::function<double(EntityHandle cash, double amount, const std::string& label)>;

// Takes cash out of the run's entry at `cash` at the tax event: entry, amount, label. Returns the
// amount actually moved, which is less than asked when the entry holds less or is not a cash or
// bond holding; a payment short by more than 0.01 has failed.
using TaxCashWithdrawal = std::function<double(EntityHandle cash, double amount, const std::string& label)>;

// Takes `amount`, what a payment at `time` left unpaid, out of the state's cash below zero and
// returns true; or returns false and changes nothing, and the payment fails.
using ShortfallCover = std::function<bool(RunState& state, const DateTime& time, double amount)>;

}  // namespace kestrova::engine
