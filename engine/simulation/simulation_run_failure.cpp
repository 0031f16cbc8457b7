/*
 * Turns the exception that stopped a run into a reason code with JSON details, and reads the time
 * of the failure back out of them. outOfFunds writes eventTime as ISO 8601 text and failureTime
 * parses it, so the key and the format must change together.
 */
#include "engine/simulation/simulation_run_failure.h"

#include <cmath>

#include "engine/base/errors.h"

namespace kestrova::engine {

namespace {

Json errorDetails(const std::exception& error) {
  Json details = Json::object();
  details["error"] = error.what();
  return details;
}

}  // namespace

SimulationRunFailure SimulationRunFailure::outOfFunds(const InsufficientFundsError& failed) {
  Json details = errorDetails(failed);
  // Figures that are not finite have never been reported: the error's text is all there is.
  if (std::isfinite(failed.requested()) && std::isfinite(failed.funded()) && std::isfinite(failed.remaining())) {
    // Matched by exact text: any purpose but "tax payment" counts as an expense withdrawal.
    details["fundingFailureCategory"] = failed.purpose() == "tax payment" ? "taxPayment" : "expenseWithdrawal";
    details["requested"] = failed.requested();
    details["funded"] = failed.funded();
    details["remaining"] = failed.remaining();
    details["eventTime"] = failed.eventTime().toIso8601String();
    details["strategy"] = failed.strategy();
  }
  return {"insufficient_funds", std::move(details)};
}

SimulationRunFailure SimulationRunFailure::runException(const std::exception& error) {
  return {"run_exception", errorDetails(error)};
}

DateTime SimulationRunFailure::failureTime(const DateTime& fallback) const {
  const auto eventTime = details.find("eventTime");
  // Run exceptions have no eventTime, and neither do failed payments with a figure that is not
  // finite, so both end up with the fallback.
  if (eventTime == details.end() || !eventTime->is_string()) return fallback;
  try {
    return DateTime::parse(eventTime->get<std::string>());
  } catch (const KestrovaError&) {
    return fallback;
  }
}

}  // namespace kestrova::engine
