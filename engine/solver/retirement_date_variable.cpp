/*
 * Turns a calendar-month index into a copy of the plan whose retirement milestones sit in that
 * month and whose anchored rows are resolved again. apply does this work and throws ArgumentError
 * for a month that cannot be used; canApply turns that into yes or no, and automaticInitialDomain
 * uses it to walk outwards from the current retirement month. validate looks at the variable
 * alone, while validateAgainstPlan also needs the plan and the household and ends with trial
 * applications.
 */
#include "engine/solver/retirement_date_variable.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/base/text.h"
#include "engine/plan/anchor_resolution.h"
#include "engine/solver/solver_variable_checks.h"
#include "engine/state/date_anchor.h"

namespace kestrova::engine {

namespace {

// The finiteness test is needed besides the comparison, because trunc leaves an infinity equal to
// itself and it would pass on to the integer conversion. 24360.5 fails the comparison.
int64_t wholeMonthIndex(double candidate) {
  if (!std::isfinite(candidate) || candidate != std::trunc(candidate)) {
    throw ArgumentError(invalidArgumentMessage("index", "must be an integer month index", doubleText(candidate)),
                        "index");
  }
  return toInt64Checked(candidate);
}

bool isWholeNumber(double value) {
  return std::isfinite(value) && value == std::trunc(value);
}

PlanUserMilestone retiringIn(const PlanUserMilestone& milestone, const DateTime& month) {
  return milestone.copyWith({.retirementYear = month.year(), .retirementMonth = month.month()});
}

// Every member retires in `month`, provided each is still alive that year.
PlanMilestones householdRetiringIn(PlanMilestones milestones, const UserAccountContext& household,
                                   const DateTime& month) {
  for (const auto& user : household.users) {
    // A member without a milestone starts from one that holds just the id, so longevity falls back
    // to the default age and upsert adds the entry.
    const PlanUserMilestone milestone = milestones.forUser(user.id).value_or(PlanUserMilestone{.userId = user.id});
    // Birth year 1972 with longevity age 85 gives 2057. Only years are compared, so December 2057
    // passes and January 2058 throws.
    const int64_t finalLivingYear =
        user.birthYear + milestone.longevityAge.value_or(PlanMilestones::defaultLongevityAge);
    if (month.year() > finalLivingYear) {
      throw ArgumentError(fmt::format("Retirement date {:04}-{:02} is after the final living year {} for user \"{}\".",
                                      month.year(), month.month(), finalLivingYear, user.id));
    }
    // This updates the function's own copy, so a throw for a later member leaves the caller's
    // milestones as they were.
    milestones = milestones.upsert(retiringIn(milestone, month));
  }
  return milestones;
}

bool anchoredToOneOf(const std::optional<DateAnchor>& anchor, const std::vector<std::string>& userIds) {
  return anchor && std::find(userIds.begin(), userIds.end(), anchor->userId) != userIds.end();
}

template <typename Rows>
bool anyRowAnchoredTo(const Rows& rows, const std::vector<std::string>& userIds) {
  return std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
    return anchoredToOneOf(row->startAnchor, userIds) || anchoredToOneOf(row->endAnchor, userIds);
  });
}

}  // namespace

RetirementDateVariable::RetirementDateVariable(std::string userId, SolverDomain domain)
    : userId_(std::move(userId)), domain_(std::move(domain)) {}

SolverMutation RetirementDateVariable::apply(const SolverMutationContext& context, double candidate) const {
  const FinancialPlan& plan = *context.plan;
  // Looked up before the household is considered: the solver's own user must already have a
  // milestone, although other members may get theirs on the way.
  const auto milestone = plan.milestones.forUser(userId_);
  if (!milestone) throw ArgumentError("solver.variable.userId \"" + userId_ + "\" has no plan milestone.");
  const DateTime month = calendarMonthStart(wholeMonthIndex(candidate));

  const UserAccountContext* household = context.userContext ? &*context.userContext : nullptr;
  // A household with users moves every member and checks their living years. Without one, or with
  // an empty one, no birth year is known, so just this user's milestone moves and that check is
  // left out.
  PlanMilestones milestones = household && !household->users.empty()
                                  ? householdRetiringIn(plan.milestones, *household, month)
                                  : plan.milestones.upsert(retiringIn(*milestone, month));
  // The milestones have to be in place before the anchors are resolved, since anchored rows take
  // their dates from them.
  const auto moved = std::make_shared<const FinancialPlan>(plan.copyWith({.milestones = std::move(milestones)}));
  return {.plan = resolveDateAnchors(moved, household)};
}

