#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"

// The milestones editor's rows: one per household member with a retirement year and month and a
// longevity age, and the plan they make. Pure.
namespace kestrova::ui {

struct MilestoneRow {
  std::string userId;
  QString displayName;
  int64_t birthYear = 0;
  int64_t birthMonth = 1;
  int64_t retirementYear = 0;
  int64_t retirementMonth = 1;
  int64_t longevityAge = 95;

  bool operator==(const MilestoneRow&) const = default;
};

// One row per member in household order: the plan's milestone, or retirement at 65 in the
// birth month and longevity 95 where it has none.
std::vector<MilestoneRow> milestoneRowsOf(const engine::FinancialPlan& plan,
                                          const engine::UserAccountContext* household);

// "64y 10m"; empty when retiring before birth.
QString retirementAgeText(const MilestoneRow& row);
// Whole years of age in the retirement month.
int64_t retirementAgeYears(const MilestoneRow& row);

// The plan with one complete milestone per row, its end re-derived from the longevity ages and
// its retirement-linked dates resolved. Throws the resolver's ArgumentError when a linked date
// no longer fits.
engine::FinancialPlanPtr withMilestoneRows(const engine::FinancialPlanPtr& plan, const std::vector<MilestoneRow>& rows,
                                           const engine::UserAccountContext* household);

// "Retires 2035 · plan ends 2066", "No retirement year set · plan ends 2060".
QString milestonesSummary(const engine::FinancialPlan& plan);
// The end the projection runs to: the household's latest longevity year, else the stored end.
engine::DateTime milestonesHorizon(const engine::FinancialPlan& plan, const engine::UserAccountContext* household);

// Plan id, members (id, name, birth year) and stored milestones: what decides the rows.
std::string milestonesIdentityKey(const engine::FinancialPlan& plan, const engine::UserAccountContext* household);

}  // namespace kestrova::ui
