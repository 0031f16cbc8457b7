/*
 * Collects user ids from a plan into insertion-ordered sets, so an id met again keeps its first
 * place. Both collectors read the incomes, expenses and investments through the same anchor
 * helpers; only referencedUserIds adds owners, milestones and benefits.
 */
#include "app/plan/plan_user_references.h"

namespace kestrova::app {
namespace {

void addAnchorUser(const std::optional<engine::DateAnchor>& anchor, UserIdSet& ids) {
  if (anchor) ids.insert(anchor->userId);
}

template <typename Row>
void addAnchorUsers(const Row& row, UserIdSet& ids) {
  addAnchorUser(row.startAnchor, ids);
  addAnchorUser(row.endAnchor, ids);
}

template <typename Flow>
void addFlowUsers(const std::vector<std::shared_ptr<const Flow>>& flows, UserIdSet& ids) {
  for (const auto& flow : flows) {
    if (flow->ownerId) ids.insert(*flow->ownerId);
    addAnchorUsers(*flow, ids);
  }
}

}  // namespace

UserIdSet referencedUserIds(const engine::FinancialPlan& plan) {
  UserIdSet ids;
  // The walk decides the order of the ids: a first income owned by B and anchored to A puts B
  // before A.
  addFlowUsers(plan.incomes, ids);
  addFlowUsers(plan.expenses, ids);
  for (const auto& investment : plan.autoInvestments) addAnchorUsers(*investment, ids);
  for (const auto& milestone : plan.milestones.users) ids.insert(milestone.userId);
  for (const auto& benefit : plan.socialSecurityBenefits.users) ids.insert(benefit.userId);
  return ids;
}

UserIdSet retirementAnchorUserIds(const engine::FinancialPlan& plan) {
  UserIdSet ids;
  for (const auto& income : plan.incomes) addAnchorUsers(*income, ids);
  for (const auto& expense : plan.expenses) addAnchorUsers(*expense, ids);
  for (const auto& investment : plan.autoInvestments) addAnchorUsers(*investment, ids);
  return ids;
}

}  // namespace kestrova::app
