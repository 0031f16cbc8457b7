#include "app/plan/document_limits.h"

#include <string>

namespace kestrova::app {

using namespace documentlimits;

namespace {

size_t characterCount(std::string_view utf8) {
  size_t count = 0;
  for (const char byte : utf8) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string quoted(std::string_view kind, std::string_view id) {
  return std::string(kind) + " \"" + std::string(id) + "\"";
}

template <typename Named>
void requireNamesWithinLimit(const std::vector<std::shared_ptr<const Named>>& items, std::string_view kind) {
  for (const auto& item : items) requireNameWithinLimit(item->name, quoted(kind, item->id));
}

}  // namespace

void requireNameWithinLimit(std::string_view name, std::string_view subject) {
  if (characterCount(name) > maxNameCharacters) {
    throw DocumentLimitExceeded(std::string(subject) + " has a name longer than " + std::to_string(maxNameCharacters) +
                                " characters.");
  }
}

void requireWithinLimits(const engine::FinancialPlan& plan) {
  const std::string subject = quoted("Plan", plan.id);
  requireNameWithinLimit(plan.name, subject);
  if (plan.endDate.toUtc().year() - plan.startDate.toUtc().year() > maxPlanYears) {
    throw DocumentLimitExceeded(subject + " ends more than " + std::to_string(maxPlanYears) +
                                " years after it starts.");
  }
  if (plan.incomes.size() + plan.expenses.size() > maxPlanItems) {
    throw DocumentLimitExceeded(subject + " has more than " + std::to_string(maxPlanItems) + " incomes and expenses.");
  }
  for (const engine::PlanUserMilestone& milestone : plan.milestones.users) {
    if (milestone.longevityAge && *milestone.longevityAge > maxLongevityAge) {
      throw DocumentLimitExceeded(subject + " gives " + quoted("member", milestone.userId) + " a longevity age above " +
                                  std::to_string(maxLongevityAge) + ".");
    }
  }
}

void requireProjectable(const engine::FinancialPlan& plan) {
  if (plan.incomes.size() + plan.expenses.size() > maxProjectedPlanItems) {
    throw DocumentLimitExceeded(quoted("Plan", plan.id) + " has more than " + std::to_string(maxProjectedPlanItems) +
                                " incomes and expenses to project.");
  }
}

void requireWithinLimits(const engine::UserAccountContext& household) {
  for (const engine::UserProfile& user : household.users) {
    const std::string subject = quoted("Household member", user.id);
    requireNameWithinLimit(user.name.value_or(""), subject);
    if (user.birthYear < earliestBirthYear || user.birthYear > latestBirthYear) {
      throw DocumentLimitExceeded(subject + " has a birth year outside " + std::to_string(earliestBirthYear) + " to " +
                                  std::to_string(latestBirthYear) + ".");
    }
  }
}

void requireWithinLimits(const engine::CurrentFinancialState& state) {
  requireNamesWithinLimit(state.cashAccounts, "Account");
  requireNamesWithinLimit(state.investmentAccounts, "Account");
  requireNamesWithinLimit(state.assets, "Asset");
  requireNamesWithinLimit(state.debts, "Debt");
}

}  // namespace kestrova::app
