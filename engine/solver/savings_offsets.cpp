/*
 * Spreads a change in yearly savings over chosen expense rows. savingsSegments cuts the plan
 * window wherever a rule starts or stops and gives each segment the part of the change that its
 * active rules account for. offsetExpenses takes those segments, weighs each offset row against
 * the pool of offset rows active at the segment's start, and cuts the row into dated pieces with
 * adjusted amounts. Both steps read open dates as the plan's start and end, so they should be
 * given the same plan.
 */
#include "engine/solver/savings_offsets.h"

#include <algorithm>
#include <optional>

#include "engine/base/numbers.h"

namespace kestrova::engine {

namespace {

// Returns a reference to one of its arguments, so both must outlive the result; on a tie it is the
// first.
const DateTime& later(const DateTime& a, const DateTime& b) {
  return b.isAfter(a) ? b : a;
}
const DateTime& earlier(const DateTime& a, const DateTime& b) {
  return b.isBefore(a) ? b : a;
}

// Open-ended dates stand for the plan's ends.
struct Span {
  DateTime start;
  DateTime end;

  Span(const std::optional<DateTime>& start, const std::optional<DateTime>& end, const FinancialPlan& plan)
      : start(start.value_or(plan.startDate)), end(end.value_or(plan.endDate)) {}

  // The end is exclusive: a row that ends on 1 March is not active that day, so it does not
  // overlap one that starts then.
  bool isActiveAt(const DateTime& date) const { return !date.isBefore(start) && date.isBefore(end); }
};

bool isOffsetRow(const Expense& expense, const std::vector<std::string>& offsetExpenseIds) {
  return std::find(offsetExpenseIds.begin(), offsetExpenseIds.end(), expense.id) != offsetExpenseIds.end();
}

std::vector<DateTime> segmentBoundaries(const std::vector<FixedAmountAutoInvestmentPtr>& rules,
                                        const FinancialPlan& plan) {
  std::vector<DateTime> boundaries{plan.startDate, plan.endDate};
  const auto addInside = [&](const std::optional<DateTime>& date) {
    if (date && date->isAfter(plan.startDate) && date->isBefore(plan.endDate)) boundaries.push_back(*date);
  };
  for (const auto& rule : rules) {
    addInside(rule->startDate);
    addInside(rule->endDate);
  }
  // unique removes only neighbouring duplicates, so the dates must be sorted first. Two rules that
  // start on the same day then give one boundary and no empty segment.
  std::sort(boundaries.begin(), boundaries.end(), [](const auto& a, const auto& b) { return a.isBefore(b); });
  boundaries.erase(std::unique(boundaries.begin(), boundaries.end(),
                               [](const auto& a, const auto& b) { return a.isAtSameMomentAs(b); }),
                   boundaries.end());
  return boundaries;
}

// The yearly amount of the plan's offset rows active at `date`.
double offsetPoolAt(const DateTime& date, const std::vector<std::string>& offsetExpenseIds, const FinancialPlan& plan) {
  double pool = 0;
  for (const auto& expense : plan.expenses) {
    if (isOffsetRow(*expense, offsetExpenseIds) && Span(expense->startDate, expense->endDate, plan).isActiveAt(date)) {
      pool += expense->annualAmount;
    }
  }
  return pool;
}

}  // namespace

int64_t occurrencesPerYear(Frequency frequency) {
  switch (frequency) {
    case Frequency::annual: return 1;
    case Frequency::semiAnnual: return 2;
    case Frequency::quarterly: return 4;
    case Frequency::monthly: return 12;
    case Frequency::semiMonthly: return 24;
    case Frequency::biWeekly: return 26;
    case Frequency::weekly: return 52;
    case Frequency::daily: return 365;
    case Frequency::oneTime:
    case Frequency::never: return 0;
  }
  return 0;
}

double annualAmountOf(const FixedAmountAutoInvestment& rule) {
  return rule.amount * static_cast<double>(occurrencesPerYear(rule.frequency));
}

std::vector<SavingsSegment> savingsSegments(const std::vector<FixedAmountAutoInvestmentPtr>& rules,
                                            const FinancialPlan& plan, double baseline, double target) {
  double rulesTotal = 0;
  for (const auto& rule : rules) rulesTotal += annualAmountOf(*rule);
  // Shares are taken of all rules, active or not. Rules of 6000 and 18000 a year get 0.25 and
  // 0.75; for a change of 4000, a segment with just the first has a delta of 1000. If the total is
  // not positive the rules share equally, which avoids dividing by zero.
  const auto shareOf = [&](const FixedAmountAutoInvestment& rule) {
    return rulesTotal > 0 ? annualAmountOf(rule) / rulesTotal : 1.0 / static_cast<double>(rules.size());
  };

  const std::vector<DateTime> boundaries = segmentBoundaries(rules, plan);
  std::vector<SavingsSegment> segments;
  // A plan that starts and ends at the same moment leaves one boundary and so yields no segments.
  for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
    double activeShare = 0;
    for (const auto& rule : rules) {
      // Testing the start is enough, because every rule date inside the window is itself a
      // boundary and no rule can change state within a segment.
      if (Span(rule->startDate, rule->endDate, plan).isActiveAt(boundaries[i])) activeShare += shareOf(*rule);
    }
    segments.push_back({.start = boundaries[i], .end = boundaries[i + 1], .delta = activeShare * (target - baseline)});
  }
  return segments;
}

