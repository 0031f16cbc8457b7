#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/state/solver/solver_session_state.h"
#include "engine/base/ordered_map.h"
#include "engine/solver/solver_result.h"

namespace kestrova::app {

// What a savings-rate answer means in money, per year unless named otherwise.
struct SolverSavingsSummary {
  double savingsRate = 0;
  double earnedIncome = 0;
  double savingsPerYear = 0;
  double savingsPerMonth = 0;
  // Spending left before retirement once the savings are made; never below 0.
  double workingSpending = 0;
  // The savings per person: "primary", and "spouse" when the spouse is included.
  engine::OrderedMap<std::string, double> savingsSplit;
  // Pre-tax savings beyond what the retirement plans accept; none when a limit is unknown.
  std::optional<double> preTaxOverflow;
  double currentRate = 0;
  double currentSavings = 0;
  // The part of the baseline's free cash flow the plan does not spend.
  double unspentCashFlow = 0;
  // How far the baseline's spending exceeds its after-tax income.
  double spendingShortfall = 0;
  bool spendingReduced = false;
};

// A person's yearly limit of retirement-plan contributions at an age in a year; none when the
// rules do not say.
using ContributionLimitLookup = std::function<std::optional<double>(int64_t age, int64_t year)>;

// The figures of a savings-rate answer about the draft's quick inputs; none without an answer.
// `earnedIncome` is the yearly income the rate applies to.
std::optional<SolverSavingsSummary> buildSolverSavingsSummary(const SolverDraft& draft, int64_t year,
                                                              const engine::SolverResult& result, double earnedIncome,
                                                              const ContributionLimitLookup& contributionLimit);

}  // namespace kestrova::app
