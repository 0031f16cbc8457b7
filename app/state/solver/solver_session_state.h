#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/shaping/solver_question.h"
#include "engine/base/ordered_set.h"
#include "engine/plan/cash_management_policy.h"
#include "engine/solver/quick_plan_inputs.h"
#include "engine/solver/solver_progress_event.h"
#include "engine/solver/solver_request.h"
#include "engine/solver/solver_result.h"

namespace kestrova::app {

// Resampled blocks of market history, or random yearly returns.
enum class SolverMarketModel { resampledHistory, randomAnnualRate };
enum class SolverRunPhase { idle, running, stopping, completed, failed };
// Whether a plan saved from a quick-inputs answer keeps the recorded current financials or
// takes the answer's.
enum class SolverCurrentFinancialsChoice { keep, useSynthesized };

using SolverKeySet = engine::OrderedSet<std::string>;

// The stand-alone household of Find Answers. The spouse fields count only with includeSpouse.
struct QuickSolverInputs {
  int64_t currentAge = 45;
  double totalSavings = 500000;
  double annualIncome = 100000;
  double annualSavings = 30000;
  double annualSpending = 60000;
  std::optional<std::string> stateCode;
  std::optional<std::string> localityCode;
  std::optional<int64_t> retirementAge;
  std::optional<int64_t> longevityAge;
  std::optional<int64_t> socialSecurityClaimAge;
  std::optional<double> annualSocialSecurity;
  std::optional<double> taxableCostBasisFraction;
  bool usePreTaxBefore59AndPayPenalty = false;
  std::optional<engine::SavingsTaxSplit> taxSplit;
  std::optional<engine::QuickPlanAllocation> allocation;
  engine::QuickPlanAssumptions assumptions;
  bool includeSpouse = false;
  int64_t spouseCurrentAge = 43;
  double spouseAnnualIncome = 60000;
  double spouseAnnualSavings = 18000;

  // "Enter a percentage from 0% to 100%." for a fraction that is set and not a finite number
  // from 0 to 1.
  std::optional<std::string> taxableCostBasisValidationError() const;
  // "Bond total return must be greater than -100%." for a set bond total return of -100% or
  // lower; the engine cannot price a bond that loses more than all of itself.
  std::optional<std::string> bondYieldValidationError() const;
  // "Bond interest yield cannot be negative." for a set bond interest yield below 0.
  std::optional<std::string> bondInterestYieldValidationError() const;
};

// The user's question and its conditions; no source plan means the quick inputs.
struct SolverDraft {
  std::optional<engine::CashManagementPolicy> cashPolicyOverride;
  std::optional<std::string> sourcePlanId;
  std::optional<SolverQuestion> question;
  QuickSolverInputs quickInputs;
  SolverKeySet targetExpenseIds;
  SolverKeySet targetSavingsRuleIds;
  SolverKeySet offsetExpenseIds;
  std::optional<std::string> synthesizedSavingsAccountId;
  std::optional<std::string> retirementUserId;
  bool requireSuccessRate = true;
  double minSuccessRate = 0.9;
  bool requireTerminalNetWorth = false;
  double terminalNetWorth = 0;
  SolverMarketModel marketModel = SolverMarketModel::resampledHistory;
  double returnStandardDeviation = 0.19;
  // Keys of the inputs the user edited ("primary.currentAge", "minSuccessRate", …).
  SolverKeySet touchedFields;

  // A copy whose touched fields also hold the key.
  SolverDraft touch(const std::string& fieldKey) const;
};

// What Find Answers shows: the draft, the run's phase, its progress and answer.
struct SolverSessionState {
  SolverDraft draft;
  SolverRunPhase phase = SolverRunPhase::idle;
  std::optional<engine::SolverProgressEvent> progress;
  std::optional<engine::SolverResult> result;
  std::optional<engine::SolverRequest> lastRequest;
  std::optional<std::string> error;
  // The inputs changed since the result was computed.
  bool resultStale = false;
  // Raised by every draft change through an edit and when the source plan is dropped.
  int64_t revision = 0;
  // The page's number inputs that hold an invalid entry; a run is refused while any does.
  SolverKeySet invalidNumberFieldKeys;

  bool isRunning() const { return phase == SolverRunPhase::running || phase == SolverRunPhase::stopping; }
  // A fresh answer about the quick inputs that could be saved as a plan.
  bool hasUnsavedStandaloneAnswer() const;
};

}  // namespace kestrova::app
