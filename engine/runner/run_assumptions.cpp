/*
 * Answers what a plan assumes for a date and time span, as a whole list or for one kind, and can
 * remember the answers. Lists and single kinds have separate caches, and a cached list is asked
 * before a single generator.
 */
#include "engine/runner/run_assumptions.h"

#include "engine/base/hash_combine.h"
#include "engine/base/numbers.h"
#include "engine/runner/assumption_lookup.h"

namespace kestrova::engine {

// A later generator of the same kind replaces an earlier one, which matches taking the last
// assumption of that kind from a list.
RunAssumptions::RunAssumptions(const FinancialPlan& plan, bool cached) : plan_(plan), cached_(cached) {
  for (const AssumptionGeneratorPtr& generator : plan.assumptionGenerators) {
    generatorByType_.insertOrAssign(generator->assumptionType(), generator);
  }
}

// The number of units is rounded to a billionth so that it can be compared exactly: 0.25 becomes
// 250,000,000, and spans that differ by less than the rounding share an entry.
RunAssumptions::CacheKey RunAssumptions::cacheKeyOf(const DateTime& date, const TimeSpan& timeSpan) {
  return {date.microsecondsSinceEpoch(), timeSpan.unit, toInt64Checked(roundHalfAway(timeSpan.numOfUnits * 1e9))};
}

size_t RunAssumptions::CacheKeyHash::operator()(const CacheKey& key) const {
  size_t seed = std::hash<int64_t>{}(key.dateMicros);
  seed = hashCombine(seed, static_cast<size_t>(key.unit));
  return hashCombine(seed, std::hash<int64_t>{}(key.scaledUnits));
}

size_t RunAssumptions::CacheKeyHash::operator()(const TypedCacheKey& key) const {
  return hashCombine((*this)(key.key), static_cast<size_t>(key.type));
}

std::vector<FinancialAssumption> RunAssumptions::generateAssumptions(const DateTime& date, const TimeSpan& timeSpan) {
  if (!cached_) return plan_.generateAssumptions(date, timeSpan);
  const CacheKey key = cacheKeyOf(date, timeSpan);
  if (const auto found = listCache_.find(key); found != listCache_.end()) return found->second;
  return listCache_.emplace(key, plan_.generateAssumptions(date, timeSpan)).first->second;
}

std::optional<FinancialAssumption> RunAssumptions::generateAssumptionByType(AssumptionKind type, const DateTime& date,
                                                                            const TimeSpan& timeSpan) {
  const AssumptionGeneratorPtr* generator = generatorByType_.find(type);
  if (!cached_) {
    if (generator == nullptr) return std::nullopt;
    return (*generator)->generate(date, timeSpan);
  }
  const CacheKey key = cacheKeyOf(date, timeSpan);
  // A list found here settles the question, even when it lacks the kind; the generator is then not
  // asked.
  if (const auto list = listCache_.find(key); list != listCache_.end()) return lastAssumptionOfType(list->second, type);
  const TypedCacheKey typedKey{type, key};
  if (const auto found = typedCache_.find(typedKey); found != typedCache_.end()) return found->second;
  if (generator == nullptr) return std::nullopt;
  return typedCache_.emplace(typedKey, (*generator)->generate(date, timeSpan)).first->second;
}

std::optional<FinancialAssumption> RunAssumptions::inflationAssumptionForSpan(const DateTime& time,
                                                                              const TimeSpan& span) {
  auto assumption = generateAssumptionByType(AssumptionKind::inflation, time, span);
  // A generator filed under inflation may still return an assumption of another kind, which must
  // not pass for an inflation rate.
  if (assumption && assumption->kind != AssumptionKind::inflation) return std::nullopt;
  return assumption;
}

std::optional<double> RunAssumptions::inflationRateForSpan(const DateTime& time, const TimeSpan& span) {
  const auto assumption = inflationAssumptionForSpan(time, span);
  if (!assumption) return std::nullopt;
  return assumption->annualRate;
}

}  // namespace kestrova::engine
