#include "engine/runner/events/roth_conversion_amounts.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/results/projection_period_summary.h"
#include "engine/runner/events/roth_candidate_evaluator.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/occurrence_amounts.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/state/holding_accounts.h"

namespace kestrova::engine {
namespace {

constexpr double tolerance = 0.01;
// Each candidate costs a whole settlement preview.
constexpr int64_t maxEffectiveRateCandidates = 12;
// The search aims a little below the target, so that rounding down to whole dollars stays under
// it, and stops once an accepted rate is within twice that distance.
constexpr double effectiveRateAimMargin = 0.00025;
constexpr double effectiveRateCloseEnough = 0.0005;

int64_t floorToWholeDollars(double amount) {
  return toInt64Checked(std::floor(amount));
}

// A year that cannot pay its tax without a conversion ends the run, as its tax event would.
void requireFundableBaseline(const TaxSettlementPreview& baseline, int64_t year) {
  if (baseline.isFundable) return;
  if (baseline.failure) std::rethrow_exception(baseline.failure);
  throw StateError(baseline.failureMessage.value_or("Unable to fund baseline taxes for " + std::to_string(year) + "."));
}

// The year's effective income-tax rate with a candidate: income tax over income, where income is
// what the period earned so far plus the conversion and what paying the tax draws and realises.
class EffectiveRatePricing {
 public:
  EffectiveRatePricing(RunContext& run, const RunState& state)
      : baseline_(computeIncomeAndInvestmentReturns(state.periodDerived, [&run](const Entity& entity) {
          return run.snapshotHandler().resolveBucketForEntity(entity);
        })) {}

  double rateFor(const RothCandidateEvaluation& evaluation) const {
    const TaxSettlementPreview& settlement = evaluation.settlement;
    const double liability = std::max(0.0, settlement.totalLiability - settlement.irmaaSurcharge);
    const double income = incomeFor(evaluation);
    if (income > 0) return liability / income;
    return liability == 0 ? 0.0 : std::numeric_limits<double>::infinity();
  }

 private:
  double incomeFor(const RothCandidateEvaluation& evaluation) const {
    const TaxSettlementPreview& settlement = evaluation.settlement;
    const double gains =
        settlement.federalCapitalGainOrLoss
            ? *settlement.federalCapitalGainOrLoss
            : baseline_.realizedTaxableGains + settlement.fundingShortTermGain + settlement.fundingLongTermGain;
    return baseline_.incomeAndReturns + evaluation.convertedAmount + settlement.fundingOrdinaryIncome + gains;
  }

