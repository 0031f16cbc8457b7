#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::app {

// What a repair took out of a plan; names are display names in plan order.
struct PlanReferenceRepairImpact {
  // 1 when the cash range policy was rebuilt.
  int64_t cashPolicyRepairs = 0;
  // From the default rule, the minimum cash amounts and the per-expense rules together.
  int64_t withdrawalReferencesRemoved = 0;
  int64_t depositReferencesRemoved = 0;
  int64_t rmdReferencesRemoved = 0;
  std::vector<std::string> deletedAutoInvestmentNames;
  std::vector<std::string> deletedRothConversionNames;
  // Kept, with fewer source accounts.
  std::vector<std::string> updatedRothConversionNames;
  // Dropped strategies' sources included.
  int64_t rothSourceReferencesRemoved = 0;

  // Adds every count and appends every list: the impact of several plans together.
  PlanReferenceRepairImpact& operator+=(const PlanReferenceRepairImpact& other);
  bool operator==(const PlanReferenceRepairImpact&) const = default;
};

struct PlanReferenceRepairResult {
  // The very same plan as the input when its document did not change.
  engine::FinancialPlanPtr plan;
  // The repaired plan's document differs from the input's.
  bool changed = false;
  PlanReferenceRepairImpact impact;
};

// The plan with every account and holding id that the state lacks dropped, and every setting
// that can no longer work repaired or removed: the withdrawal, deposit and RMD rules, the
// automatic investments, the Roth conversion strategies and the cash range policy.
PlanReferenceRepairResult repairPlanAccountReferences(const engine::FinancialPlanPtr& plan,
                                                      const engine::CurrentFinancialState& state);

}  // namespace kestrova::app
