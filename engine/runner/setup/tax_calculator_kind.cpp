#include "engine/runner/setup/tax_calculator_kind.h"

#include "engine/tax/simple_flat_tax_calculator.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"

namespace kestrova::engine {

TaxCalculatorKind::Kind TaxCalculatorKind::of(const TaxCalculator& calculator) {
  const std::type_info& type = typeid(calculator);
  if (type_ == nullptr || *type_ != type) {
    type_ = &type;
    rulePack_ = dynamic_cast<const UsTaxRulePackCalculator*>(&calculator) != nullptr;
    // Neither kind derives from the other.
    flat_ = !rulePack_ && dynamic_cast<const SimpleFlatTaxCalculator*>(&calculator) != nullptr;
  }
  // Every calculator of a type that is the rule-pack one is one.
  return {.rulePack = rulePack_ ? static_cast<const UsTaxRulePackCalculator*>(&calculator) : nullptr, .flat = flat_};
}

}  // namespace kestrova::engine
