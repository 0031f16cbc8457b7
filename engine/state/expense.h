#pragma once

#include <memory>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/state/flow_entity.h"
#include "engine/state/income_type.h"

namespace kestrova::engine {

struct ExpenseParams {
  FlowParams flow;
  ExpenseType type = ExpenseType::livingExpense;
  std::optional<int64_t> paymentDay;
  std::optional<std::string> vendorName;
  bool isReimbursable = false;
  std::optional<std::string> notes;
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
