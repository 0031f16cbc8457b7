#pragma once

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/runner/state/insufficient_funds_error.h"

namespace kestrova::engine {

// The stop of a run whose payment failed.
struct OutOfFundsStop {
  DateTime eventTime;
  // "category", "fundingFailureCategory", "requested", "funded", "remaining", "eventTime".
  Json details;

  static OutOfFundsStop of(const InsufficientFundsError& failed);
};

}  // namespace kestrova::engine
