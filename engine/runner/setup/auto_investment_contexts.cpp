/*
 * Collects a plan's income-percentage investments into a table by id, each starting from an amount
 * of 0.0, and finds the position of an id in such a table by walking it in order.
 */
#include "engine/runner/setup/auto_investment_contexts.h"

#include <memory>

namespace kestrova::engine {

OrderedMap<std::string, AutoInvestmentContext> freshAutoInvestmentContexts(const FinancialPlan& plan) {
  OrderedMap<std::string, AutoInvestmentContext> contexts;
  for (const AutoInvestmentPtr& investment : plan.autoInvestments) {
    auto incomePercentage = std::dynamic_pointer_cast<const IncomePercentageAutoInvestment>(investment);
    // The cast gives null for other sorts of investment, which are skipped and leave no gap in the
    // places.
    if (incomePercentage) contexts.insertOrAssign(investment->id, {incomePercentage, 0.0});
  }
  return contexts;
}

std::optional<size_t> autoInvestmentContextPlace(const OrderedMap<std::string, AutoInvestmentContext>& contexts,
                                                 const std::string& id) {
  size_t place = 0;
  for (const auto& [contextId, context] : contexts) {
    if (contextId == id) return place;
    ++place;
  }
  return std::nullopt;
}

}  // namespace kestrova::engine
