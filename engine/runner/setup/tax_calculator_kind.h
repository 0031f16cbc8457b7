#pragma once

#include <typeinfo>

#include "engine/tax/tax_calculator.h"

namespace kestrova::engine {

class UsTaxRulePackCalculator;

// Tells which of the two calculators a preview prices with: the rule-pack one, the flat one, or
// neither. Previews ask at every settlement, and a cast that fails walks the whole hierarchy; the
// answer follows from the calculator's type alone, so it is worked out once per type and no
// calculator is kept, alive or not.
class TaxCalculatorKind {
 public:
  struct Kind {
    // `calculator` as the rule-pack calculator, or null.
    const UsTaxRulePackCalculator* rulePack = nullptr;
    bool flat = false;
  };

  Kind of(const TaxCalculator& calculator);

 private:
  // The type last told, and what it is.
  const std::type_info* type_ = nullptr;
  bool rulePack_ = false;
  bool flat_ = false;
};

}  // namespace kestrova::engine
