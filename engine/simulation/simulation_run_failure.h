#pragma once

#include <exception>
#include <string>

#include "engine/base/date_time.h"
#include "engine/base/json.h"

namespace kestrova::engine {

// Why the plan runner stopped a simulation run, read from its error: a stop for want of money is
// an outcome the simulation counts, any other error a run exception.
struct SimulationRunFailure {
  // "insufficient_funds" when the text names a failed expense withdrawal or tax payment, else
  // "run_exception".
  std::string reason;
  // "error" (the error's text) always; when the text carries the whole failed-payment message,
  // then "fundingFailureCategory", "requested", "funded", "remaining" (each only when it reads as
  // a number), "eventTime" (the text as written) and "strategy".
  Json details;

  static SimulationRunFailure of(const std::exception& error);

  // The failed payment's time when the details hold one that reads as a date-time, else `fallback`.
  DateTime failureTime(const DateTime& fallback) const;
};

}  // namespace kestrova::engine
