/*
 * Reads and writes a list of named, weighted investment columns as JSON. The reader is strict
 * about the shape of an entry but lenient about an empty result, in which case it returns the
 * caller's fallback.
 */
#include "app/data/historical_investment_combo_setting.h"

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"

namespace kestrova::app {

using engine::Json;

Json HistoricalInvestmentComboSetting::toJson() const {
  return {{"columnName", columnName}, {"weight", weight}};
}

std::vector<HistoricalInvestmentComboSetting> readHistoricalInvestmentCombos(
    const Json* list, const std::vector<HistoricalInvestmentComboSetting>& fallback) {
  if (list == nullptr || !list->is_array()) return fallback;
  std::vector<HistoricalInvestmentComboSetting> combos;
  for (const Json& entry : *list) {
    // One entry that is not an object fails the whole read, even when others are usable.
    if (!entry.is_object()) throw engine::TypeError("investment combo must be a JSON object.");
    // A missing name becomes the empty text and so is dropped below; a missing weight counts as
    // 1.0.
    HistoricalInvestmentComboSetting combo{
        .columnName = engine::jsonread::optionalString(entry, "columnName").value_or(""),
        .weight = engine::jsonread::optionalNumber(entry, "weight").value_or(1.0)};
    // The name is kept as stored; only its blankness is judged.
    if (!engine::trim(combo.columnName).empty()) combos.push_back(std::move(combo));
  }
  // A list whose entries all have blank names, or an empty list, gives the fallback, so a stored
  // empty list does not read back as "no combos" unless the fallback is empty too.
  return combos.empty() ? fallback : combos;
}

Json historicalInvestmentCombosJson(const std::vector<HistoricalInvestmentComboSetting>& combos) {
  Json list = Json::array();
  for (const HistoricalInvestmentComboSetting& combo : combos) list.push_back(combo.toJson());
  return list;
}

}  // namespace kestrova::app
