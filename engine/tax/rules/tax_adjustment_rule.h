#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/tax/rules/tax_rule_reading.h"
#include "engine/tax/rules/tax_value_rule.h"

namespace kestrova::engine {

// One step of a state or local pipeline. `name` and `component` only describe the step.
struct TaxAdjustmentRule {
  std::optional<std::string> name;
  std::optional<std::string> component;
  TaxValueRule amount;

  // A bare number is an unnamed constant step; otherwise an object that requires "amount".
  static TaxAdjustmentRule fromJson(const Json& value, std::string_view path);
  Json toJson() const;
};

// Absent or null → empty; a list → one step per member, each read with `path`; otherwise
// "<path> must be a list".
std::vector<TaxAdjustmentRule> parseAdjustmentList(const Json* value, std::string_view path);
Json adjustmentListToJson(const std::vector<TaxAdjustmentRule>& adjustments);

// One adjustment list of a pipeline type: its JSON key and its field.
template <typename Pipeline>
struct TaxAdjustmentListField {
  std::string_view key;
  std::vector<TaxAdjustmentRule> Pipeline::*list;
};

// Reads every list of `fields` from its key; the error path is `pathPrefix` and the key.
template <typename Pipeline, size_t N>
void readAdjustmentLists(const Json& object, const std::array<TaxAdjustmentListField<Pipeline>, N>& fields,
                         std::string_view pathPrefix, Pipeline& pipeline) {
  for (const auto& field : fields) {
    pipeline.*field.list =
        parseAdjustmentList(member(object, field.key), std::string(pathPrefix) + std::string(field.key));
  }
}

// Writes every list of `fields` that is not empty under its key.
template <typename Pipeline, size_t N>
void writeAdjustmentLists(Json& json, const std::array<TaxAdjustmentListField<Pipeline>, N>& fields,
                          const Pipeline& pipeline) {
  for (const auto& field : fields) {
    const auto& list = pipeline.*field.list;
    if (!list.empty()) json[std::string(field.key)] = adjustmentListToJson(list);
  }
}

}  // namespace kestrova::engine
