#include "app/plan/document_limits.h"

#include <string>
#include <utility>

#include "app/plan/plan_assumptions_summary.h"
#include "engine/state/value_ranges.h"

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

bool isPlanYear(int64_t year) {
  return year >= earliestBirthYear && year <= latestPlanYear;
}

std::string rateRangeText() {
  return "that is -100% or less or above 100%.";
}

std::string planYearsText() {
  return std::to_string(earliestBirthYear) + " to " + std::to_string(latestPlanYear);
}

// The market rates and the growth of each income and expense: what the projection compounds.
void requireRatesWithinLimits(const engine::FinancialPlan& plan, const std::string& subject) {
  const PlanAssumptionsSummary rates = summarizePlanAssumptions(plan);
  const std::pair<const char*, double> market[] = {
      {"an inflation rate", rates.inflation},    {"a stock growth rate", rates.capitalGrowth},
      {"a dividend yield", rates.dividendYield}, {"a cash interest rate", rates.cashInterest},
      {"a bond total return", rates.bondYield},  {"a bond interest yield", rates.bondInterestYield}};
  for (const auto& [name, rate] : market) {
    if (!engine::isAnnualRate(rate)) throw DocumentLimitExceeded(subject + " has " + name + " " + rateRangeText());
  }
  const auto requireGrowth = [&](const auto& items, std::string_view kind) {
    for (const auto& item : items) {
      if (item->annualGrowthRate && !engine::isAnnualRate(*item->annualGrowthRate)) {
        throw DocumentLimitExceeded(subject + " gives " + quoted(kind, item->id) + " a growth rate " + rateRangeText());
      }
    }
  };
  requireGrowth(plan.incomes, "income");
  requireGrowth(plan.expenses, "expense");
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
  const int64_t firstYear = plan.startDate.toUtc().year();
  const int64_t lastYear = plan.endDate.toUtc().year();
  if (!isPlanYear(firstYear) || !isPlanYear(lastYear)) {
    throw DocumentLimitExceeded(subject + " starts or ends outside " + planYearsText() + ".");
  }
  if (plan.endDate.isBefore(plan.startDate)) throw DocumentLimitExceeded(subject + " ends before it starts.");
  if (lastYear - firstYear > maxPlanYears) {
    throw DocumentLimitExceeded(subject + " ends more than " + std::to_string(maxPlanYears) +
                                " years after it starts.");
  }
  if (plan.incomes.size() + plan.expenses.size() > maxPlanItems) {
    throw DocumentLimitExceeded(subject + " has more than " + std::to_string(maxPlanItems) + " incomes and expenses.");
  }
  requireRatesWithinLimits(plan, subject);
  for (const engine::PlanUserMilestone& milestone : plan.milestones.users) {
    const std::string gives = subject + " gives " + quoted("member", milestone.userId);
    if (milestone.longevityAge && *milestone.longevityAge > maxLongevityAge) {
      throw DocumentLimitExceeded(gives + " a longevity age above " + std::to_string(maxLongevityAge) + ".");
    }
    if (milestone.longevityAge && *milestone.longevityAge < 0) {
      throw DocumentLimitExceeded(gives + " a negative longevity age.");
    }
    if (milestone.retirementYear && !isPlanYear(*milestone.retirementYear)) {
      throw DocumentLimitExceeded(gives + " a retirement year outside " + planYearsText() + ".");
    }
    if (milestone.retirementMonth && (*milestone.retirementMonth < 1 || *milestone.retirementMonth > 12)) {
      throw DocumentLimitExceeded(gives + " a retirement month outside 1 to 12.");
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