  IncomeAndInvestmentReturns baseline_;
};

// `estimate` rounded to the nearest whole dollar strictly between `lo` and `upper`.
int64_t candidateBetween(double estimate, int64_t lo, int64_t upper) {
  return roundToInt64(std::clamp(estimate, static_cast<double>(lo + 1), static_cast<double>(upper - 1)));
}

// The candidate strictly between `lo` and `hi` where the rate, taken as linear between them,
// reaches `aim`.
int64_t interpolatedCandidate(int64_t lo, double rateLo, int64_t hi, double rateHi, double aim) {
  return candidateBetween(static_cast<double>(lo) + (aim - rateLo) * static_cast<double>(hi - lo) / (rateHi - rateLo),
                          lo, hi);
}

// The most that keeps the year's effective rate at or below the target: the whole maximum when
// it does, else a search that interpolates on the rate and falls back to bisection after two
// results in a row on the same side, over at most twelve distinct candidates.
RothConversionAmountDecision effectiveRateAmount(RunContext& run, RunState& state, const DateTime& time,
                                                 const EffectiveRateRothConversion& strategy,
                                                 const ValidatedRothConversion& conversion) {
  const int64_t year = time.toUtc().year();
  const double target = strategy.targetEffectiveRate;
  const RothConversionCapResolution cap =
      resolveRothConversionCap(run, state, time, strategy.maxAnnualConversion, strategy, conversion);
  RothCandidateEvaluator evaluator(run, state, time, conversion, run.taxProcessorManager().calculatorFor(year));
  const EffectiveRatePricing pricing(run, state);
  const auto rateOf = [&](int64_t candidate) { return pricing.rateFor(evaluator.evaluate(candidate)); };
  const auto isAccepted = [&](int64_t candidate) {
    return evaluator.evaluate(candidate).settlement.isFundable && rateOf(candidate) <= target;
  };
  const auto decide = [&](int64_t candidate) {
    const double converted = evaluator.evaluate(candidate).convertedAmount;
    return RothConversionAmountDecision{converted <= tolerance ? 0.0 : std::floor(converted),
                                        evaluator.evaluationCount()};
  };

  requireFundableBaseline(evaluator.evaluate(0).settlement, year);
  const double baselineRate = rateOf(0);
  if (baselineRate > target) return decide(0);
  int64_t maximum = cap.maxCandidate;
  if (maximum < 1) return decide(0);
  // Sources that gave less than asked bound the search by what they gave.
  if (const double converted = evaluator.evaluate(maximum).convertedAmount; converted < maximum - 1) {
    maximum = floorToWholeDollars(converted);
    if (maximum < 1) return decide(0);
  }
  if (isAccepted(maximum)) return decide(maximum);
  if (maximum == 1) return decide(0);

  const double aim = std::max(0.0, target - effectiveRateAimMargin);
  const double maximumRate = rateOf(maximum);
  std::optional<int64_t> next = maximumRate > baselineRate
                                    ? interpolatedCandidate(0, baselineRate, maximum, maximumRate, aim)
                                    : std::clamp<int64_t>(maximum / 2, 1, maximum - 1);
  int64_t lo = 0;
  int64_t hi = maximum;
  int accepts = 0;
  int rejects = 0;
  while (next && evaluator.evaluationCount() < maxEffectiveRateCandidates) {
    const int64_t candidate = *next;
    next.reset();
    if (isAccepted(candidate)) {
      lo = std::max(lo, candidate);
      ++accepts;
      rejects = 0;
    } else {
      hi = std::min(hi, candidate);
      ++rejects;
      accepts = 0;
    }
    if (hi - lo <= 1) break;
    if (lo > 0 && rateOf(lo) >= target - effectiveRateCloseEnough) break;

    const double rateLo = rateOf(lo);
    const double rateHi = rateOf(hi);
    const int64_t mid = lo + (hi - lo) / 2;
    const int64_t step = rejects < 2 && accepts < 2 && rateHi > rateLo
                             ? interpolatedCandidate(lo, rateLo, hi, rateHi, aim)
                             : std::clamp(mid, lo + 1, hi - 1);
    if (!evaluator.isEvaluated(step)) {
      next = step;
    } else if (!evaluator.isEvaluated(mid)) {
      next = mid;
    }
  }
  return decide(lo);
}

// The most that keeps the year's federal taxable ordinary income, after the conversion and the
// tax it causes, within the top of the bracket of the target rate, compared in whole dollars.
// Starts at the room left in the bracket and steps by the distance to the ceiling before it
// bisects.
RothConversionAmountDecision fillBracketAmount(RunContext& run, RunState& state, const DateTime& time,
                                               const FillBracketRothConversion& strategy,
                                               const ValidatedRothConversion& conversion) {
  const int64_t year = time.toUtc().year();
  // The cap first: once the sources are spent it is under a dollar, and the year's breakdown and
  // the room's search cost far more.
  const int64_t maximum =
      resolveRothConversionCap(run, state, time, strategy.maxAnnualConversion, strategy, conversion).maxCandidate;
  if (maximum < 1) return {};
  const std::optional<YearBracketRoom> bracket =
      run.taxProcessorManager().ordinaryBracketRoom(year, strategy.targetTopRate);
  if (!bracket) return {};
  const FederalOrdinaryBracketRoomPreview& room = bracket->room;
  if (!room.projectedTargetBracketCeiling) return {};
  const bool openTop = std::isinf(*room.projectedTargetBracketCeiling);
  const double ceiling = std::floor(*room.projectedTargetBracketCeiling);

  RothCandidateEvaluator evaluator(run, state, time, conversion, bracket->calculator);
  const auto settlementOf = [&](int64_t candidate) -> const TaxSettlementPreview& {
    return evaluator.evaluate(candidate).settlement;
  };
  const auto decide = [&](int64_t candidate) {
    return RothConversionAmountDecision{std::floor(evaluator.evaluate(candidate).convertedAmount),
                                        evaluator.evaluationCount()};
  };
  const auto fits = [&](const std::optional<double>& taxableOrdinaryIncome) {
    return taxableOrdinaryIncome && (openTop || std::floor(*taxableOrdinaryIncome) <= ceiling);
  };

  requireFundableBaseline(settlementOf(0), year);
  if (!fits(settlementOf(0).taxableOrdinaryIncome)) return decide(0);

  int64_t candidate = std::isfinite(room.bracketRoom)
                          ? std::min(maximum, static_cast<int64_t>(std::max(0.0, std::floor(room.bracketRoom))))
                          : maximum;
  int64_t lo = 0;
  std::optional<int64_t> hi;
  while (true) {
    const TaxSettlementPreview& tried = settlementOf(candidate);
    if (tried.isFundable && fits(tried.taxableOrdinaryIncome)) {
      lo = std::max(lo, candidate);
    } else {
      hi = hi ? std::min(*hi, candidate) : candidate;
    }
    if (lo == maximum || (hi && *hi - lo <= 1)) break;

    const int64_t upper = hi ? *hi : maximum + 1;
    const int64_t mid = lo + (upper - lo) / 2;
    double estimate = static_cast<double>(mid);
    if (!hi) {
      // Every try fitted so far: step up by the whole dollars still below the ceiling.
      if (!openTop) {
        estimate = static_cast<double>(candidate) + std::max(ceiling - std::floor(*tried.taxableOrdinaryIncome), 1.0);
      }
    } else if (candidate == *hi && lo == 0 && tried.isFundable && tried.taxableOrdinaryIncome && !openTop) {
      // The first try overshot: step down by the overshoot.
      estimate = static_cast<double>(candidate) - std::max(std::floor(*tried.taxableOrdinaryIncome) - ceiling, 1.0);
    } else if (const TaxSettlementPreview& below = settlementOf(lo), &above = settlementOf(*hi);
               below.taxableOrdinaryIncome && above.taxableOrdinaryIncome && above.isFundable && !openTop) {
      // A secant step toward the first dollar above the ceiling.
      const double overshootAbove = *above.taxableOrdinaryIncome - (ceiling + 1);
      const double overshootBelow = *below.taxableOrdinaryIncome - (ceiling + 1);
      if (overshootAbove > overshootBelow) {
        estimate = static_cast<double>(lo) -
                   static_cast<double>(*hi - lo) * overshootBelow / (overshootAbove - overshootBelow);
      }
    }
    candidate = candidateBetween(estimate, lo, upper);
    if (evaluator.isEvaluated(candidate)) candidate = evaluator.isEvaluated(lo + 1) ? mid : lo + 1;
  }
  return decide(lo);
}

}  // namespace

RothConversionAmountDecision computeRothConversionAmount(RunContext& run, RunState& state, const DateTime& time,
                                                         const RothConversionStrategy& strategy,
                                                         const ValidatedRothConversion& conversion) {
  const int64_t year = time.toUtc().year();
  if (!strategy.isActiveInYear(year)) return {};
  if (const auto* scheduled = dynamic_cast<const ScheduledRothConversion*>(&strategy)) {
    const std::optional<double> entry = scheduled->amountForYear(year);
    return {.amount = entry ? inflationAdjustedRothAmount(run, time, strategy, *entry) : 0.0};
  }
  if (const auto* effectiveRate = dynamic_cast<const EffectiveRateRothConversion*>(&strategy)) {
    return effectiveRateAmount(run, state, time, *effectiveRate, conversion);
  }
  return fillBracketAmount(run, state, time, dynamic_cast<const FillBracketRothConversion&>(strategy), conversion);
}

RothConversionCapResolution resolveRothConversionCap(RunContext& run, const RunState& state, const DateTime& time,
                                                     const std::optional<double>& maxAnnualConversion,
                                                     const RothConversionStrategy& strategy,
                                                     const ValidatedRothConversion& conversion) {
  RothConversionCapResolution resolution;
  for (const InvestmentAccountPtr& source : conversion.sourceAccounts) {
    resolution.sourceBalance += accountBalance(run, HoldingAccounts::numbered(run.accounts(), *source), state);
  }
  if (maxAnnualConversion) {
    resolution.inflationAdjustedCap = inflationAdjustedRothAmount(run, time, strategy, *maxAnnualConversion);
  }
  resolution.maxCandidate = floorToWholeDollars(
      std::min(resolution.inflationAdjustedCap.value_or(resolution.sourceBalance), resolution.sourceBalance));
  return resolution;
}

double inflationAdjustedRothAmount(RunContext& run, const DateTime& time, const RothConversionStrategy& strategy,
                                   double amount) {
  const std::optional<DateTime> start =
      strategy.startYear ? std::optional<DateTime>(DateTime::utc(*strategy.startYear, 1, 1)) : std::nullopt;
  return inflationAdjustedAnnualAmount(run, time, strategy.inflationAdjusted, amount, start, std::nullopt);
}

}  // namespace kestrova::engine
