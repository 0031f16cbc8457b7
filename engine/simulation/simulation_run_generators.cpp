#include "engine/simulation/simulation_run_generators.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/simulation/historical_dividend_yield_generator.h"
#include "engine/simulation/historical_inflation_generator.h"
#include "engine/simulation/historical_path.h"
#include "engine/simulation/historical_performance_generators.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {

namespace {

constexpr std::string_view historicalName = "historicalBlockBootstrap";
constexpr std::array<std::string_view, 12> stockColumns{"sp500",    "total_market", "stock_d1", "stock_d2",
                                                        "stock_d3", "stock_d4",     "stock_d5", "stock_d6",
                                                        "stock_d7", "stock_d8",     "stock_d9", "stock_d10"};
constexpr std::array<std::string_view, 4> bondColumns{"bond_5y", "bond_10y", "bond_30y", "t_bill"};

bool isHistorical(const SimulationScenario& scenario) {
  return scenario.factoryType == SimulationScenarioFactoryType::historicalBlockBootstrap;
}

// A flag of the factory parameters that counts as set when absent.
bool includedUnlessFalse(const Json& params, std::string_view key) {
  return jsonread::optionalBool(params, key).value_or(true);
}

// "includeBondYield" when it is a flag, else whether bond mixes are listed.
bool includesBondYield(const Json& params) {
  const Json* flag = jsonread::find(params, "includeBondYield");
  if (flag != nullptr && flag->is_boolean()) return flag->get<bool>();
  const Json* combos = jsonread::find(params, "bondInvestmentCombos");
  return combos != nullptr && combos->is_array();
}

bool isListUnder(const Json& params, std::string_view key) {
  const Json* value = jsonread::find(params, key);
  return value != nullptr && value->is_array();
}

template <size_t N>
std::vector<InvestmentCombo> parseCombos(const Json& params, const std::string& name,
                                         const std::array<std::string_view, N>& allowedColumns) {
  const Json* list = jsonread::find(params, name);
  if (list == nullptr || !list->is_array() || list->empty()) {
    throw ArgumentError(std::string(historicalName) + " requires non-empty factoryParams." + name);
  }
  std::vector<InvestmentCombo> combos;
  for (const Json& element : *list) {
    const Json item = element.is_object() ? element : Json::object();
    const Json* column = jsonread::find(item, "columnName");
    const std::string columnName = column != nullptr && column->is_string() ? trim(column->get<std::string>()) : "";
    if (columnName.empty()) throw ArgumentError(name + "[].columnName must be non-empty");
    if (std::ranges::find(allowedColumns, columnName) == allowedColumns.end()) {
      throw ArgumentError(name + "[].columnName \"" + columnName + "\" is not supported");
    }
    const Json* weight = jsonread::find(item, "weight");
    if (weight == nullptr || !weight->is_number()) throw ArgumentError(name + "[].weight must be numeric");
    combos.emplace_back(columnName, jsonread::toDouble(*weight));
  }
  validateInvestmentCombos(combos);
  return combos;
}

// A run parameter read as a whole number; none when it is not a number.
std::optional<int64_t> wholeRunParam(const Json& runParams, std::string_view key) {
  const Json* value = jsonread::find(runParams, key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return jsonread::toWholeNumber(*value, key);
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The rate of the plan's first constant dividend yield, the yield of months without one.
double dividendYieldFallback(const std::vector<AssumptionGeneratorPtr>& planGenerators) {
  for (const AssumptionGeneratorPtr& generator : planGenerators) {
    if (const auto* constant = dynamic_cast<const ConstantDividendYieldGenerator*>(generator.get())) {
      return constant->rate();
    }
  }
  return 0.0;
}

// Each later generator replaces every earlier one of its kind and goes to the end.
void overlay(std::vector<AssumptionGeneratorPtr>& generators, const std::vector<AssumptionGeneratorPtr>& replacements) {
  for (const AssumptionGeneratorPtr& replacement : replacements) {
    const AssumptionKind kind = replacement->assumptionType();
    std::erase_if(generators,
                  [kind](const AssumptionGeneratorPtr& generator) { return generator->assumptionType() == kind; });
    generators.push_back(replacement);
  }
}

}  // namespace

HistoricalInvestmentCombos HistoricalInvestmentCombos::parse(const SimulationScenario& scenario) {
  HistoricalInvestmentCombos combos;
  if (!isHistorical(scenario)) return combos;
  const Json& params = scenario.factoryParams;
  if (includedUnlessFalse(params, "includeCapitalGrowth")) {
    const std::string name =
        isListUnder(params, "stockInvestmentCombos") ? "stockInvestmentCombos" : "investmentCombos";
    combos.stocks = parseCombos(params, name, stockColumns);
  }
  if (includesBondYield(params)) combos.bonds = parseCombos(params, "bondInvestmentCombos", bondColumns);
  return combos;
}

SimulationRunGenerators::SimulationRunGenerators(const FinancialPlan& plan, SimulationScenario scenario,
                                                 const std::optional<std::string>& historicalDatasetBaseDirectory)
    : planStart_(plan.startDate),
      planEnd_(plan.endDate),
      scenario_(std::move(scenario)),
      marshaller_(buildDefaultAssumptionMarshaller(plan.startDate)),
      planAssumptions_(plan.toJson()["assumptions"]),
      combos_(HistoricalInvestmentCombos::parse(scenario_)),
      datasetFolder_(historicalDatasetBaseDirectory) {}

std::vector<AssumptionGeneratorPtr> SimulationRunGenerators::build(const SimulationRunAssignment& runAssignment) const {
  std::vector<AssumptionGeneratorPtr> generators = marshaller_.parseAssumptions(planAssumptions_);
  overlay(generators, marketGenerators(runAssignment, generators));
  if (!scenario_.assumptionOverrides.empty()) overlay(generators, scenario_.parseOverrideGenerators(marshaller_));
  return generators;
}

std::vector<AssumptionGeneratorPtr> SimulationRunGenerators::marketGenerators(
    const SimulationRunAssignment& runAssignment, const std::vector<AssumptionGeneratorPtr>& planGenerators) const {
  switch (scenario_.factoryType) {
    case SimulationScenarioFactoryType::deterministic: return deterministicGenerators();
    case SimulationScenarioFactoryType::randomAnnualRate:
      return marshaller_.parseAssumptions(simulationfields::objectOrEmpty(scenario_.factoryParams, "assumptions"));
    case SimulationScenarioFactoryType::historicalBlockBootstrap:
      return historicalGenerators(runAssignment, planGenerators);
  }
  return {};
}

std::vector<AssumptionGeneratorPtr> SimulationRunGenerators::deterministicGenerators() const {
  std::vector<AssumptionGeneratorPtr> generators =
      marshaller_.parseAssumptions(simulationfields::objectOrEmpty(scenario_.factoryParams, "assumptions"));
  for (const AssumptionGeneratorPtr& generator : generators) {
    const auto* stored = dynamic_cast<const JsonAssumptionGenerator*>(generator.get());
    if (stored != nullptr && lowerAscii(stored->generatorType()) == "random") {
      throw ArgumentError("Deterministic scenario cannot include random generator for " +
                          std::string(assumptionTypeName(stored->assumptionType())));
    }
  }
  return generators;
}

std::vector<AssumptionGeneratorPtr> SimulationRunGenerators::historicalGenerators(
    const SimulationRunAssignment& runAssignment, const std::vector<AssumptionGeneratorPtr>& planGenerators) const {
  const Json& params = scenario_.factoryParams;
  const bool includeInflation = includedUnlessFalse(params, "includeInflation");
  const bool includeCapitalGrowth = includedUnlessFalse(params, "includeCapitalGrowth");
  const bool includeBondYield = includesBondYield(params);

  const int64_t planMonths = (planEnd_.year() - planStart_.year()) * 12 + planEnd_.month() - planStart_.month();
  if (planMonths < 0) throw ArgumentError("Plan duration must be positive for simulation");
  if (!runAssignment.seed) {
    throw ArgumentError(std::string(historicalName) +
                        " runSpec.seed is required; unseeded runs would redraw their blocks on every evaluation");
  }
  const auto datasetMinMonthIndex = wholeRunParam(runAssignment.runParams, "datasetMinMonthIndex");
  const auto datasetMonths = wholeRunParam(runAssignment.runParams, "datasetMonths");
  if (!datasetMinMonthIndex || !datasetMonths) {
    throw ArgumentError(std::string(historicalName) +
                        " runSpec.runParams requires datasetMinMonthIndex and datasetMonths");
  }
  const int64_t version = wholeRunParam(runAssignment.runParams, "bootstrapVersion").value_or(1);
  if (version != 1 && version != 2) {
    throw ArgumentError("Unsupported " + std::string(historicalName) + " bootstrapVersion: " + std::to_string(version));
  }
  const int64_t meanBlockMonths = wholeRunParam(runAssignment.runParams, "meanBlockMonths").value_or(180);
  const int64_t prehistoryMonths =
      version == 2 ? wholeRunParam(runAssignment.runParams, "prehistoryMonths").value_or(12) : 0;
  const auto path = std::make_shared<HistoricalPath>(HistoricalPath::bootstrap(
      *datasetMinMonthIndex, *datasetMonths, planMonths + 1, meanBlockMonths, prehistoryMonths, *runAssignment.seed));

  std::vector<AssumptionGeneratorPtr> generators;
  if (includeInflation) {
    generators.push_back(std::make_shared<HistoricalInflationGenerator>(path, planStart_, datasetFolder_));
  }
  if (includeCapitalGrowth) {
    if (!combos_.stocks || combos_.stocks->empty()) {
      throw ArgumentError(std::string(historicalName) + " requires non-empty factoryParams.stockInvestmentCombos");
    }
    auto dividendYield = std::make_shared<HistoricalDividendYieldGenerator>(
        path, planStart_, dividendYieldFallback(planGenerators), datasetFolder_);
    generators.push_back(dividendYield);
    generators.push_back(std::make_shared<HistoricalCapitalGrowthRateGenerator>(*combos_.stocks, path, planStart_,
                                                                                datasetFolder_, dividendYield));
  }
  if (includeBondYield) {
    if (!combos_.bonds || combos_.bonds->empty()) {
      throw ArgumentError(std::string(historicalName) + " requires non-empty factoryParams.bondInvestmentCombos");
    }
    generators.push_back(
        std::make_shared<HistoricalBondYieldGenerator>(*combos_.bonds, path, planStart_, datasetFolder_));
  }
  return generators;
}

}  // namespace kestrova::engine
