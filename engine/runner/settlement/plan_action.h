#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/json.h"
#include "engine/tax/plan_action_category.h"

namespace kestrova::engine {

class PlanAction;
// Actions are immutable once reported and shared with the tax processor of their year.
using PlanActionPtr = std::shared_ptr<const PlanAction>;

// One taxable flow of a run (an income paid, an expense paid, interest, dividends, stock
// growth) as it is reported to the tax processor of its year.
class PlanAction {
 public:
  virtual ~PlanAction() = default;

  // Identifies the flow; income and expense handlers use the entity's id.
  std::string eventId;
  PlanActionCategory category = PlanActionCategory::income;
  // The amount of this occurrence.
  double amount = 0;
  // Free facts for the tax processor ("incomeType", "sourceName", ...), a JSON object in
  // insertion order.
  Json details = Json::object();

  // The concrete record's type name, as toString writes it.
  virtual std::string_view typeName() const = 0;

  // "RecordPeriodIncome(eventId: salary-1, category: income, amount: 5000.0)".
  std::string toString() const;

 protected:
  PlanAction(std::string eventId, PlanActionCategory category, double amount, Json details);
  PlanAction(const PlanAction&) = default;
  PlanAction(PlanAction&&) = default;
  PlanAction& operator=(const PlanAction&) = default;
  PlanAction& operator=(PlanAction&&) = default;
};

}  // namespace kestrova::engine
