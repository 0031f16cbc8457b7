/*
 * Turns a payment shortfall into the message text that StateError carries, and keeps the same
 * figures as fields.
 */
#include "engine/runner/state/insufficient_funds_error.h"

#include <utility>

#include "engine/base/numbers.h"

namespace kestrova::engine {

namespace {

std::string messageOf(const std::string& purpose, double requested, double remaining, const DateTime& eventTime,
                      const std::string& strategy) {
  // The funded part is derived: 100 requested with 30 remaining reports 70 funded.
  return "Insufficient funds to cover " + purpose + ". requested=" + doubleText(requested) +
         " funded=" + doubleText(requested - remaining) + " remaining=" + doubleText(remaining) +
         " eventTime=" + eventTime.toIso8601String() + " strategy=" + strategy;
}

}  // namespace

// The base is built before the fields, so the message reads `purpose`, `eventTime` and `strategy`
// before they are moved from.
InsufficientFundsError::InsufficientFundsError(std::string purpose, double requested, double remaining,
                                               DateTime eventTime, std::string strategy)
    : StateError(messageOf(purpose, requested, remaining, eventTime, strategy)),
      purpose_(std::move(purpose)),
      requested_(requested),
      remaining_(remaining),
      eventTime_(std::move(eventTime)),
      strategy_(std::move(strategy)) {}

}  // namespace kestrova::engine
