#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/utc_year_span.h"
#include "engine/plan/financial_assumption.h"
#include "engine/plan/financial_plan.h"
#include "engine/plan/time_span.h"
#include "engine/runner/setup/assumption_kind_set.h"

namespace kestrova::engine {

// The market and price assumptions of one run: the run's generators (the plan's, or the ones a
// simulation run brings) asked for a date and span, and, when the runner's options say so,
// remembered for the rest of the run.
class RunAssumptions {
 public:
  // The storage of the buffer and the kept lists, handed from a run to the next on the scratch.
  struct Scratch;

  RunAssumptions(std::vector<AssumptionGeneratorPtr> generators, bool cached, Scratch* scratch = nullptr);
  // Leaves the remembered lists' and the buffer's storage to the scratch's next run.
  ~RunAssumptions();
  RunAssumptions(const RunAssumptions&) = delete;
  RunAssumptions& operator=(const RunAssumptions&) = delete;

  // Every generator's value, in generator order. Uncached, the list lives in a buffer of the run
  // that the next call of this or assumptionsForKinds overwrites. Cached with generators that each
  // keep one value a year, a UTC date's list is its year's, kept until two other years are asked.
  const std::vector<FinancialAssumption>& generateAssumptions(const DateTime& date, const TimeSpan& timeSpan);
  // Enough values to look up the last one of each of `kinds` as generateAssumptions would give
  // it: when every generator is pure, only the last generator of each kind is asked, into
  // the run's buffer, and a constant one only once a run; otherwise generateAssumptions. Kinds
  // whose generators are all constant get a list of their own, kept for the rest of the run.
  // Inline: every valuation of a holding asks, and a kept list of the year answers nearly all.
  const std::vector<FinancialAssumption>& assumptionsForKinds(const AssumptionKindSet& kinds, const DateTime& date,
                                                              const TimeSpan& timeSpan) {
    if (const std::vector<FinancialAssumption>* kept = keptYearList(date)) return *kept;
    if (const std::vector<FinancialAssumption>* kept = keptConstantKinds(kinds)) return *kept;
    return askedForKinds(kinds, date, timeSpan);
  }
  // The last generator of `type`; a remembered list for the date and span, or of the date's
  // year, answers first, also when it lacks the kind. A generator that gives one value for every
  // date and span is asked once a run, and one that keeps its values is asked straight: either
  // answers as the remembered values would.
  std::optional<FinancialAssumption> generateAssumptionByType(AssumptionKind type, const DateTime& date,
                                                              const TimeSpan& timeSpan);
  // The inflation value for a span ending at `time`; none without an inflation generator.
  std::optional<FinancialAssumption> inflationAssumptionForSpan(const DateTime& time, const TimeSpan& span);
  // The annual rate of inflationAssumptionForSpan; a fixed rate is given without working out the
  // price index that goes with it.
  std::optional<double> inflationRateForSpan(const DateTime& time, const TimeSpan& span);

  const std::vector<AssumptionGeneratorPtr>& generators() const { return generators_; }
  // Whether every generator gives a value that depends on the date and span alone.
  bool allGeneratorsPure() const { return allGeneratorsPure_; }

 private:
  struct CacheKey {
    int64_t dateMicros;
    TimeUnit unit;
    int64_t scaledUnits;
    bool operator==(const CacheKey&) const = default;
  };
  struct TypedCacheKey {
    AssumptionKind type;
    CacheKey key;
    bool operator==(const TypedCacheKey&) const = default;
  };
  struct CacheKeyHash {
    size_t operator()(const CacheKey& key) const;
    size_t operator()(const TypedCacheKey& key) const;
  };
  using ListCache = std::unordered_map<CacheKey, std::vector<FinancialAssumption>, CacheKeyHash>;
  // The last generator of one kind, and its value once asked when it is the same for every date
  // and span.
  struct KindSource {
    FinancialAssumptionGenerator* generator = nullptr;
    bool constant = false;
    bool keepsItsValues = false;
    std::optional<FinancialAssumption> value;
  };
  // The date and span of the list last handed out, and the list.
  struct LastList {
    int64_t dateMicros = 0;
    TimeUnit unit = TimeUnit::year;
    double numOfUnits = 0;
    const std::vector<FinancialAssumption>* values = nullptr;
  };
  // The values of every generator for the UTC dates of one year; none until they are all given.
  struct YearList {
    UtcYearSpan year;
    std::vector<FinancialAssumption> values;
  };
  // Kinds asked for together whose generators are all constant, with their values.
  struct ConstantKinds {
    // A bit for each kind: the values answer the look-ups of those kinds in any order.
    uint32_t kinds;
    std::vector<FinancialAssumption> values;
  };

