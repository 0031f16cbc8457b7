#include "engine/runner/setup/auto_investment_contexts.h"

#include <memory>

namespace kestrova::engine {

OrderedMap<std::string, AutoInvestmentContext> freshAutoInvestmentContexts(const FinancialPlan& plan) {
  OrderedMap<std::string, AutoInvestmentContext> contexts;
  for (const AutoInvestmentPtr& investment : plan.autoInvestments) {
    auto incomePercentage = std::dynamic_pointer_cast<const IncomePercentageAutoInvestment>(investment);
    if (incomePercentage) contexts.insertOrAssign(investment->id, {incomePercentage, 0.0});
  }
  return contexts;
}

}  // namespace kestrova::engine
