#pragma once

#include <exception>
#include <string>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/runner/state/insufficient_funds_error.h"

namespace kestrova::engine {

// Why the plan runner stopped a simulation run: a stop for want of money is an outcome the
// simulation counts, any other error a run exception.
struct SimulationRunFailure {
  // "insufficient_funds" or "run_exception".
  std::string reason;
  // "error" (the error's text) always; for a failed payment whose figures are all finite, then
  // "fundingFailureCategory", "requested", "funded", "remaining", "eventTime" and "strategy".
  Json details;

  static SimulationRunFailure outOfFunds(const InsufficientFundsError& failed);
  // Any error but a failed payment.
  static SimulationRunFailure runException(const std::exception& error);

  // The failed payment's time when the details hold one, else `fallback`.
  DateTime failureTime(const DateTime& fallback) const;
};

}  // namespace kestrova::engine
