/*
 * Reads and writes the label and id prefix pair of a tax expense; both keys are required and share
 * one error message.
 */
#include "engine/tax/rules/tax_expense_descriptor.h"

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

TaxExpenseDescriptor TaxExpenseDescriptor::fromJson(const Json& object) {
  const Json* label = member(object, "label");
  const Json* idPrefix = member(object, "id_prefix");
  // Only presence and type are checked, so an empty string is accepted for either key.
  if (label == nullptr || !label->is_string() || idPrefix == nullptr || !idPrefix->is_string()) {
    throw FormatError("Tax expense descriptor requires \"label\" and \"id_prefix\"");
  }
  return {label->get<std::string>(), idPrefix->get<std::string>()};
}

Json TaxExpenseDescriptor::toJson() const {
  return Json{{"label", label}, {"id_prefix", idPrefix}};
}

}  // namespace kestrova::engine
