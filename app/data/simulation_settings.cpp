/*
 * Turns stored simulation settings into a value, back into a document, and into the engine's
 * request. Reading starts from the member defaults and replaces them key by key, with helpers for
 * the keys whose absence has a meaning of its own or that older documents spell differently. Edits
 * go through copyWith, which leaves the original untouched. The request is built last: the mode
 * picks the scenario and which assumptions it carries, and the allocation mode decides whether an
 * override mix is sent at all.
 */
#include "app/data/simulation_settings.h"

#include <algorithm>
#include <string_view>
#include <thread>

#include "app/data/terminal_net_worth_criteria.h"
#include "engine/base/json_read.h"

namespace kestrova::app {

using engine::Json;
using engine::PlanExecutionPrecision;
using engine::SimulationRequest;
using engine::SimulationScenarioFactoryType;
namespace jsonread = engine::jsonread;

namespace {

const std::vector<double> reportedPercentiles{10, 25, 50, 75, 90};

// The value named by the text under `key`; `fallback` when it is missing, null or names none.
template <typename E, size_t N>
E readMode(const Json& json, std::string_view key, const engine::EnumNames<E, N>& names, E fallback) {
  // Only a text that names no value falls back quietly; a value that is not a text fails in the
  // read itself.
  const std::optional<std::string> name = jsonread::optionalString(json, key);
  if (!name) return fallback;
  return names.parse(*name).value_or(fallback);
}

// Three cases: a known name is taken as it is, an unknown name gives recommended even beside a
// stored parallelism, and without a name the presence of "parallelism" decides.
SimulationParallelismMode readParallelismMode(const Json& json) {
  // Documents from before the mode was stored hold only a parallelism, which the user had set.
  const SimulationParallelismMode unnamed =
      json.contains("parallelism") ? SimulationParallelismMode::manual : SimulationParallelismMode::recommended;
  if (jsonread::isAbsent(json, "parallelismMode")) return unnamed;
  return readMode(json, "parallelismMode", simulationParallelismModeNames, SimulationParallelismMode::recommended);
}

// Older documents name the precision "precision".
PlanExecutionPrecision readExecutionPrecision(const Json& json) {
  // The older key is looked at only when the newer one is absent. An "executionPrecision" of the
  // wrong kind, such as a text, therefore gives the default interval of 12 and does not fall
  // through to "precision".
  const Json* value =
      jsonread::find(json, jsonread::isAbsent(json, "executionPrecision") ? "precision" : "executionPrecision");
  if (value == nullptr || !value->is_object()) return PlanExecutionPrecision::interval(12);
  return PlanExecutionPrecision::fromJson(*value);
}

// Tells a missing key from a null one. A document without the key gets the default seed 42, while
// a stored null means that the user wants no seed; treating both alike would make unseeded
// simulations repeatable after a reload.
std::optional<int64_t> readRandomSeed(const Json& json) {
  if (!json.contains("randomSeed")) return SimulationSettings{}.randomSeed;
  return jsonread::optionalWholeNumber(json, "randomSeed");
}

// Parameters for the resampled mode alone. The three include flags are fixed; only the combos come
// from the settings.
Json resampledFactoryParams(const SimulationSettings& settings) {
  return {{"includeInflation", true},
          {"includeCapitalGrowth", true},
          {"includeBondYield", true},
          {"stockInvestmentCombos", historicalInvestmentCombosJson(settings.stockInvestmentCombos)},
          {"bondInvestmentCombos", historicalInvestmentCombosJson(settings.bondInvestmentCombos)}};
}

// Starts with what both modes share, then fills in the rest by mode. The id is built from the
// mode's stored name, so renaming a mode there changes the scenario id too.
engine::SimulationScenario scenarioOf(const SimulationSettings& settings) {
  engine::SimulationScenario scenario{.id = "ui-" + std::string(jsonName(settings.mode)),
                                      .runCount = settings.runCount};
  switch (settings.mode) {
    case SimulationMode::random:
      scenario.name = "Random Annual Rate";
      scenario.factoryType = SimulationScenarioFactoryType::randomAnnualRate;
      // The full set of assumptions goes along here, since this mode draws its rates from them.
      scenario.assumptionOverrides = settings.assumptions.toEngineOverrides();
      break;
    case SimulationMode::resampled:
      scenario.name = "Resampled History";
      scenario.factoryType = SimulationScenarioFactoryType::historicalBlockBootstrap;
      scenario.factoryParams = engine::SimulationFactoryParams::fromJson(resampledFactoryParams(settings));
      // History supplies every other rate.
      scenario.assumptionOverrides = {{"bondInterestYield", settings.assumptions.bondInterestYield}};
      break;
  }
  return scenario;
}

}  // namespace

int64_t SimulationSettings::recommendedParallelism() {
  // The standard library may report 0 processors when the count is unknown; the lower limit of 1
  // covers that case as well.
  return recommendedParallelismFor(static_cast<int64_t>(std::thread::hardware_concurrency()));
}

int64_t SimulationSettings::recommendedParallelismFor(int64_t processorCount) {
  // Integer division comes first: 8 processors give 4 - 1 = 3, and 9 give 3 too. With 2 the result
  // would be 0 and with 0 it would be -1, so both are raised to 1.
  return std::max<int64_t>(processorCount / 2 - 1, 1);
}

SimulationSettings SimulationSettings::fromJson(const Json& json) {
  SimulationSettings settings;
  settings.mode = readMode(json, "mode", simulationModeNames, SimulationMode::random);
  settings.parallelismMode = readParallelismMode(json);
  settings.investmentAllocationMode =
      readMode(json, "investmentAllocationMode", simulationInvestmentAllocationModeNames,
               SimulationInvestmentAllocationMode::accountSettings);
  settings.stockInvestmentCombos =
      readHistoricalInvestmentCombos(jsonread::find(json, "stockInvestmentCombos"), defaultStockInvestmentCombos());
  settings.bondInvestmentCombos =
      readHistoricalInvestmentCombos(jsonread::find(json, "bondInvestmentCombos"), defaultBondInvestmentCombos());
  // Without an assumptions object the member defaults stay, including a bond interest yield of
  // 0.035. An empty object is not the same: its reader derives that yield from the bond yield's
  // mean and gives 0.05.
  if (const Json* assumptions = jsonread::find(json, "assumptions"); assumptions && assumptions->is_object()) {
    settings.assumptions = SimulationAssumptionsSettings::fromJson(*assumptions);
  }
  // No stored mix stays none here; the fallback mix is put in only when the request is built, so
  // it is not written back as if the user had chosen it.
  if (const Json* mix = jsonread::find(json, "investmentAllocationOverride"); mix && mix->is_object()) {
    settings.investmentAllocationOverride = SimulationInvestmentAllocationSettings::fromJson(*mix);
  }
  settings.planId = jsonread::optionalString(json, "planId").value_or("");
  settings.runCount = jsonread::optionalWholeNumber(json, "runCount").value_or(settings.runCount);
  settings.randomSeed = readRandomSeed(json);
  // A missing count takes this machine's recommendation, not the member default of 4.
  settings.parallelism = jsonread::optionalWholeNumber(json, "parallelism").value_or(recommendedParallelism());
  settings.executionPrecision = readExecutionPrecision(json);
  settings.terminalNetWorthFloor = jsonread::optionalNumber(json, "terminalNetWorthFloor");
  return settings;
}

Json SimulationSettings::toJson() const {
  Json json{{"planId", planId},
            {"mode", jsonName(mode)},
            {"runCount", runCount},
            {"randomSeed", randomSeed ? Json(*randomSeed) : Json(nullptr)},
            {"parallelismMode", jsonName(parallelismMode)},
            {"parallelism", parallelism},
            {"executionPrecision", executionPrecision.toJson()},
            {"investmentAllocationMode", jsonName(investmentAllocationMode)}};
  // The override mix and the net worth floor are left out when unset, unlike the seed: for these
  // two a missing key already reads back as none.
  if (investmentAllocationOverride) json["investmentAllocationOverride"] = investmentAllocationOverride->toJson();
  json["assumptions"] = assumptions.toJson();
  json["stockInvestmentCombos"] = historicalInvestmentCombosJson(stockInvestmentCombos);
  json["bondInvestmentCombos"] = historicalInvestmentCombosJson(bondInvestmentCombos);
  if (terminalNetWorthFloor) json["terminalNetWorthFloor"] = *terminalNetWorthFloor;
  return json;
}

SimulationSettings SimulationSettings::copyWith(const Patch& patch) const {
  SimulationSettings copy = *this;
  if (patch.mode) copy.mode = *patch.mode;
  if (patch.runCount) copy.runCount = *patch.runCount;
  // An empty optional in the patch means "keep", so it cannot also ask for no seed. The flag
  // carries that request, and testing it first lets it win over a value.
  if (patch.clearRandomSeed) {
    copy.randomSeed.reset();
  } else if (patch.randomSeed) {
    copy.randomSeed = patch.randomSeed;
  }
  if (patch.investmentAllocationMode) copy.investmentAllocationMode = *patch.investmentAllocationMode;
  // There is no clear flag for the mix. Turning the override off is done through the allocation
  // mode, which leaves the mix in place for later.
  if (patch.investmentAllocationOverride) copy.investmentAllocationOverride = patch.investmentAllocationOverride;
  if (patch.assumptions) copy.assumptions = *patch.assumptions;
  if (patch.stockInvestmentCombos) copy.stockInvestmentCombos = *patch.stockInvestmentCombos;
  if (patch.bondInvestmentCombos) copy.bondInvestmentCombos = *patch.bondInvestmentCombos;
  // Same scheme as the seed: the flag removes the floor, a value replaces it, and neither keeps
  // it.
  if (patch.clearTerminalNetWorthFloor) {
    copy.terminalNetWorthFloor.reset();
  } else if (patch.terminalNetWorthFloor) {
    copy.terminalNetWorthFloor = patch.terminalNetWorthFloor;
  }
  return copy;
}

SimulationRequest SimulationSettings::toSimulationRequest() const {
  // The stored parallelism and its mode are not consulted; the count is worked out afresh on the
  // machine that runs the simulation. An unset seed or floor is passed on as none.
  SimulationRequest request{.scenario = scenarioOf(*this),
                            .criteria = terminalNetWorthCriteria(terminalNetWorthFloor),
                            .percentiles = reportedPercentiles,
                            .execution = {.parallelism = recommendedParallelism(),
                                          .executionModel = engine::SimulationExecutionModel::isolate,
                                          .retainRunSnapshots = false,
                                          .retainRunSummaries = false,
                                          .retainYearlyNetWorth = true,
                                          .precision = executionPrecision},
                            .baseSeed = randomSeed};
  // A stored mix has no effect while the accounts' own settings are in use. With the override on
  // and no mix stored, the request gets 0.6 stock, 0.3 bond and 0.1 cash.
  if (investmentAllocationMode == SimulationInvestmentAllocationMode::overrideAllInvestmentAccounts) {
    request.investmentAllocationOverride =
        investmentAllocationOverride.value_or(SimulationInvestmentAllocationSettings::fallback()).toEngineOverride();
  }
  return request;
}

}  // namespace kestrova::app
