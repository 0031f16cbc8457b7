#include "engine/simulation/simulation_run_failure.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <regex>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/runner/insufficient_funds_error.h"

namespace kestrova::engine {

namespace {

constexpr std::string_view expenseWithdrawal = "expense withdrawal";
constexpr std::string_view taxPayment = "tax payment";

std::string fundingFailureCategory(std::string_view purpose) {
  return purpose == taxPayment ? "taxPayment" : "expenseWithdrawal";
}

// The whole text as a decimal number with an optional sign; none for anything else ("1.2.3", "+-").
std::optional<double> decimalNumber(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void addNumber(Json& details, const char* key, std::string_view text) {
  if (const auto value = decimalNumber(text)) details[key] = *value;
}

// The fields of a failed-payment message anywhere in the text; nothing without one.
void addFieldsFromText(Json& details, const std::string& text) {
  static const std::regex pattern(
      R"(Insufficient funds to cover (expense withdrawal|tax payment)\.\s+requested=([0-9.eE+-]+)\s+funded=([0-9.eE+-]+)\s+remaining=([0-9.eE+-]+)\s+eventTime=([^\s]+)\s+strategy=([^\s]+))");
  std::smatch match;
  if (!std::regex_search(text, match, pattern)) return;
  details["fundingFailureCategory"] = fundingFailureCategory(match.str(1));
  addNumber(details, "requested", match.str(2));
  addNumber(details, "funded", match.str(3));
  addNumber(details, "remaining", match.str(4));
  details["eventTime"] = match.str(5);
  details["strategy"] = match.str(6);
}

// The same fields from the error itself; its message holds non-finite figures in a form the
// text pattern refuses, so those are left to the text.
bool addFieldsFromError(Json& details, const InsufficientFundsError& failed) {
  if (!std::isfinite(failed.requested()) || !std::isfinite(failed.funded()) || !std::isfinite(failed.remaining())) {
    return false;
  }
  details["fundingFailureCategory"] = fundingFailureCategory(failed.purpose());
  details["requested"] = failed.requested();
  details["funded"] = failed.funded();
  details["remaining"] = failed.remaining();
  details["eventTime"] = failed.eventTime().toIso8601String();
  details["strategy"] = failed.strategy();
  return true;
}

}  // namespace

SimulationRunFailure SimulationRunFailure::of(const std::exception& error) {
  const std::string text = error.what();
  const bool outOfFunds =
      text.find("Insufficient funds to cover " + std::string(expenseWithdrawal)) != std::string::npos ||
      text.find("Insufficient funds to cover " + std::string(taxPayment)) != std::string::npos;
  Json details = Json::object();
  details["error"] = text;
  const auto* failed = dynamic_cast<const InsufficientFundsError*>(&error);
  if (failed == nullptr || !addFieldsFromError(details, *failed)) addFieldsFromText(details, text);
  return {outOfFunds ? "insufficient_funds" : "run_exception", std::move(details)};
}

DateTime SimulationRunFailure::failureTime(const DateTime& fallback) const {
  const auto eventTime = details.find("eventTime");
  if (eventTime == details.end() || !eventTime->is_string()) return fallback;
  try {
    return DateTime::parse(eventTime->get<std::string>());
  } catch (const KestrovaError&) {
    return fallback;
  }
}

}  // namespace kestrova::engine
