#pragma once

#include "engine/runner/setup/bond_calculator.h"
#include "engine/runner/setup/cash_calculator.h"
#include "engine/runner/setup/financial_calculator.h"
#include "engine/runner/setup/stock_calculator.h"
#include "engine/state/entity.h"
#include "engine/state/entity_type.h"

namespace kestrova::engine {

// The calculator of each kind of holding: cash, stock and bond. Immutable; cheap to make.
class CalculatorRegistry {
 public:
  // The calculator of `type`, or null for a type that no calculator values.
  const FinancialCalculator* getCalculator(EntityType type) const;
  const FinancialCalculator* forEntity(const Entity& entity) const { return getCalculator(entity.entityType()); }
  // Stocks are also valued with an explicit dividend setting.
  const StockCalculator& stock() const { return stock_; }

 private:
  CashCalculator cash_;
  StockCalculator stock_;
  BondCalculator bond_;
};

}  // namespace kestrova::engine
