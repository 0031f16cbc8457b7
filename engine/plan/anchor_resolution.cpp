/*
 * Turns anchors tied to a member's retirement month into dates, and picks the end date a run uses.
 * resolveDateAnchors sends each row through resolveRow, which resolves both ends and then checks
 * them against the plan window and each other. Rows whose dates come out unchanged keep their
 * pointer, and if no row changes the plan pointer itself goes back. The horizon functions read no
 * rows. Because anchored dates are checked against the endDate of the plan passed in, applying the
 * horizon first moves the window that the anchors must fit.
 */
#include "engine/plan/anchor_resolution.h"

#include <fmt/format.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

struct ResolvedWindow {
  std::optional<DateTime> start;
  std::optional<DateTime> end;
};

// Serves the start as well as the end. An anchor wins over a stored date, and with neither the
// result is empty.
std::optional<DateTime> resolveEnd(const std::optional<DateAnchor>& anchor, const std::optional<DateTime>& stored,
                                   const std::string& label, const FinancialPlan& plan,
                                   const UserAccountContext* household) {
  return anchor ? std::optional(resolveDateAnchor(*anchor, label, plan, household)) : stored;
}

void validateBound(const std::string& rowLabel, std::string_view field, const std::optional<DateAnchor>& anchor,
                   const std::optional<DateTime>& date, const FinancialPlan& plan) {
  // A bound that came from a stored date is let through, so a row without anchors may lie outside
  // the plan window. An anchored date equal to startDate or endDate passes, since only strictly
  // earlier or later ones are refused.
  if (!anchor || !date) return;
  if (date->isBefore(plan.startDate) || date->isAfter(plan.endDate)) {
    throw ArgumentError(fmt::format("{}.{} resolves to {}, outside the plan window {} through {}.", rowLabel, field,
                                    dateText(*date), dateText(plan.startDate), dateText(plan.endDate)));
  }
}

// The row's resolved window, checked against the plan window when one of its ends is anchored.
ResolvedWindow resolveRow(std::string_view kind, const std::string& name, const std::string& id,
                          const std::optional<DateAnchor>& startAnchor, const std::optional<DateAnchor>& endAnchor,
                          const std::optional<DateTime>& startDate, const std::optional<DateTime>& endDate,
                          const FinancialPlan& plan, const UserAccountContext* household) {
  const std::string rowLabel = fmt::format("{} \"{}\" ({})", kind, name, id);
  // Braced initialisers run left to right, so when both anchors are bad the start anchor is the
  // one reported.
  const ResolvedWindow window{resolveEnd(startAnchor, startDate, rowLabel + ".startAnchor", plan, household),
                              resolveEnd(endAnchor, endDate, rowLabel + ".endAnchor", plan, household)};
  validateBound(rowLabel, "startDate", startAnchor, window.start, plan);
  validateBound(rowLabel, "endDate", endAnchor, window.end, plan);
  // One anchored end is enough to demand a start strictly before the end, so equal dates fail. Two
  // stored dates are not compared, and a row with an empty end has nothing to compare.
  if ((startAnchor || endAnchor) && window.start && window.end && !window.start->isBefore(*window.end)) {
    throw ArgumentError(fmt::format("{} resolves to start {} at or after end {}.", rowLabel, dateText(*window.start),
                                    dateText(*window.end)));
  }
  return window;
}

bool sameWindow(const ResolvedWindow& window, const std::optional<DateTime>& start,
                const std::optional<DateTime>& end) {
  return window.start == start && window.end == end;
}

// Flow rows (incomes, expenses) are re-dated through their copy.
template <typename Row>
std::vector<std::shared_ptr<const Row>> resolveFlows(const std::vector<std::shared_ptr<const Row>>& rows,
                                                     std::string_view kind, const FinancialPlan& plan,
                                                     const UserAccountContext* household, bool& changed) {
  std::vector<std::shared_ptr<const Row>> result;
  result.reserve(rows.size());
  for (const auto& row : rows) {
    const auto window = resolveRow(kind, row->name, row->id, row->startAnchor, row->endAnchor, row->startDate,
                                   row->endDate, plan, household);
    if (sameWindow(window, row->startDate, row->endDate)) {
      result.push_back(row);
      continue;
    }
    // Rows are shared and const, so new dates go into a copy. The copy keeps its anchors, which
    // lets a later pass resolve them again, find the same dates and leave the row alone.
    Row copy = *row;
    copy.startDate = window.start;
    copy.endDate = window.end;
    result.push_back(std::make_shared<const Row>(std::move(copy)));
    // The flag is only ever raised here, never cleared, so one variable can gather the outcome of
    // several lists.
    changed = true;
  }
  return result;
}

template <typename Row>
bool anyAnchored(const std::vector<std::shared_ptr<const Row>>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row->startAnchor || row->endAnchor; });
}

}  // namespace