 public:
  struct Scratch {
    std::vector<FinancialAssumption> buffer;
    std::vector<ConstantKinds> constantKindSets;
    std::array<std::vector<FinancialAssumption>, 2> yearValues;
    // A cached run's lists, whose entries the next cached run takes as spares.
    ListCache listCache;
  };

 private:
  static constexpr size_t kindCount = static_cast<size_t>(AssumptionKind::dividendReinvestFlag) + 1;
  // Each kind of holding asks for one set of kinds; more sets than this are not kept.
  static constexpr size_t maxConstantKindSets = 8;
  static CacheKey cacheKeyOf(const DateTime& date, const TimeSpan& timeSpan);
  // Every generator's value for the date and span, remembered under `key` in a spare entry when
  // there is one.
  ListCache::iterator rememberList(const CacheKey& key, const DateTime& date, const TimeSpan& timeSpan);
  // The list of the UTC date's year when one of the two years asked last is that year.
  const std::vector<FinancialAssumption>* keptYearList(const DateTime& date) {
    if (!listsByYear_ || !date.isUtc()) return nullptr;
    const int64_t micros = date.microsecondsSinceEpoch();
    for (size_t i = 0; i < yearLists_.size(); ++i) {
      if (yearLists_[i].year.contains(micros)) {
        newerYearList_ = i;
        return &yearLists_[i].values;
      }
    }
    return nullptr;
  }
  // The list of a UTC date's year that neither of the two years asked last is, generated in place
  // of the one of them asked longer ago.
  const std::vector<FinancialAssumption>& newYearList(const DateTime& date, const TimeSpan& timeSpan);
  // The list kept for `kinds` when every generator is pure and those of `kinds` are constant.
  const std::vector<FinancialAssumption>* keptConstantKinds(const AssumptionKindSet& kinds) const {
    if (!allGeneratorsPure_) return nullptr;
    for (size_t i = 0; i < constantKindSetCount_; ++i) {
      if (constantKindSets_[i].kinds == kinds.bits()) return &constantKindSets_[i].values;
    }
    return nullptr;
  }
  // assumptionsForKinds when no kept list, of the year or of constant kinds, answers.
  const std::vector<FinancialAssumption>& askedForKinds(const AssumptionKindSet& kinds, const DateTime& date,
                                                        const TimeSpan& timeSpan);

  std::vector<AssumptionGeneratorPtr> generators_;
  bool cached_;
  bool allGeneratorsPure_;
  // Cached, and every generator keeps one value a year.
  bool listsByYear_;
  // The rate of the last inflation generator when that rate is fixed.
  std::optional<double> fixedInflationRate_;
  // By kind, indexed by its number.
  std::array<KindSource, kindCount> byKind_;
  std::vector<FinancialAssumption> buffer_;
  // The first constantKindSetCount_ entries are this run's; the rest are lists an earlier run on
  // the scratch left, whose storage the next sets take.
  std::vector<ConstantKinds> constantKindSets_;
  size_t constantKindSetCount_ = 0;
  // Every run of a simulation remembers about as many lists, each a map entry and a vector: a
  // run takes over the map an earlier run on the scratch left, and its entries as spares.
  ListCache listCache_;
  std::vector<ListCache::node_type> spareLists_;
  LastList lastList_;
  // A run moves from year to year, and back across a year's end: two years serve it.
  std::array<YearList, 2> yearLists_;
  size_t newerYearList_ = 0;
  std::unordered_map<TypedCacheKey, std::optional<FinancialAssumption>, CacheKeyHash> typedCache_;
  // Where the storage goes back to; none for storage of this run alone.
  Scratch* scratch_;
};

}  // namespace kestrova::engine
