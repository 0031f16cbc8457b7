/*
 * Scales an annual amount from an anchor date to a given year, by inflation or by a fixed growth
 * rate. Either way the products kept for that anchor are looked up in a cache, and throughYear is
 * handed a function that gives the factor of one segment. Years that do not start after the anchor
 * keep the amount unscaled.
 */
#include "engine/runner/setup/annual_amount_terms.h"

#include <cmath>

#include "engine/runner/setup/run_assumptions.h"
#include "engine/runner/setup/year_step_product_cache.h"
#include "engine/runner/setup/year_step_products.h"
#include "engine/runner/state/accrual_span.h"

namespace kestrova::engine {

namespace {

constexpr double closeToZero = 1e-9;
constexpr DateTime::Duration oneMicrosecond{1};

DateTime effectiveInflationAnchor(const DateTime& planStart, const std::optional<DateTime>& flowStart,
                                  const std::optional<DateTime>& inflationBaseDate) {
  return inflationBaseDate ? *inflationBaseDate : effectiveRecurringAnchor(planStart, flowStart);
}

// The inflation of one segment ending on a January 1, from the inflation index where the plan
// gives one and from the segment's annual rate otherwise.
double inflationScaleBetweenDates(RunAssumptions& assumptions, const DateTime& from, const DateTime& to,
                                  bool firstSegment) {
  if (!to.isAfter(from)) return 1;
  // Evaluated just before the boundary, so that the year's own value applies.
  const DateTime end = to.subtract(oneMicrosecond);
  // A later segment starts where the one before ended, so 2027 runs from the last microsecond of
  // 2026 to its own last, and the start index is read in the earlier year.
  const DateTime start = firstSegment ? from : from.subtract(oneMicrosecond);
  const TimeSpan span = computeYearFractionSpan(start, end);
  if (span.numOfUnits <= 0) return 1;
  const auto endValue = assumptions.inflationAssumptionForSpan(end, span);
  if (!endValue) return 1;
  // An index of 1 counts as none given, and the annual rate is used instead. Otherwise the ratio
  // isolates this segment: 1.0609 over 1.03 gives 1.03.
  if (endValue->cumulativeIndex > 0 && std::abs(endValue->cumulativeIndex - 1) > 1e-12) {
    const auto startValue = assumptions.inflationAssumptionForSpan(start, span);
    const double startIndex = startValue ? startValue->cumulativeIndex : 0;
    if (startIndex > 0) {
      const double ratio = endValue->cumulativeIndex / startIndex;
      if (ratio > 0) return ratio;
    }
  }
  return std::pow(1 + endValue->annualRate, span.numOfUnits);
}

}  // namespace

AnnualAmountTerms AnnualAmountTerms::of(const FlowEntity& flow) {
  // Filled by position, so the order must match the struct's fields; swapping the two dates would
  // still compile.
  return {flow.annualAmount, flow.annualGrowthRate, flow.startDate, flow.inflationBaseDate, flow.isInflationAdjusted};
}

double annualAmountInYear(const AnnualAmountFactors& factors, const AnnualAmountTerms& terms, int64_t stepYear) {
  if (terms.isInflationAdjusted) {
    return terms.annualAmount * inflationScaleThroughYear(factors, terms.startDate, terms.inflationBaseDate, stepYear);
  }
  const std::optional<double>& rate = terms.annualGrowthRate;
  if (!rate || std::abs(*rate) < closeToZero) return terms.annualAmount;
  const DateTime anchor = effectiveInflationAnchor(factors.planStart, terms.startDate, terms.inflationBaseDate);
  YearStepProducts& products = factors.growthFactors.productsFor(anchor, *rate);
  if (!products.startsAfterAnchor(stepYear)) return terms.annualAmount;
  // A base of zero or less has no usable fractional power. This comes after the anchor check, so
  // the full amount still applies up to the anchor's year.
  if (*rate <= -1) return 0;
  // Each segment ends just before a January 1; the first starts at the anchor, each later one
  // where the one before ended.
  const auto segmentGrowth = [&](const DateTime& from, const DateTime& to, bool firstSegment) {
    const DateTime segmentStart = firstSegment ? from : from.subtract(oneMicrosecond);
    const double years = computeYearFractionSpan(segmentStart, to.subtract(oneMicrosecond)).numOfUnits;
    // At 4 % from mid-2025, the year 2027 takes a half-year and a full-year factor, about 1.0198 ×
    // 1.04 = 1.0606.
    return years > 0 ? std::pow(1 + *rate, years) : 1.0;
  };
  return terms.annualAmount * products.throughYear(stepYear, segmentGrowth);
}

double inflationScaleThroughYear(const AnnualAmountFactors& factors, const std::optional<DateTime>& entityStartDate,
                                 const std::optional<DateTime>& inflationBaseDate, int64_t stepYear) {
  const DateTime anchor = effectiveInflationAnchor(factors.planStart, entityStartDate, inflationBaseDate);
  // Keyed by the anchor alone, unlike growth, so one cache must serve a single set of assumptions.
  YearStepProducts& products = factors.inflationScales.productsFor(anchor);
  if (!products.startsAfterAnchor(stepYear)) return 1;
  const auto segmentInflation = [&](const DateTime& from, const DateTime& to, bool firstSegment) {
    return inflationScaleBetweenDates(factors.assumptions, from, to, firstSegment);
  };
  return products.throughYear(stepYear, segmentInflation);
}

DateTime effectiveRecurringAnchor(const DateTime& planStart, const std::optional<DateTime>& flowStart) {
  // A flow that began before the plan is anchored at the plan start, so its earlier years add no
  // growth.
  return flowStart && flowStart->isAfter(planStart) ? *flowStart : planStart;
}

}  // namespace kestrova::engine
