/*
 * Maps cash, stock and bond to the registry's own calculators, whose addresses hold only while the
 * registry lives.
 */
#include "engine/runner/setup/calculator_registry.h"

namespace kestrova::engine {

const FinancialCalculator* CalculatorRegistry::getCalculator(EntityType type) const {
  switch (type) {
    case EntityType::cash: return &cash_;
    case EntityType::stock: return &stock_;
    case EntityType::bond: return &bond_;
    default: return nullptr;
  }
}

}  // namespace kestrova::engine
