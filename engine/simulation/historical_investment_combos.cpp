/*
 * Reads the stock and bond mixes from a scenario's JSON parameters and refuses a list it cannot
 * use. fromFactoryParams picks the key for a market, and parseCombos turns that list into combos,
 * checking an element's column against the market's fixed names before its weight.
 * validateInvestmentCombos sees the mix once the list is complete, so a bad element is reported
 * ahead of a fault in the weights as a whole.
 */
#include "engine/simulation/historical_investment_combos.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"

namespace kestrova::engine {

namespace {

constexpr std::array<std::string_view, 12> stockColumns{"sp500",    "total_market", "stock_d1", "stock_d2",
                                                        "stock_d3", "stock_d4",     "stock_d5", "stock_d6",
                                                        "stock_d7", "stock_d8",     "stock_d9", "stock_d10"};
constexpr std::array<std::string_view, 4> bondColumns{"bond_5y", "bond_10y", "bond_30y", "t_bill"};

// A key that is present but holds no list counts as absent, so a "stockInvestmentCombos" of null
// falls back to the older key.
bool isListUnder(const Json& params, std::string_view key) {
  const Json* value = jsonread::find(params, key);
  return value != nullptr && value->is_array();
}

template <size_t N>
std::vector<InvestmentCombo> parseCombos(const Json& params, const std::string& name,
                                         const std::array<std::string_view, N>& allowedColumns) {
  const Json* list = jsonread::find(params, name);
  if (list == nullptr || !list->is_array() || list->empty()) {
    throw ArgumentError("historicalBlockBootstrap requires non-empty factoryParams." + name);
  }
  std::vector<InvestmentCombo> combos;
  for (const Json& element : *list) {
    // An element that is no object is read as an empty one, so it fails with the columnName
    // message below.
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

}  // namespace

HistoricalInvestmentCombos HistoricalInvestmentCombos::fromFactoryParams(const Json& factoryParams,
                                                                         bool includeBondYield) {
  HistoricalInvestmentCombos combos;
  if (jsonread::optionalBool(factoryParams, "includeCapitalGrowth").value_or(true)) {
    // An empty new-style list is still chosen here, and parseCombos then rejects it under its own
    // name instead of falling back.
    const std::string name =
        isListUnder(factoryParams, "stockInvestmentCombos") ? "stockInvestmentCombos" : "investmentCombos";
    combos.stocks = parseCombos(factoryParams, name, stockColumns);
  }
  if (includeBondYield) combos.bonds = parseCombos(factoryParams, "bondInvestmentCombos", bondColumns);
  return combos;
}

}  // namespace kestrova::engine
