#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/frequency.h"
#include "engine/plan/auto_investment.h"
#include "engine/plan/financial_plan.h"

namespace kestrova::engine {

// How a savings target is paid for from the offset expense rows, span by span as the target
// automatic investments start and stop.

using FixedAmountAutoInvestmentPtr = std::shared_ptr<const FixedAmountAutoInvestment>;

// Occurrences of a frequency in one year; 0 for oneTime and never, which recur not at all.
int64_t occurrencesPerYear(Frequency frequency);

// The yearly amount of a fixed-amount automatic investment.
double annualAmountOf(const FixedAmountAutoInvestment& rule);

// A span of the plan and the yearly change the savings target asks of the offset rows in it;
// a negative delta raises them.
struct SavingsSegment {
  DateTime start;
  DateTime end;
  double delta = 0;
};

// One segment between each pair of neighbouring boundaries (the plan's ends and every rule date
// strictly inside them). A segment's delta is (target − baseline) times the shares, by yearly
// amount, of the rules active at its start.
std::vector<SavingsSegment> savingsSegments(const std::vector<FixedAmountAutoInvestmentPtr>& rules,
                                            const FinancialPlan& plan, double baseline, double target);

// The plan's expenses with every offset row cut into one piece per segment it overlaps, each
// piece lowered by its share of the segment's delta (never below 0), dated explicitly and
// unanchored. The first piece keeps the row's id, the n-th further one adds "__solver-seg-<n>".
// Every other expense is kept as it is.
std::vector<ExpensePtr> offsetExpenses(const std::vector<std::string>& offsetExpenseIds, const FinancialPlan& plan,
                                       const std::vector<SavingsSegment>& segments);

}  // namespace kestrova::engine
