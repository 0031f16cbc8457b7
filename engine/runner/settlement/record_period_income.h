#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"
#include "engine/runner/settlement/plan_action.h"
#include "engine/state/entity_type.h"
#include "engine/tax/tax_treatment.h"

namespace kestrova::engine {

struct RecordPeriodIncomeParams {
  std::string eventId;
  PlanActionCategory category = PlanActionCategory::income;
  double amount = 0;
  Json details = Json::object();
  std::string entityId;
  std::string name;
  EntityType entityType = EntityType::income;
  // The entity the flow was generated from, when there is one.
  std::optional<std::string> sourceEntityId;
  TaxTreatment taxTreatment = TaxTreatment::unknown;
};

// The record of one flow of an entity: incomes are reported as (income, taxable), expenses
// as (expense, unknown).
class RecordPeriodIncome : public PlanAction {
 public:
  explicit RecordPeriodIncome(RecordPeriodIncomeParams params);

  std::string entityId;
  std::string name;
  EntityType entityType;
  std::optional<std::string> sourceEntityId;
  TaxTreatment taxTreatment;

  std::string_view typeName() const override { return "RecordPeriodIncome"; }
};

}  // namespace kestrova::engine
