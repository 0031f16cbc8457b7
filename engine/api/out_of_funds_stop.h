#pragma once

#include <exception>
#include <optional>

#include "engine/base/date_time.h"
#include "engine/base/json.h"

namespace kestrova::engine {

// The stop of a run whose payment failed, read back from the error.
struct OutOfFundsStop {
  std::optional<DateTime> eventTime;
  // "category", "fundingFailureCategory", "requested", "funded", "remaining", "eventTime"; the
  // last only when the time could be read.
  Json details;

  // The stop an InsufficientFundsError carries, or one read from any error whose message holds
  // the failed-payment text; none for every other error.
  static std::optional<OutOfFundsStop> parse(const std::exception& error);
};

}  // namespace kestrova::engine
