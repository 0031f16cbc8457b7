#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/data/simulation_settings.h"
#include "app/state/solver/solver_session_state.h"
#include "engine/base/date_time.h"
#include "engine/solver/solver_request.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::app {

// What a quick-inputs question needs before it can run: "Select your state in Your starting
// point before solving so state taxes can be calculated." without a recognised state (the
// quick inputs', else the household's); none for a plan source.
std::optional<std::string> solverStateValidationMessage(const SolverDraft& draft,
                                                        const engine::UserAccountContext* household);

// What a request is built from besides the draft.
struct SolverRequestSources {
  // The run's household's primary member.
  std::optional<std::string> primaryUserId;
  // The prepared source plan; null for quick inputs.
  engine::FinancialPlanPtr plan;
  // The plan's current rates; none for quick inputs.
  std::optional<double> capitalGrowthRate;
  std::optional<double> dividendYield;
  // The source plan's simulation settings; none for quick inputs or when it has none.
  std::optional<SimulationSettings> simulationSettings;
  // Today's local date: a retirement is searched from the first day of next month.
  engine::DateTime today;
  // Processors of the machine; the solve uses fewer.
  int processorCount = 1;
};

// The engine's request for the draft's question. Refusals are UserInputValidationErrors with
// the messages the page shows.
engine::SolverRequest buildSolverRequest(const SolverDraft& draft, const SolverRequestSources& sources);

// The simulation settings of a plan saved from an answer: the defaults, random yearly returns
// or resampled history as the draft's market model says, and its final net-worth floor.
SimulationSettings simulationSettingsForSolverDraft(const SolverDraft& draft, const std::string& planId);

// Earned income (salaries, side work, stock grants, wages, business) in the plan's first
// calendar year, unprorated.
double earnedIncomeInFirstFullYear(const engine::FinancialPlan& plan);

// The quick plan's contribution rules the savings question scales, by the savings split.
std::vector<std::string> quickContributionRuleIds(const QuickSolverInputs& inputs);

// The rule a savings question on a plan without a fixed-amount savings rule of its own runs on.
inline constexpr const char* synthesizedSavingsRuleId = "solver-synthesized-savings";

// For a savings question about a plan none of whose rules is chosen, with an account chosen to
// save into: the plan with one more fixed-amount rule that saves every month, in today's money,
// from the first cash account of `state` into that account, until the household's primary member
// retires (to the plan's end when the plan records no retirement for them); the solver sets its
// amount. The plan unchanged for any other question. Refuses a state without a cash account.
engine::FinancialPlanPtr withSynthesizedSavingsRule(const engine::FinancialPlanPtr& plan, const SolverDraft& draft,
                                                    const engine::CurrentFinancialState& state,
                                                    const std::optional<std::string>& primaryUserId);

// The parallel evaluations of a solve: half the processors less one, at least one.
int64_t solverParallelism(int processorCount);

}  // namespace kestrova::app
