/*
 * Reads a state pipeline from JSON and writes it back. The starting base is required, the six
 * adjustment lists and the income classes are optional, and empty parts are left out on writing.
 */
#include "engine/tax/rules/tax_computation_pipeline.h"

#include <array>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {
namespace {

using Field = TaxAdjustmentListField<TaxComputationPipeline>;
// Both directions loop over this table, so a list missing from it would be neither read nor
// written. Its order is the order of the written keys.
constexpr std::array<Field, 6> adjustmentLists{{
    {"subtractions", &TaxComputationPipeline::subtractions},
    {"deductions", &TaxComputationPipeline::deductions},
    {"exemptions", &TaxComputationPipeline::exemptions},
    {"addbacks", &TaxComputationPipeline::addbacks},
    {"credits", &TaxComputationPipeline::credits},
    {"surtaxes", &TaxComputationPipeline::surtaxes},
}};

}  // namespace

TaxComputationPipeline TaxComputationPipeline::fromJson(const Json& object) {
  const std::string* startingBase = nonEmptyText(member(object, "starting_base"));
  // Absent, empty and non-text values all end here; unknown text fails in the next call with its
  // own message.
  if (startingBase == nullptr) throw FormatError("state_pipeline requires starting_base");
  TaxComputationPipeline pipeline;
  pipeline.startingBase = taxBaseSourceFromConfigKey(*startingBase);
  // With an empty prefix, errors name the bare key, as in "credits must be a list".
  readAdjustmentLists(object, adjustmentLists, "", pipeline);
  const Json* incomeClasses = member(object, "income_classes");
  if (incomeClasses != nullptr && !incomeClasses->is_null()) {
    pipeline.incomeClasses = TaxIncomeClassSchedule::fromJson(ensureMap(incomeClasses, "income_classes"));
  }
  return pipeline;
}

Json TaxComputationPipeline::toJson() const {
  Json json = Json::object();
  json["starting_base"] = jsonName(startingBase);
  writeAdjustmentLists(json, adjustmentLists, *this);
  if (incomeClasses) json["income_classes"] = incomeClasses->toJson();
  return json;
}

}  // namespace kestrova::engine
