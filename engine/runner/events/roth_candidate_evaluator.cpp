/*
 * Prices a conversion amount by acting it out and previewing the year's tax. A memo lookup comes
 * first; on a miss, the amount is drawn from the sources in their listed order, deposited into the
 * Roth targets and settled as a preview. Positive amounts run on a leased copy of the state.
 */
#include "engine/runner/events/roth_candidate_evaluator.h"

#include <utility>

#include "engine/runner/run/run_context.h"
#include "engine/runner/state/run_state_scratch.h"

namespace kestrova::engine {
namespace {

constexpr double tolerance = 0.01;

}  // namespace

RothCandidateEvaluator::RothCandidateEvaluator(RunContext& run, RunState& state, const DateTime& time,
                                               const ValidatedRothConversion& conversion, TaxCalculatorPtr calculator)
    : run_(run),
      state_(state),
      time_(time),
      conversion_(conversion),
      processor_(run.taxProcessorManager().forYear(time.toUtc().year())),
      calculator_(std::move(calculator)) {}

const RothCandidateEvaluation& RothCandidateEvaluator::evaluate(int64_t candidate) {
  if (const auto found = memo_.find(candidate); found != memo_.end()) return found->second;
  // `compute` runs before the insertion, so a candidate that throws leaves no entry and is
  // computed again when next asked for.
  return memo_.emplace(candidate, compute(candidate)).first->second;
}

RothCandidateEvaluation RothCandidateEvaluator::compute(int64_t candidate) {
  // Nothing moves here, so the preview takes the run's own state without a copy.
  if (candidate <= 0) return {0.0, processor_.previewSettlement(state_, time_, false, 0, calculator_)};
  // The holdings and their bookkeeping as the run has them, with a period of their own, so that
  // the candidate's sales leave the run untouched.
  RunStateScratch::Lease lease(run_.taxProcessorManager().scratch());
  // The lease lives until the result is built, which keeps the copy usable throughout the
  // settlement.
  return convertAndSettle(lease.copyOf(state_, false), candidate);
}

RothCandidateEvaluation RothCandidateEvaluator::convertAndSettle(RunState& state, int64_t candidate) {
  double remaining = static_cast<double>(candidate);
  double converted = 0.0;
  for (const InvestmentAccountPtr& source : conversion_.sourceAccounts) {
    if (remaining <= tolerance) break;
    // Asked for 10000 from sources giving 6000 and 3000, the second is asked for 4000 and
    // `converted` ends at 9000.
    const double taken =
        withdrawFromAccountForConversion(run_, state, *source, time_, remaining, ConversionTaxEffects::ignore);
    converted += taken;
    remaining -= taken;
  }
  if (converted > tolerance) depositIntoRothAccount(state, time_, conversion_.rothTargets.list(), converted);
  return {converted, processor_.previewSettlement(state, time_, false, converted, calculator_)};
}

}  // namespace kestrova::engine
