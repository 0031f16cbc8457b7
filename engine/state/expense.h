#pragma once

#include <memory>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/state/flow_entity.h"
#include "engine/state/income_type.h"

namespace kestrova::engine {

struct ExpenseParams {
  std::string id;
  std::string name;
  double value = 0;
  ExpenseType type = ExpenseType::livingExpense;
  double annualAmount = 0;
  Frequency frequency = Frequency::monthly;
  EntityPtr generatedFrom;
  std::optional<double> inflationAdjustedValue;  // defaults to value
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
  std::optional<int64_t> paymentDay;
  std::optional<std::string> vendorName;
  std::optional<std::string> ownerId;
  bool isReimbursable = false;
  std::optional<double> annualGrowthRate;
  bool isInflationAdjusted = false;
  std::optional<DateTime> inflationBaseDate;
  std::optional<std::string> notes;
  std::optional<DateAnchor> startAnchor;
  std::optional<DateAnchor> endAnchor;
};

// A recurring or one-time expense; tax amounts of a run are expenses too.
class Expense : public FlowEntity {
public:
  explicit Expense(ExpenseParams params);

  ExpenseType type = ExpenseType::livingExpense;
  // Day of the month of payment.
  std::optional<int64_t> paymentDay;
  std::optional<std::string> vendorName;
  bool isReimbursable = false;
  std::optional<std::string> notes;

  std::shared_ptr<Entity> clone() const override { return std::make_shared<Expense>(*this); }
  EntityMeta meta() const override;
  Expense copyWith(const FlowPatch& patch) const;

  static bool classof(const Entity& entity) { return entity.kind() == EntityKind::expense; }
};

}  // namespace kestrova::engine
