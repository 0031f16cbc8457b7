/*
 * Reads, checks and writes a three-way investment split. Reading looks for unknown keys, then
 * missing fractions, then bad values, so a document with several mistakes reports the earliest of
 * these. The value checks sit in validate(), which fromJson calls last and which also serves a
 * split built in code.
 */
#include "engine/simulation/simulation_investment_allocation_override.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {

namespace {

// A key added here is accepted but ignored until fromJson, validate and toJson handle it too.
constexpr std::array<std::string_view, 3> fractionKeys{"stock", "bond", "cash"};
// Lets rounded fractions through: 0.5 + 0.25 + 0.25005 is off by 0.00005 and passes.
constexpr double sumTolerance = 0.0001;

std::string fractionPath(std::string_view key) {
  return "simulation.investmentAllocationOverride." + std::string(key);
}

double readFraction(const Json& json, std::string_view key) {
  const Json* value = jsonread::find(json, key);
  // A missing key and a value of another kind, such as "0" as text, give the same message.
  if (value == nullptr || !value->is_number()) throw ArgumentError(fractionPath(key) + " is required");
  return jsonread::toDouble(*value);
}

}  // namespace

SimulationInvestmentAllocationOverride SimulationInvestmentAllocationOverride::fromJson(const Json& json) {
  std::string unknownKeys;
  if (json.is_object()) {
    for (const auto& [key, value] : json.items()) {
      if (std::find(fractionKeys.begin(), fractionKeys.end(), key) != fractionKeys.end()) continue;
      // Unknown keys are gathered before throwing, so one message names them together, as in
      // "gold, land".
      if (!unknownKeys.empty()) unknownKeys += ", ";
      unknownKeys += key;
    }
  }
  if (!unknownKeys.empty()) {
    throw ArgumentError("Unknown simulation.investmentAllocationOverride key(s): " + unknownKeys);
  }
  SimulationInvestmentAllocationOverride fractions;
  fractions.stock = readFraction(json, "stock");
  fractions.bond = readFraction(json, "bond");
  fractions.cash = readFraction(json, "cash");
  fractions.validate();
  return fractions;
}

void SimulationInvestmentAllocationOverride::validate() const {
  // Written so that NaN fails each test.
  for (const auto& [key, value] : {std::pair{"stock", stock}, std::pair{"bond", bond}, std::pair{"cash", cash}}) {
    if (!(value >= 0)) throw ArgumentError(fractionPath(key) + " must be non-negative, got " + doubleText(value));
  }
  const double sum = stock + bond + cash;
  // An infinite fraction passes the loop above, being over zero, and is stopped here.
  if (!(std::abs(sum - 1.0) <= sumTolerance)) {
    throw ArgumentError("simulation.investmentAllocationOverride must sum to 1.0, got " + doubleText(sum));
  }
}

Json SimulationInvestmentAllocationOverride::toJson() const {
  Json json = Json::object();
  json["stock"] = stock;
  json["bond"] = bond;
  json["cash"] = cash;
  return json;
}

}  // namespace kestrova::engine
