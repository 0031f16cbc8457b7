/*
 * Defines the tax treatments of a record and converts them to and from their names through one
 * shared table.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// How the tax processor treats a derived income record.
enum class TaxTreatment { taxable, taxDeferred, taxFree, unknown };

// The names follow the order of the enumerators and 4 is their count, so a new treatment has to be
// added in both places.
inline constexpr EnumNames<TaxTreatment, 4> taxTreatmentNames{"TaxTreatment",
                                                              {"taxable", "taxDeferred", "taxFree", "unknown"}};

inline std::string_view jsonName(TaxTreatment value) {
  return taxTreatmentNames.name(value);
}
inline std::string textForm(TaxTreatment value) {
  return taxTreatmentNames.textForm(value);
}
inline std::optional<TaxTreatment> parseTaxTreatment(std::string_view text) {
  return taxTreatmentNames.parse(text);
}

}  // namespace kestrova::engine
