#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/plan/auto_investment.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/user_account_context.h"

// Putting one income, expense or automatic investment into a plan by id, and the plan's
// retirement-linked dates resolved with it in place. Pure.
namespace kestrova::ui {

// Where a plan keeps the items of a kind.
template <typename T>
struct PlanItems;

template <>
struct PlanItems<engine::Income> {
  static constexpr auto list = &engine::FinancialPlan::incomes;
  static constexpr auto patch = &engine::FinancialPlanPatch::incomes;
};

template <>
struct PlanItems<engine::Expense> {
  static constexpr auto list = &engine::FinancialPlan::expenses;
  static constexpr auto patch = &engine::FinancialPlanPatch::expenses;
};

template <>
struct PlanItems<engine::AutoInvestment> {
  static constexpr auto list = &engine::FinancialPlan::autoInvestments;
  static constexpr auto patch = &engine::FinancialPlanPatch::autoInvestments;
};

enum class WhenMissing { append, keepList };

// The plan's items in order, each one of the item's id replaced by it; an item no entry has is
// appended, or with `keepList` left out.
template <typename T>
engine::FinancialPlanPtr withItemPlaced(const engine::FinancialPlan& plan, const std::shared_ptr<const T>& item,
                                        WhenMissing whenMissing) {
  std::vector<std::shared_ptr<const T>> items = plan.*PlanItems<T>::list;
  bool found = false;
  for (auto& entry : items) {
    if (entry->id == item->id) {
      entry = item;
      found = true;
    }
  }
  if (!found && whenMissing == WhenMissing::append) items.push_back(item);
  engine::FinancialPlanPatch patch;
  patch.*PlanItems<T>::patch = std::move(items);
  return std::make_shared<const engine::FinancialPlan>(plan.copyWith(patch));
}

// A copy of the plan without the items of that id.
template <typename T>
engine::FinancialPlanPtr withoutItem(const engine::FinancialPlan& plan, const std::string& id) {
  std::vector<std::shared_ptr<const T>> items;
  for (const auto& entry : plan.*PlanItems<T>::list) {
    if (entry->id != id) items.push_back(entry);
  }
  engine::FinancialPlanPatch patch;
  patch.*PlanItems<T>::patch = std::move(items);
  return std::make_shared<const engine::FinancialPlan>(plan.copyWith(patch));
}

// Default milestones for every member a retirement link names, then every link resolved to
// its date. Throws the resolver's ArgumentError when a link of any row cannot be resolved.
engine::FinancialPlanPtr withAnchorsResolved(const engine::FinancialPlanPtr& plan,
                                             const engine::UserAccountContext* household);

// The item of that id in the plan; null when it has none.
template <typename T>
std::shared_ptr<const T> itemWithId(const engine::FinancialPlan& plan, const std::string& id) {
  for (const auto& entry : plan.*PlanItems<T>::list) {
    if (entry->id == id) return entry;
  }
  return nullptr;
}

}  // namespace kestrova::ui
