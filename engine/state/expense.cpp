/*
 * Builds an expense, describes it and makes patched copies, leaving the shared flow fields to
 * FlowEntity.
 */
#include "engine/state/expense.h"

#include <utility>

namespace kestrova::engine {

Expense::Expense(ExpenseParams p)
    : FlowEntity(EntityKind::expense, EntityType::expense, std::move(p.flow)),
      type(p.type),
      paymentDay(p.paymentDay),
      vendorName(std::move(p.vendorName)),
      isReimbursable(p.isReimbursable),
      notes(std::move(p.notes)) {}

EntityMeta Expense::meta() const {
  // Static because EntityMeta holds only a string_view, so the text must outlive the call.
  // Indexing by the enum value relies on the names being in enum order.
  static const auto descriptions = prefixedNames(expenseTypeNames, "Expense: ");
  return {EntityType::expense, descriptions[static_cast<size_t>(type)]};
}

Expense Expense::copyWith(const FlowPatch& patch) const {
  Expense copy = *this;
  copy.applyPatch(patch);
  return copy;
}

}  // namespace kestrova::engine