// Runs a complete apply and drops the result, so each probe costs a plan copy and an anchor
// resolution.
bool RetirementDateVariable::canApply(const SolverMutationContext& context, int64_t monthIndex) const {
  try {
    apply(context, static_cast<double>(monthIndex));
    return true;
  } catch (const ArgumentError&) {
    return false;
  }
}

SolverDomain RetirementDateVariable::automaticInitialDomain(const SolverMutationContext& context) const {
  const FinancialPlan& plan = *context.plan;
  const auto milestone = plan.milestones.forUser(userId_);
  if (!milestone || !milestone->retirementYear) return domain_;
  // A milestone without a month counts as January: 2035 alone gives 2035 × 12 = 24420.
  const int64_t current = calendarMonthIndex(*milestone->retirementYear, milestone->retirementMonth.value_or(1));
  // The walk below needs a workable month to start from; without one the configured domain is
  // returned unchanged.
  if (!canApply(context, current)) return domain_;

  const int64_t first = calendarMonthIndex(plan.startDate.year(), plan.startDate.month());
  const int64_t last = calendarMonthIndex(plan.endDate.year(), plan.endDate.month());
  // Each direction goes month by month and stops at the plan window or at the first month that
  // fails. The result is therefore one unbroken stretch around the current month, and a workable
  // month beyond a gap is not found.
  int64_t lowest = current;
  while (lowest > first && canApply(context, lowest - 1)) --lowest;
  int64_t highest = current;
  while (highest < last && canApply(context, highest + 1)) ++highest;

  // The configured min can raise the lower end, but the configured max plays no part. A domain of
  // 24360 to 24400 with a walk of 24313 to 24695 gives 24360 to 24695. A single remaining month is
  // no range and throws.
  const double min = std::max(domain_.min, static_cast<double>(lowest));
  if (min >= static_cast<double>(highest)) {
    throw ArgumentError("solver.variable has no retirement-date range at or after " +
                        calendarMonthStart(wholeMonthIndex(domain_.min)).toIso8601String() +
                        " within the plan window.");
  }
  return {.min = min, .max = static_cast<double>(highest), .step = 1, .unitLabel = domain_.unitLabel};
}

void RetirementDateVariable::validate(std::string_view label) const {
  const std::string name(label);
  domain_.validate(name + ".domain");
  if (trim(userId_).empty()) throw ArgumentError(name + ".userId must be non-empty");
  if (domain_.step != 1) {
    throw ArgumentError(name + ".domain.step must be 1 for a retirement-date solve, got " + doubleText(domain_.step));
  }
  // With a step of 1, a fractional end would put the candidates counted from it between months,
  // where apply rejects them.
  for (const auto& [end, value] : {std::pair{"min", domain_.min}, std::pair{"max", domain_.max}}) {
    if (!isWholeNumber(value)) {
      throw ArgumentError(name + ".domain." + end + " must be an integer calendar-month index, got " +
                          doubleText(value));
    }
  }
}

void RetirementDateVariable::validateAgainstPlan(const FinancialPlanPtr& plan, std::string_view label,
                                                 const std::optional<UserAccountContext>& userContext) const {
  const std::string name(label);
  std::vector<std::string> householdIds;
  if (userContext) {
    for (const auto& user : userContext->users) householdIds.push_back(user.id);
  } else {
    householdIds.push_back(userId_);
  }
  // One anchored row in any of the three lists is enough. With none, moving the milestones would
  // shift no income, expense or automatic investment.
  if (!anyRowAnchoredTo(plan->incomes, householdIds) && !anyRowAnchoredTo(plan->expenses, householdIds) &&
      !anyRowAnchoredTo(plan->autoInvestments, householdIds)) {
    throw ArgumentError(name +
                        " targets household retirement, but no plan row is anchored to a household user. Use "
                        "\u201cLink rows to retirement\u201d or edit a row date before solving.");
  }
  if (!plan->milestones.forUser(userId_)) {
    throw ArgumentError(name + ".userId \"" + userId_ + "\" has no plan milestone.");
  }
  if (!userContext || !userContext->byId(userId_)) {
    throw ArgumentError(name + ".userId \"" + userId_ + "\" is absent from the active user context.");
  }
  // Left until last so that a missing anchor, milestone or user gets its own message before apply
  // can fail for another reason.
  tryApplyAtDomainEnds(*this, {.plan = plan, .simulator = SolverSimulator::deterministic, .userContext = userContext});
}

SolverVariablePtr RetirementDateVariable::withDomain(const SolverDomain& domain) const {
  return std::make_shared<const RetirementDateVariable>(userId_, domain);
}

Json RetirementDateVariable::toJson() const {
  return Json{{"type", jsonName(type())}, {"userId", userId_}, {"domain", domain_.toJson()}};
}

}  // namespace kestrova::engine
