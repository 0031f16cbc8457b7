/*
 * Looks up a run's assumption values in tiers, asking a generator only when no kept value answers:
 * lists by year first, then lists by exact date and span, then single values. The constructor
 * works out from the generators which tiers apply, and the look-ups rely on those flags without
 * checking the generators again. One buffer serves the answers that are not kept, so such a
 * reference lasts only until the buffer is next filled. Vectors and map entries come from the
 * scratch at the start and return to it at destruction, so the scratch must outlive the run.
 */
#include "engine/runner/setup/run_assumptions.h"

#include <algorithm>
#include <utility>

#include "engine/base/hash_combine.h"
#include "engine/base/numbers.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/runner/setup/assumption_lookup.h"

namespace kestrova::engine {

// The purity and year checks read generators_, so that member must stay declared before them. With
// no generators both checks hold vacuously.
RunAssumptions::RunAssumptions(std::vector<AssumptionGeneratorPtr> generators, bool cached, Scratch* scratch)
    : generators_(std::move(generators)),
      cached_(cached),
      allGeneratorsPure_(std::ranges::all_of(
          generators_, [](const AssumptionGeneratorPtr& generator) { return generator->isPure(); })),
      listsByYear_(cached && std::ranges::all_of(generators_,
                                                 [](const AssumptionGeneratorPtr& generator) {
                                                   return generator->keepsOneValueAYear();
                                                 })),
      scratch_(scratch) {
  for (const AssumptionGeneratorPtr& generator : generators_) {
    // A later generator of the same kind overwrites the earlier entry, which is how the last one
    // wins. The pointer is borrowed from generators_, which keeps the generator alive.
    byKind_[static_cast<size_t>(generator->assumptionType())] = {.generator = generator.get(),
                                                                 .constant = generator->isConstant(),
                                                                 .keepsItsValues = generator->keepsItsValues()};
  }
  // Looks at the winning inflation generator only: a fixed one followed by a varying one leaves
  // the rate unset. A null entry casts to null, so a run without inflation needs no check.
  if (const auto* fixed = dynamic_cast<const ConstantInflationGenerator*>(
          byKind_[static_cast<size_t>(AssumptionKind::inflation)].generator)) {
    fixedInflationRate_ = fixed->rate();
  }
  if (scratch_ == nullptr) return;
  // Only storage is taken over here. Old constant sets stay out of reach because
  // constantKindSetCount_ starts at 0, and the old year values because their years are not carried
  // along.
  buffer_ = std::move(scratch_->buffer);
  constantKindSets_ = std::move(scratch_->constantKindSets);
  for (size_t i = 0; i < yearLists_.size(); ++i) yearLists_[i].values = std::move(scratch_->yearValues[i]);
  // An uncached run leaves the scratch's map where it is, for the next cached run to find.
  if (!cached_) return;
  listCache_ = std::move(scratch_->listCache);
  // Taking the entries out empties the map, so no earlier value can be found, while each entry
  // keeps its vector's storage for rememberList.
  spareLists_.reserve(listCache_.size());
  while (!listCache_.empty()) spareLists_.push_back(listCache_.extract(listCache_.begin()));
}

RunAssumptions::~RunAssumptions() {
  if (scratch_ == nullptr) return;
  scratch_->buffer = std::move(buffer_);
  scratch_->constantKindSets = std::move(constantKindSets_);
  for (size_t i = 0; i < yearLists_.size(); ++i) scratch_->yearValues[i] = std::move(yearLists_[i].values);
  if (cached_) scratch_->listCache = std::move(listCache_);
}

// Units are scaled to billionths and rounded, so 1.5 months gives 1500000000 and tiny
// floating-point differences still meet in one key.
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

const std::vector<FinancialAssumption>& RunAssumptions::generateAssumptions(const DateTime& date,
                                                                            const TimeSpan& timeSpan) {
  if (!cached_) {
    generateAssumptionsInto(generators_, date, timeSpan, buffer_);
    return buffer_;
  }
  // A date that is not UTC goes on to the look-up by date and span, since the year spans are UTC
  // years.
  if (listsByYear_ && date.isUtc()) {
    const std::vector<FinancialAssumption>* kept = keptYearList(date);
    return kept != nullptr ? *kept : newYearList(date, timeSpan);
  }
  // The holdings valued at one checkpoint ask for the same date and span one after another.
  if (lastList_.values && date.microsecondsSinceEpoch() == lastList_.dateMicros && timeSpan.unit == lastList_.unit &&
      timeSpan.numOfUnits == lastList_.numOfUnits) {
    return *lastList_.values;
  }
  const CacheKey key = cacheKeyOf(date, timeSpan);
  auto found = listCache_.find(key);
  if (found == listCache_.end()) found = rememberList(key, date, timeSpan);
  // The lists stay where they are until the run ends.
  lastList_ = {.dateMicros = date.microsecondsSinceEpoch(),
               .unit = timeSpan.unit,
               .numOfUnits = timeSpan.numOfUnits,
               .values = &found->second};
  return found->second;
}

RunAssumptions::ListCache::iterator RunAssumptions::rememberList(const CacheKey& key, const DateTime& date,
                                                                 const TimeSpan& timeSpan) {
  if (spareLists_.empty()) {
    std::vector<FinancialAssumption> values;
    generateAssumptionsInto(generators_, date, timeSpan, values);
    return listCache_.emplace(key, std::move(values)).first;
  }
  // The entry is outside the map while its key changes and its values are generated. If a
  // generator throws, the entry is dropped and the map holds nothing under the key.
  ListCache::node_type entry = std::move(spareLists_.back());
  spareLists_.pop_back();
  entry.key() = key;
  generateAssumptionsInto(generators_, date, timeSpan, entry.mapped());
  return listCache_.insert(std::move(entry)).position;
}

// Call only after keptYearList has found nothing, or one year could fill both places. Asking 2026,
// 2027, 2026 and then 2028 replaces 2027, because the second look at 2026 marked it as the newer.
const std::vector<FinancialAssumption>& RunAssumptions::newYearList(const DateTime& date, const TimeSpan& timeSpan) {
  const size_t older = 1 - newerYearList_;
  YearList& list = yearLists_[older];
  // Held by no year while the generators are asked: one that throws leaves no list behind.
  list.year = {};
  generateAssumptionsInto(generators_, date, timeSpan, list.values);
  list.year = utcYearSpan(date.year());
  newerYearList_ = older;
  return list.values;
}

const std::vector<FinancialAssumption>& RunAssumptions::askedForKinds(const AssumptionKindSet& kinds,
                                                                      const DateTime& date, const TimeSpan& timeSpan) {
  // Leaving out a generator that is not pure could change what later calls get from it, so all are
  // asked.
  if (!allGeneratorsPure_) return generateAssumptions(date, timeSpan);
  buffer_.clear();
  bool allConstant = true;
  for (const AssumptionKind kind : kinds.kinds()) {
    KindSource& source = byKind_[static_cast<size_t>(kind)];
    // A kind without a generator is skipped and does not count as varying, so a set containing it
    // can still be kept, with a shorter list.
    if (source.generator == nullptr) continue;
    if (!source.constant) {
      allConstant = false;
      buffer_.push_back(source.generator->generate(date, timeSpan));
      continue;
    }
    // The stored value is shared with generateAssumptionByType: whichever asks first saves the
    // other the call.
    if (!source.value) source.value = source.generator->generate(date, timeSpan);
    buffer_.push_back(*source.value);
  }
  // A ninth constant set is answered from the buffer every time, still without asking its
  // generators again.
  if (!allConstant || constantKindSetCount_ >= maxConstantKindSets) return buffer_;
  // Room for every set at once: a list handed out keeps its address.
  constantKindSets_.reserve(maxConstantKindSets);
  if (constantKindSetCount_ == constantKindSets_.size()) constantKindSets_.emplace_back();
  ConstantKinds& kept = constantKindSets_[constantKindSetCount_++];
  kept.kinds = kinds.bits();
  // Copied rather than moved, so the buffer and the kept list each hold on to their own storage.
  kept.values = buffer_;
  return kept.values;
}

// The order of the checks matters: kept lists come before single values, so a kind reads the same
// here as in the list already handed out for that date.
std::optional<FinancialAssumption> RunAssumptions::generateAssumptionByType(AssumptionKind type, const DateTime& date,
                                                                            const TimeSpan& timeSpan) {
  KindSource& source = byKind_[static_cast<size_t>(type)];
  FinancialAssumptionGenerator* generator = source.generator;
  // Both flags are false for a kind without a generator, so this branch and the keepsItsValues one
  // need no null check.
  if (source.constant) {
    if (!source.value) source.value = generator->generate(date, timeSpan);
    return source.value;
  }
  if (const std::vector<FinancialAssumption>* kept = keptYearList(date)) return lastAssumptionOfType(*kept, type);
  if (source.keepsItsValues) return generator->generate(date, timeSpan);
  if (!cached_) {
    if (generator == nullptr) return std::nullopt;
    return generator->generate(date, timeSpan);
  }
  const CacheKey key = cacheKeyOf(date, timeSpan);
  if (const auto list = listCache_.find(key); list != listCache_.end()) return lastAssumptionOfType(list->second, type);
  const TypedCacheKey typedKey{type, key};
  if (const auto found = typedCache_.find(typedKey); found != typedCache_.end()) return found->second;
  // Tested only after the look-ups, and nothing is stored for a missing generator.
  if (generator == nullptr) return std::nullopt;
  return typedCache_.emplace(typedKey, generator->generate(date, timeSpan)).first->second;
}

std::optional<FinancialAssumption> RunAssumptions::inflationAssumptionForSpan(const DateTime& time,
                                                                              const TimeSpan& span) {
  auto assumption = generateAssumptionByType(AssumptionKind::inflation, time, span);
  // Guards against a generator registered for inflation whose value carries another kind.
  if (assumption && assumption->kind != AssumptionKind::inflation) return std::nullopt;
  return assumption;
}

std::optional<double> RunAssumptions::inflationRateForSpan(const DateTime& time, const TimeSpan& span) {
  if (fixedInflationRate_) return fixedInflationRate_;
  const auto assumption = inflationAssumptionForSpan(time, span);
  if (!assumption) return std::nullopt;
  return assumption->annualRate;
}

}  // namespace kestrova::engine
