#include "engine/api/out_of_funds_stop.h"

#include <regex>
#include <string>

#include "engine/base/errors.h"
#include "engine/runner/insufficient_funds_error.h"

namespace kestrova::engine {

namespace {

OutOfFundsStop stopOf(const std::string& purpose, double requested, double funded, double remaining,
                      const std::optional<DateTime>& eventTime) {
  Json details = Json::object();
  details["category"] = purpose;
  details["fundingFailureCategory"] = purpose == "tax payment" ? "taxPayment" : "expenseWithdrawal";
  details["requested"] = requested;
  details["funded"] = funded;
  details["remaining"] = remaining;
  if (eventTime) details["eventTime"] = eventTime->toIso8601String();
  return {eventTime, std::move(details)};
}

std::optional<DateTime> parsedTime(const std::string& text) {
  try {
    return DateTime::parse(text).toUtc();
  } catch (const KestrovaError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<OutOfFundsStop> OutOfFundsStop::parse(const std::exception& error) {
  if (const auto* failed = dynamic_cast<const InsufficientFundsError*>(&error)) {
    return stopOf(failed->purpose(), failed->requested(), failed->funded(), failed->remaining(), failed->eventTime());
  }
  static const std::regex pattern(
      R"(Insufficient funds to cover (expense withdrawal|tax payment)\. requested=([0-9.eE+-]+) funded=([0-9.eE+-]+) remaining=([0-9.eE+-]+) eventTime=([^\s]+))");
  const std::string message = error.what();
  std::smatch match;
  if (!std::regex_search(message, match, pattern)) return std::nullopt;
  try {
    return stopOf(match[1], std::stod(match[2]), std::stod(match[3]), std::stod(match[4]), parsedTime(match[5]));
  } catch (const std::logic_error&) {
    // A number the pattern admits but that does not read ("+-") is no failed payment.
    return std::nullopt;
  }
}

}  // namespace kestrova::engine
