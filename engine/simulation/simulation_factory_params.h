#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/json.h"
#include "engine/simulation/decoded_value.h"
#include "engine/simulation/historical_investment_combos.h"

namespace kestrova::engine {

// The factory parameters of a simulation scenario, read once from their document. A parameter
// the runs cannot use keeps its error, thrown where the parameter is used: when the runs are
// dealt out, when a worker sets up, or per run.
class SimulationFactoryParams {
 public:
  // No parameters: every default.
  SimulationFactoryParams() : SimulationFactoryParams(Json::object()) {}
  // `document` is the scenario's "factoryParams"; anything but an object holds no parameter.
  static SimulationFactoryParams fromJson(const Json& document) { return SimulationFactoryParams(document); }
  // The document as it was read, unknown keys included.
  const Json& toJson() const { return document_; }

  // The generator documents of a random or fixed market, by assumption key; always an object.
  const Json& assumptions() const { return assumptions_; }
  // Set unless false; TypeError for another kind, which the scenario factory reads as set.
  const DecodedValue<bool>& includeInflation() const { return includeInflation_; }
  const DecodedValue<bool>& includeCapitalGrowth() const { return includeCapitalGrowth_; }
  // "includeBondYield" when it is a flag, else whether bond mixes are listed.
  bool includeBondYield() const { return includeBondYield_; }
  // The mean length of a resampled block: 180 when absent, ArgumentError below 1, the whole
  // number readers' errors for another value.
  const DecodedValue<int64_t>& meanBlockMonths() const { return meanBlockMonths_; }
  // The mixes of the markets a resampled-history scenario includes, with their errors.
  const DecodedValue<HistoricalInvestmentCombos>& investmentCombos() const { return investmentCombos_; }
  // The number under "parallelismCap" when it is a finite one.
  const std::optional<double>& parallelismCap() const { return parallelismCap_; }

 private:
  explicit SimulationFactoryParams(const Json& document);

  Json document_;
  Json assumptions_;
  DecodedValue<bool> includeInflation_;
  DecodedValue<bool> includeCapitalGrowth_;
  bool includeBondYield_;
  DecodedValue<int64_t> meanBlockMonths_;
  DecodedValue<HistoricalInvestmentCombos> investmentCombos_;
  std::optional<double> parallelismCap_;
};

}  // namespace kestrova::engine
