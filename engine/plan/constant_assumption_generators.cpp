/*
 * Reads, evaluates and writes assumption generators whose setting never changes: annual rates,
 * inflation and the dividend reinvestment flag. The JSON readers share constantValue() to choose
 * the key, and the writers share constantJson(), so input under an older key is written back under
 * "value". Rates and the flag ignore the date passed to generate(), while inflation uses it to
 * compound a price index from its base date.
 */
#include "engine/plan/constant_assumption_generators.h"

#include <cmath>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/plan/year_fraction.h"

namespace kestrova::engine {
namespace {

// The value under "value", or under the older key `fallbackKey` when "value" is absent or null.
const Json* constantValue(const Json& params, std::string_view fallbackKey) {
  // Only an absent or null "value" opens the fallback. {"value": "0.05", "annualRate": 0.05}
  // yields the string, which the caller then rejects.
  return jsonread::find(params, jsonread::isAbsent(params, "value") ? fallbackKey : "value");
}

// A rate that is not a finite number is as unusable as a missing one.
double readConstantRate(const Json& params, const std::string& message) {
  const Json* value = constantValue(params, "annualRate");
  if (value == nullptr || !jsonread::isFiniteNumber(*value)) throw ArgumentError(message);
  return jsonread::toDouble(*value);
}

Json constantJson(Json value) {
  Json json = Json::object();
  json["type"] = "constant";
  json["params"] = Json{{"value", std::move(value)}};
  return json;
}

}  // namespace

template <AssumptionKind K>
std::shared_ptr<ConstantRateGenerator<K>> ConstantRateGenerator<K>::fromJson(const Json& params) {
  // The class name in the message is built from K, for example "ConstantBondYieldGenerator
  // requires value", so one template serves every kind.
  return std::make_shared<ConstantRateGenerator>(
      readConstantRate(params, generatorClassName("Constant", K) + " requires value"));
}

template <AssumptionKind K>
FinancialAssumption ConstantRateGenerator<K>::generate(const DateTime&, const TimeSpan&) {
  // The rate meets its kind's constraint here: a bond yield of -1.0 can be constructed and written
  // as JSON, yet throws on this call.
  return FinancialAssumption::ofRate(K, rate_);
}

template <AssumptionKind K>
Json ConstantRateGenerator<K>::toJson() const {
  return constantJson(rate_);
}

// The member templates are defined in this file only, so a further kind needs its own line here or
// its users will not link.
template class ConstantRateGenerator<AssumptionKind::capitalGrowthRate>;
template class ConstantRateGenerator<AssumptionKind::dividendYield>;
template class ConstantRateGenerator<AssumptionKind::cashInterestRate>;
template class ConstantRateGenerator<AssumptionKind::bondYield>;
template class ConstantRateGenerator<AssumptionKind::bondInterestYield>;
template class ConstantRateGenerator<AssumptionKind::salaryRaiseRate>;

std::shared_ptr<ConstantInflationGenerator> ConstantInflationGenerator::fromJsonWithBase(const Json& params,
                                                                                         const DateTime& baseDate) {
  return std::make_shared<ConstantInflationGenerator>(
      readConstantRate(params, "ConstantInflationGenerator requires numeric value"), baseDate);
}

FinancialAssumption ConstantInflationGenerator::generate(const DateTime& date, const TimeSpan&) {
  const double years = yearFractionActualActual(baseDate_, date);
  // With rate 0.03 and base 2026-01-01, the date 2027-12-31 is two years on and gives 1.03 ^ 2 =
  // 1.0609. The branch holds the index at 1.0 for dates up to the base instead of discounting
  // backwards.
  return FinancialAssumption::inflation(rate_, years > 0.0 ? std::pow(1.0 + rate_, years) : 1.0);
}

Json ConstantInflationGenerator::toJson() const {
  return constantJson(rate_);
}

std::shared_ptr<ConstantDividendReinvestFlagGenerator> ConstantDividendReinvestFlagGenerator::fromJson(
    const Json& params) {
  const Json* value = constantValue(params, "isReinvested");
  // Numbers do not count as flags: 1 is rejected, not read as true.
  if (value == nullptr || !value->is_boolean()) {
    throw ArgumentError("ConstantDividendReinvestFlagGenerator requires value");
  }
  return std::make_shared<ConstantDividendReinvestFlagGenerator>(value->get<bool>());
}

FinancialAssumption ConstantDividendReinvestFlagGenerator::generate(const DateTime&, const TimeSpan&) {
  return FinancialAssumption::dividendReinvestFlag(isReinvested_);
}

Json ConstantDividendReinvestFlagGenerator::toJson() const {
  return constantJson(isReinvested_);
}

}  // namespace kestrova::engine
