#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "engine/tax/rules/tax_fact_reference.h"

namespace kestrova::engine {

// The supplied values one computation has; a rule naming one it lacks cannot be evaluated.
class TaxSuppliedValues {
 public:
  void supply(TaxSuppliedValue name, double value) { values_[static_cast<size_t>(name)] = value; }
  const std::optional<double>& of(TaxSuppliedValue name) const { return values_[static_cast<size_t>(name)]; }

 private:
  std::array<std::optional<double>, taxSuppliedValueNames.names.size()> values_;
};

}  // namespace kestrova::engine
