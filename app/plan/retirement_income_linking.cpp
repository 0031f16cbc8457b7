/*
 * Finds a member's work incomes that could end at retirement, ties chosen ones to that retirement
 * with an end anchor, and tells whether a plan has any anchor on a household member.
 * linkIncomeRowsToRetirement accepts only rows that suggestedRetirementIncomeRows offers, so both
 * follow one rule. Input plans stay unchanged; linking returns a new plan with its date anchors
 * resolved.
 */
#include "app/plan/retirement_income_linking.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/plan/plan_user_migration.h"
#include "app/plan/plan_user_references.h"
#include "engine/base/errors.h"
#include "engine/plan/anchor_resolution.h"
#include "engine/state/income_meta.h"

namespace kestrova::app {
namespace {

bool isWorkIncome(engine::IncomeType type) {
  return engine::IncomeMetaRegistry::getMeta(type).isEarnedIncome;
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::vector<engine::IncomePtr> suggestedRetirementIncomeRows(const engine::FinancialPlan& plan,
                                                             std::string_view userId) {
  const auto milestone = plan.milestones.forUser(userId);
  if (!milestone || !milestone->retirementYear) return {};
  // A milestone without a month counts from January: 2037 alone gives 1 January 2037.
  const auto retirementStart =
      engine::DateTime::utc(*milestone->retirementYear, milestone->retirementMonth.value_or(1));
  std::vector<engine::IncomePtr> rows;
  // Rows that already have an end anchor or end before retirement are left out. For June 2035, an
  // end on 31 May 2035 excludes the row, while 1 June 2035 or no end date keeps it.
  std::copy_if(plan.incomes.begin(), plan.incomes.end(), std::back_inserter(rows), [&](const auto& income) {
    return income->ownerId == userId && isWorkIncome(income->type) && !income->endAnchor &&
           !(income->endDate && income->endDate->isBefore(retirementStart));
  });
  return rows;
}

engine::FinancialPlanPtr linkIncomeRowsToRetirement(const std::vector<std::string>& incomeIds,
                                                    const engine::FinancialPlanPtr& plan,
                                                    const engine::UserAccountContext* household,
                                                    const std::string& userId) {
  if (incomeIds.empty()) return plan;
  std::vector<std::string> eligible;
  for (const auto& income : suggestedRetirementIncomeRows(*plan, userId)) eligible.push_back(income->id);
  std::vector<std::string> notEligible;
  std::copy_if(incomeIds.begin(), incomeIds.end(), std::back_inserter(notEligible),
               [&](const auto& id) { return !contains(eligible, id); });
  // Checking the whole list before any row is copied means one bad id rejects the request, and the
  // error names each ineligible id.
  if (!notEligible.empty()) {
    throw engine::ArgumentError(
        fmt::format("Income row(s) are not eligible for retirement linking: {}", fmt::join(notEligible, ", ")));
  }
  std::vector<engine::IncomePtr> incomes;
  for (const auto& income : plan->incomes) {
    if (!contains(incomeIds, income->id)) {
      incomes.push_back(income);
      continue;
    }
    engine::Income linked = *income;
    linked.endAnchor = engine::DateAnchor{userId, 0};
    incomes.push_back(std::make_shared<const engine::Income>(std::move(linked)));
  }
  const auto linked = std::make_shared<const engine::FinancialPlan>(plan->copyWith({.incomes = std::move(incomes)}));
  // Setting the anchor alone leaves the old end date in place, so the anchors are resolved on the
  // new plan before it is returned.
  return engine::resolveDateAnchors(linked, household);
}

bool planHasHouseholdRetirementLink(const engine::FinancialPlanPtr& plan, const engine::UserAccountContext* household) {
  if (household == nullptr || household->users.empty()) return false;
  // Recovery comes first so that an anchor on a questionnaire id counts once it maps to a member.
  // The recovered plan serves only this check.
  const auto recovered = recoverPlanUserReferences(plan, household).plan;
  const UserIdSet anchorUsers = retirementAnchorUserIds(*recovered);
  return std::any_of(anchorUsers.begin(), anchorUsers.end(),
                     [&](const auto& userId) { return household->byId(userId).has_value(); });
}

}  // namespace kestrova::app
