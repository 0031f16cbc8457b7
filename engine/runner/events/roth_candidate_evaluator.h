#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/base/date_time.h"
#include "engine/runner/events/roth_conversion_moves.h"
#include "engine/runner/state/run_state.h"
#include "engine/tax/tax_calculator.h"
#include "engine/tax/tax_settlement_preview.h"

namespace kestrova::engine {

class RunContext;
class TaxProcessor;

// One tried conversion: what the sources gave and the year's settlement with it.
struct RothCandidateEvaluation {
  // May be less than asked when the sources hold less.
  double convertedAmount = 0;
  TaxSettlementPreview settlement;
};

// Prices candidate conversions of one strategy in one year: each candidate is carried out on a
// copy of the run's holdings, without tax records, and the year's settlement is previewed with the
// converted amount as extra ordinary income; the copy is dropped, so the run's state stays as it
// was. Each whole-dollar candidate is computed once.
class RothCandidateEvaluator {
 public:
  // `state` and `conversion` must outlive the evaluator.
  RothCandidateEvaluator(RunContext& run, RunState& state, const DateTime& time,
                         const ValidatedRothConversion& conversion, TaxCalculatorPtr calculator);
  RothCandidateEvaluator(const RothCandidateEvaluator&) = delete;
  RothCandidateEvaluator& operator=(const RothCandidateEvaluator&) = delete;

  // Candidate 0 is the year without a conversion. Throws InsufficientFundsError when a source's
  // waterfall fails, and the preview's StateError when the settlement does not converge.
  const RothCandidateEvaluation& evaluate(int64_t candidate);
  bool isEvaluated(int64_t candidate) const { return memo_.contains(candidate); }
  // The number of distinct candidates computed so far.
  int64_t evaluationCount() const { return static_cast<int64_t>(memo_.size()); }

 private:
  RothCandidateEvaluation compute(int64_t candidate);
  // Carries out the candidate on `state` and previews the year's settlement with it.
  RothCandidateEvaluation convertAndSettle(RunState& state, int64_t candidate);

  RunContext& run_;
  RunState& state_;
  DateTime time_;
  const ValidatedRothConversion& conversion_;
  TaxProcessor& processor_;
  TaxCalculatorPtr calculator_;
  // Node-based, so that an evaluation handed out stays where it is while others are added.
  std::map<int64_t, RothCandidateEvaluation> memo_;
};

}  // namespace kestrova::engine
