#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "engine/base/json.h"
#include "engine/simulation/simulation_criterion_config.h"
#include "engine/simulation/simulation_execution_options.h"
#include "engine/simulation/simulation_investment_allocation_override.h"
#include "engine/simulation/simulation_scenario.h"

namespace kestrova::engine {

// One request for a simulation of a plan.
struct SimulationRequest {
  // The most runs one request may ask for: a scenario's runs are made up front and every run's
  // result is held until the simulation ends.
  static constexpr int64_t maxRunCount = 100'000;

  SimulationScenario scenario;
  std::vector<SimulationCriterionConfig> criteria;
  // Percentages from 0 to 100, in the order their figures are reported.
  std::vector<double> percentiles;
  SimulationExecutionOptions execution;
  std::optional<int64_t> baseSeed;
  std::optional<SimulationInvestmentAllocationOverride> investmentAllocationOverride;
  // Restricts the simulation to these run indices.
  std::optional<std::set<int64_t>> runIndexSubset;

  // Reads the document, taking "randomSeed" as the base seed where given, and validates it.
  // Throws ArgumentError with the first broken rule's message, TypeError for a value of the
  // wrong kind, FormatError for a document nested too deeply.
  static SimulationRequest fromJson(const Json& json);
  // Checks the rules in their fixed order; throws ArgumentError at the first broken one.
  void validate() const;
  // Writes "baseSeed" (never "randomSeed") and the run subset ascending; does not validate.
  Json toJson() const;
};

}  // namespace kestrova::engine
