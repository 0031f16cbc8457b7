/*
 * Reads the typed factory parameters once, at construction, and keeps its own copy of the document
 * beside them. The other members read from that copy, and the investment combos also need the bond
 * yield flag, so the class must declare the document first and the flag before the combos: members
 * are initialised in order of declaration.
 */
#include "engine/simulation/simulation_factory_params.h"

#include <string>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {

namespace {

constexpr int64_t defaultMeanBlockMonths = 180;

DecodedValue<bool> includedUnlessFalse(const Json& params, std::string_view key) {
  return DecodedValue<bool>::of([&] { return jsonread::optionalBool(params, key).value_or(true); });
}

// A boolean flag decides. Without one, the mere presence of a combos array switches the yield on,
// even when it is empty.
bool includesBondYield(const Json& params) {
  const Json* flag = jsonread::find(params, "includeBondYield");
  if (flag != nullptr && flag->is_boolean()) return flag->get<bool>();
  const Json* combos = jsonread::find(params, "bondInvestmentCombos");
  return combos != nullptr && combos->is_array();
}

// A missing key gives 180; zero and negative lengths throw.
int64_t readMeanBlockMonths(const Json& params) {
  const int64_t months = jsonread::optionalWholeNumber(params, "meanBlockMonths").value_or(defaultMeanBlockMonths);
  if (months < 1) {
    throw ArgumentError(invalidArgumentMessage("meanBlockMonths", "Mean block length must be at least one month",
                                               std::to_string(months)),
                        "meanBlockMonths");
  }
  return months;
}

// Unusable values count as missing and do not throw: "4" gives nothing. A cap of 0.5 passes here
// and is ignored later, when the parallelism is worked out.
std::optional<double> finiteNumber(const Json& params, std::string_view key) {
  const Json* value = jsonread::find(params, key);
  if (value == nullptr || !value->is_number() || !jsonread::isFiniteNumber(*value)) return std::nullopt;
  return jsonread::toDouble(*value);
}

}  // namespace

SimulationFactoryParams::SimulationFactoryParams(const Json& document)
    : document_(document),
      assumptions_(simulationfields::objectOrEmpty(document_, "assumptions")),
      includeInflation_(includedUnlessFalse(document_, "includeInflation")),
      includeCapitalGrowth_(includedUnlessFalse(document_, "includeCapitalGrowth")),
      includeBondYield_(includesBondYield(document_)),
      meanBlockMonths_(DecodedValue<int64_t>::of([this] { return readMeanBlockMonths(document_); })),
      investmentCombos_(DecodedValue<HistoricalInvestmentCombos>::of(
          [this] { return HistoricalInvestmentCombos::fromFactoryParams(document_, includeBondYield_); })),
      parallelismCap_(finiteNumber(document_, "parallelismCap")) {}

}  // namespace kestrova::engine
