/*
 * Reads and writes the Washington tax parameters, refusing any value outside its range. Amounts
 * and rates go through one bounded reader and years through another, and the first bad key ends
 * the read with a FormatError that names it.
 */
#include "engine/tax/rules/washington_tax_rule.h"

#include <limits>
#include <string>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {
namespace {

// An inclusive upper limit, and the words that end the error message for a value outside it.
struct Bounded {
  double upper;
  std::string_view noun;
};
// No number exceeds infinity, so an amount is limited only by being finite and not negative.
constexpr Bounded amount{std::numeric_limits<double>::infinity(), "amount"};
constexpr Bounded rate{1, "rate no greater than one"};

std::string path(std::string_view key) {
  return "washington_tax." + std::string(key);
}

double readBounded(const Json& object, std::string_view key, const Bounded& kind) {
  const auto number = finiteNumber(member(object, key));
  if (!number || *number < 0 || *number > kind.upper) {
    throw FormatError(path(key) + " must be a finite nonnegative " + std::string(kind.noun));
  }
  return *number;
}

// A year must be written as an integer: 2024.0 is refused.
int64_t readYear(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  // The type is tested before get() so that text or a fraction is refused rather than converted;
  // 1900 is the earliest year accepted.
  if (value == nullptr || !value->is_number_integer() || value->get<int64_t>() < 1900) {
    throw FormatError(path(key) + " must be a calendar year");
  }
  return value->get<int64_t>();
}

}  // namespace

WashingtonTaxRule WashingtonTaxRule::fromJson(const Json& object) {
  WashingtonTaxRule rule;
  // The order of these reads decides which key is reported when several are bad.
  rule.capitalGainDeduction = readBounded(object, "capital_gain_deduction", amount);
  rule.deductionYear = readYear(object, "deduction_year");
  rule.capitalGainRate = readBounded(object, "capital_gain_rate", rate);
  rule.additionalCapitalGainRate = readBounded(object, "additional_capital_gain_rate", rate);
  rule.additionalCapitalGainThreshold = readBounded(object, "additional_capital_gain_threshold", amount);
  rule.incomeTaxStartYear = readYear(object, "income_tax_start_year");
  rule.incomeTaxRate = readBounded(object, "income_tax_rate", rate);
  rule.incomeTaxDeduction = readBounded(object, "income_tax_deduction", amount);
  return rule;
}

Json WashingtonTaxRule::toJson() const {
  Json json = Json::object();
  json["capital_gain_deduction"] = capitalGainDeduction;
  json["deduction_year"] = deductionYear;
  json["capital_gain_rate"] = capitalGainRate;
  json["additional_capital_gain_rate"] = additionalCapitalGainRate;
  json["additional_capital_gain_threshold"] = additionalCapitalGainThreshold;
  json["income_tax_start_year"] = incomeTaxStartYear;
  json["income_tax_rate"] = incomeTaxRate;
  json["income_tax_deduction"] = incomeTaxDeduction;
  return json;
}

}  // namespace kestrova::engine