DateTime resolveDateAnchor(const DateAnchor& anchor, std::string_view label, const FinancialPlan& plan,
                           const UserAccountContext* household) {
  const std::string& userId = anchor.userId;
  // Membership is tested before milestones, so a user missing from the household is reported as
  // unknown even if the plan still has a milestone for them. A null household gives the same
  // message.
  if (household == nullptr || !household->byId(userId)) {
    throw ArgumentError(fmt::format(
        "{} references unknown userId \"{}\". Add that user to the active user context or change the anchor.", label,
        userId));
  }
  const auto milestone = plan.milestones.forUser(userId);
  if (!milestone) {
    throw ArgumentError(
        fmt::format("{} references userId \"{}\", but the plan has no milestone for that user.", label, userId));
  }
  if (!milestone->retirementYear) {
    throw ArgumentError(fmt::format("{} cannot resolve because user \"{}\" has no retirementYear.", label, userId));
  }
  const int64_t year = *milestone->retirementYear;
  if (year < 1000 || year > 9999) {
    throw ArgumentError(
        fmt::format("{} cannot resolve because user \"{}\" has invalid retirementYear {}; expected a four-digit year.",
                    label, userId, year));
  }
  // A milestone without a month counts from January.
  const int64_t month = milestone->retirementMonth.value_or(1);
  if (month < 1 || month > 12) {
    throw ArgumentError(
        fmt::format("{} cannot resolve because user \"{}\" has invalid retirementMonth {}; expected 1 through 12.",
                    label, userId, month));
  }
  // Counting in whole months lets the offset cross years: January 2040 with an offset of 14 gives
  // 1 March 2041, and with -1 gives 1 December 2039.
  return calendarMonthStart(calendarMonthIndex(year, month) + anchor.monthsOffset);
}

FinancialPlanPtr resolveDateAnchors(const FinancialPlanPtr& plan, const UserAccountContext* household) {
  const bool anchoredInvestment = std::any_of(plan->autoInvestments.begin(), plan->autoInvestments.end(),
                                              [](const auto& row) { return row->startAnchor || row->endAnchor; });
  // A plan without anchors needs no household, and its rows are not checked at all.
  if (!anyAnchored(plan->incomes) && !anyAnchored(plan->expenses) && !anchoredInvestment) return plan;

  bool changed = false;
  // Incomes go first, then expenses, then investments, which settles the row named when several
  // are bad.
  auto incomes = resolveFlows(plan->incomes, "income", *plan, household, changed);
  auto expenses = resolveFlows(plan->expenses, "expense", *plan, household, changed);
  std::vector<AutoInvestmentPtr> investments;
  investments.reserve(plan->autoInvestments.size());
  for (const auto& row : plan->autoInvestments) {
    const auto window = resolveRow("auto-investment", row->name, row->id, row->startAnchor, row->endAnchor,
                                   row->startDate, row->endDate, *plan, household);
    if (sameWindow(window, row->startDate, row->endDate)) {
      investments.push_back(row);
    } else {
      investments.push_back(row->withDates(window.start, window.end));
      changed = true;
    }
  }
  // Anchors may already agree with the stored dates, so their presence alone does not call for a
  // new plan.
  if (!changed) return plan;
  return std::make_shared<const FinancialPlan>(plan->copyWith(
      {.incomes = std::move(incomes), .expenses = std::move(expenses), .autoInvestments = std::move(investments)}));
}

DateTime resolvePlanRuntimeEndDate(const FinancialPlan& plan, const UserAccountContext* household) {
  if (household == nullptr || household->users.empty()) return plan.endDate;
  const auto longevityEnd = plan.milestones.deriveEndDate(*household);
  if (!longevityEnd) return plan.endDate;
  // With milestones the longevity date replaces the stored end even when it is the earlier of the
  // two.
  if (!plan.milestones.users.empty()) return *longevityEnd;
  const auto primary = household->primaryUser();
  // Without milestones, the stored end gives way only if it is 31 December of the year the primary
  // member turns 95. For a birth year of 1970 that is 2065-12-31, while 2064-12-31 is kept as a
  // chosen end. The calendar fields are read in UTC so that the day and year do not depend on a
  // local offset.
  const DateTime end = plan.endDate.toUtc();
  // Subtracted from the end's year, which a date bounds, rather than added to a birth year, which may be any integer.
  if (primary && end.year() - 95 == primary->birthYear && end.month() == 12 && end.day() == 31) return *longevityEnd;
  return plan.endDate;
}

FinancialPlanPtr resolvePlanRuntimeHorizon(const FinancialPlanPtr& plan, const UserAccountContext* household) {
  const DateTime end = resolvePlanRuntimeEndDate(*plan, household);
  if (end.isAtSameMomentAs(plan->endDate)) return plan;
  return std::make_shared<const FinancialPlan>(plan->copyWith({.endDate = end}));
}

}  // namespace kestrova::engine