std::vector<ExpensePtr> offsetExpenses(const std::vector<std::string>& offsetExpenseIds, const FinancialPlan& plan,
                                       const std::vector<SavingsSegment>& segments) {
  std::vector<double> pools;
  for (const auto& segment : segments) pools.push_back(offsetPoolAt(segment.start, offsetExpenseIds, plan));

  std::vector<ExpensePtr> expenses;
  for (const auto& expense : plan.expenses) {
    if (!isOffsetRow(*expense, offsetExpenseIds)) {
      expenses.push_back(expense);
      continue;
    }
    const Span span(expense->startDate, expense->endDate, plan);
    // Fixed once per row, before it is cut, so that its pieces share one inflation base. Taken
    // from each piece's own start, the base would shift with every cut.
    const DateTime inflationBase = expense->inflationBaseDate.value_or(later(plan.startDate, span.start));
    int64_t pieceCount = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
      const DateTime& start = later(span.start, segments[i].start);
      const DateTime& end = earlier(span.end, segments[i].end);
      if (!start.isBefore(end)) continue;
      // Rows of 30000 and 10000 form a pool of 40000, so a delta of 4000 lowers them by 3000 and
      // 1000, to 27000 and 9000; a delta of −4000 raises them to 33000 and 11000. An empty pool
      // gives a share of 0 and leaves the amount alone.
      const double share = pools[i] > 0 ? expense->annualAmount / pools[i] : 0.0;
      const double amount = floorAtZero(expense->annualAmount - segments[i].delta * share);
      // Numbered by pieces made, not by segment, so a row that begins in the third segment still
      // keeps its id on its first piece. The second piece of "rent" becomes "rent__solver-seg-1".
      const std::optional<std::string> pieceId =
          pieceCount == 0 ? std::nullopt : std::optional(expense->id + "__solver-seg-" + std::to_string(pieceCount));
      // The anchors are cleared along with setting the dates; if they stayed, resolving them again
      // could move a piece off its segment.
      expenses.push_back(std::make_shared<const Expense>(expense->copyWith({.id = pieceId,
                                                                            .value = amount,
                                                                            .annualAmount = amount,
                                                                            .startDate = start,
                                                                            .endDate = end,
                                                                            .inflationBaseDate = inflationBase,
                                                                            .clearStartAnchor = true,
                                                                            .clearEndAnchor = true})));
      ++pieceCount;
    }
    // A row that overlaps no segment, such as one wholly outside the plan window, is passed on
    // unchanged so that it does not vanish from the plan.
    if (pieceCount == 0) expenses.push_back(expense);
  }
  return expenses;
}

}  // namespace kestrova::engine
