#pragma once

#include <string>

#include "engine/base/date_time.h"
#include "engine/base/errors.h"

namespace kestrova::engine {

// A payment that the household's money cannot cover. The message is a contract: the engine's
// entry point and the simulation read the stop of a run back out of it.
class InsufficientFundsError : public StateError {
 public:
  // `purpose` is "expense withdrawal" or "tax payment"; `strategy` is "byAccountOrder",
  // "byTaxBucket" or "legacy".
  InsufficientFundsError(std::string purpose, double requested, double remaining, DateTime eventTime,
                         std::string strategy);

  const std::string& purpose() const { return purpose_; }
  double requested() const { return requested_; }
  double funded() const { return requested_ - remaining_; }
  double remaining() const { return remaining_; }
  const DateTime& eventTime() const { return eventTime_; }
  const std::string& strategy() const { return strategy_; }

 private:
  std::string purpose_;
  double requested_;
  double remaining_;
  DateTime eventTime_;
  std::string strategy_;
};

}  // namespace kestrova::engine
