/*
 * Turns a plan's stored milestones into editable rows and edited rows back into a plan. Reading
 * fills the gaps with defaults, so a row is always complete; writing stores every field of every
 * row, so defaults become stored values after one round trip. The remaining functions derive text,
 * the end date and an identity key from the same data. Nothing here changes its input: a new plan
 * is built and returned.
 */
#include "ui/editors/milestone_rows.h"

#include <QStringList>
#include <set>

#include "engine/plan/anchor_resolution.h"
#include "ui/editors/household_signature.h"

namespace kestrova::ui {

namespace {

// "null" keeps an unset value apart from a stored 0 in the identity key.
std::string optionalText(const std::optional<int64_t>& value) {
  return value ? std::to_string(*value) : "null";
}

}  // namespace

std::vector<MilestoneRow> milestoneRowsOf(const engine::FinancialPlan& plan,
                                          const engine::UserAccountContext* household) {
  std::vector<MilestoneRow> rows;
  if (!household) return rows;
  for (const engine::UserProfile& user : household->users) {
    const std::optional<engine::PlanUserMilestone> stored = plan.milestones.forUser(user.id);
    MilestoneRow row{.userId = user.id,
                     .displayName = QString::fromStdString(user.displayName()),
                     .birthYear = user.birthYear,
                     .birthMonth = user.birthMonth,
                     .retirementYear = user.birthYear + 65,
                     .retirementMonth = user.birthMonth,
                     .longevityAge = engine::PlanMilestones::defaultLongevityAge};
    if (stored) {
      // Each field falls back on its own: a milestone that stores the year 2040 but no month keeps
      // 2040 and takes the birth month.
      row.retirementYear = stored->retirementYear.value_or(row.retirementYear);
      row.retirementMonth = stored->retirementMonth.value_or(row.retirementMonth);
      row.longevityAge = stored->longevityAge.value_or(row.longevityAge);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// A retirement month before the birth month means that year's birthday has not come yet. Born in
// March 1970 and retiring in January 2035 gives 65 - 1 = 64.
int64_t retirementAgeYears(const MilestoneRow& row) {
  return row.retirementYear - row.birthYear - (row.retirementMonth < row.birthMonth ? 1 : 0);
}

QString retirementAgeText(const MilestoneRow& row) {
  int64_t months = row.retirementMonth - row.birthMonth;
  int64_t years = row.retirementYear - row.birthYear;
  // Borrows a year when the month difference is negative: March 1970 to January 2035 is 65 years
  // and -2 months, which becomes 64 years and 10 months.
  if (months < 0) {
    months += 12;
    years -= 1;
  }
  // Tested after the borrow, so retiring in the birth year but before the birth month, which gives
  // -1 years, also yields empty text.
  if (years < 0) return QString();
  return QStringLiteral("%1y %2m").arg(years).arg(months);
}

engine::FinancialPlanPtr withMilestoneRows(const engine::FinancialPlanPtr& plan, const std::vector<MilestoneRow>& rows,
                                           const engine::UserAccountContext* household) {
  engine::PlanMilestones milestones;
  for (const MilestoneRow& row : rows) {
    milestones.users.push_back({.userId = row.userId,
                                .retirementYear = row.retirementYear,
                                .retirementMonth = row.retirementMonth,
                                .longevityAge = row.longevityAge});
  }
  // The end comes from the new milestones, not from those still stored in the plan. Without a
  // household, or when no end can be derived, the plan keeps its present end date.
  std::optional<engine::DateTime> end = household ? milestones.deriveEndDate(*household) : std::nullopt;
  const auto candidate = std::make_shared<const engine::FinancialPlan>(
      plan->copyWith({.endDate = end.value_or(plan->endDate), .milestones = milestones}));
  // Linked dates are resolved on the candidate, which already carries the new milestones and end;
  // resolving the old plan would use the old retirement dates.
  return engine::resolveDateAnchors(candidate, household);
}

QString milestonesSummary(const engine::FinancialPlan& plan) {
  // A set sorts the years and drops duplicates, so two members who both retire in 2035 read as
  // "Retires 2035".
  std::set<int64_t> years;
  for (const engine::PlanUserMilestone& milestone : plan.milestones.users) {
    if (milestone.retirementYear) years.insert(*milestone.retirementYear);
  }
  const QString end = QStringLiteral("plan ends %1").arg(plan.endDate.toUtc().year());
  if (years.empty()) return QStringLiteral("No retirement year set · ") + end;
  QStringList texts;
  for (const int64_t year : years) texts << QString::number(year);
  return QStringLiteral("Retires ") + texts.join(QStringLiteral(", ")) + QStringLiteral(" · ") + end;
}

engine::DateTime milestonesHorizon(const engine::FinancialPlan& plan, const engine::UserAccountContext* household) {
  if (household) {
    if (const std::optional<engine::DateTime> end = plan.milestones.deriveEndDate(*household)) return *end;
  }
  return plan.endDate;
}

// Milestones are written as user:year/month/longevity and joined by commas, in stored order. A
// plan that stores none ends in a bare "|", so its key differs from that of a plan storing the
// very values the defaults would give.
std::string milestonesIdentityKey(const engine::FinancialPlan& plan, const engine::UserAccountContext* household) {
  std::string stored;
  for (const engine::PlanUserMilestone& milestone : plan.milestones.users) {
    if (!stored.empty()) stored += ",";
    stored += milestone.userId + ":" + optionalText(milestone.retirementYear) + "/" +
              optionalText(milestone.retirementMonth) + "/" + optionalText(milestone.longevityAge);
  }
  return plan.id + "|" + householdSignature(household) + "|" + stored;
}

}  // namespace kestrova::ui
