/*
 * Packs period summaries into flat records and map entries, and rebuilds full summaries from them
 * on request. Data comes in either through the constructor, which feeds each summary to `keep`, or
 * through a caller that calls `startSummary` and then the add methods. Both ways end in
 * `addEntry`, which appends to one shared array, so an entry belongs to whichever record was
 * pushed last. Owner names and tax keys go into tables that only grow, and entries hold positions
 * in them. `at` reverses all this by replaying a record's slice of entries into the maps of a new
 * summary.
 */
#include "engine/results/compact_period_summaries.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// An entry stores just this number and its map kind, not the enum type it came from. Reading it
// back relies on `at` choosing the same enum type for that map kind in `enumOf`.
template <typename E>
uint16_t keyOf(E value) {
  return static_cast<uint16_t>(value);
}

template <typename E>
E enumOf(uint16_t key) {
  return static_cast<E>(key);
}

// Must agree with what `keep` adds, because the constructor reserves room from this sum.
size_t entryCountOf(const ProjectionPeriodSummary& summary) {
  size_t count = summary.networthByOwner.size() + summary.cashInterestByBucket.size() +
                 summary.bondInterestByBucket.size() + summary.bondPriceChangeByBucket.size() +
                 summary.unrealizedCapitalGainByBucket.size() + summary.realizedCapitalGainByBucket.size() +
                 summary.expensesByType.size() + summary.withdrawalsByType.size() + summary.incomeByType.size() +
                 summary.taxesByType.size();
  // A growth type with no buckets still takes one entry, the `noKey` marker, hence the minimum of
  // 1. Growth types with 2, 1 and 0 buckets count as 2 + 1 + 1 = 4 entries.
  for (const auto& [type, amounts] : summary.investmentGrowthByType) count += std::max<size_t>(amounts.size(), 1);
  return count;
}

// The position a key added at `size` of its table takes.
uint16_t newKeyPosition(size_t size) {
  // The last position given out is 65534: a table of 65534 keys still takes one more, and a table
  // of 65535 throws. This keeps 65535, the value of `noKey`, from ever being a real position.
  if (size >= std::numeric_limits<uint16_t>::max()) throw RangeError("too many distinct summary keys in one run");
  return static_cast<uint16_t>(size);
}

// The position of `value` in `table`, added at the end when it is not there yet.
template <typename T, typename Value>
uint16_t indexIn(std::vector<T>& table, const Value& value) {
  // A linear search, whose cost grows with the number of distinct values in the table. Nothing is
  // removed or reordered, so a position stored in an earlier entry keeps naming the same value.
  const auto found = std::find(table.begin(), table.end(), value);
  if (found != table.end()) return static_cast<uint16_t>(found - table.begin());
  const uint16_t position = newKeyPosition(table.size());
  table.emplace_back(value);
  return position;
}

bool isBucketMap(CompactPeriodSummaries::MapKind map) {
  using MapKind = CompactPeriodSummaries::MapKind;
  switch (map) {
    case MapKind::cashInterestByBucket:
    case MapKind::bondInterestByBucket:
    case MapKind::bondPriceChangeByBucket:
    case MapKind::unrealizedCapitalGainByBucket:
    case MapKind::realizedCapitalGainByBucket:
    // Withdrawals are keyed by account bucket despite the map's name, so they belong with the
    // bucket maps.
    case MapKind::withdrawalsByType: return true;
    default: return false;
  }
}

}  // namespace

// Takes two passes: the first sums the entries of all summaries, the second stores them. With that
// room reserved up front, `addEntry` never finds the array full here and stays on its inline path.
CompactPeriodSummaries::CompactPeriodSummaries(const std::vector<ProjectionPeriodSummary>& summaries) {
  size_t entries = 0;
  for (const ProjectionPeriodSummary& summary : summaries) entries += entryCountOf(summary);
  records_.reserve(summaries.size());
  entries_.reserve(entries);
  for (const ProjectionPeriodSummary& summary : summaries) keep(summary);
}

// The presence bit is what tells a kept zero from a missing figure, as the slot holds 0 in both
// cases. `federalAgi` has position 2, so keeping 0.0 for it leaves slot 2 at 0 and sets bit 4 in
// `present`. The 13 optional figures fit in the 16 bits; a new one needs a bit of its own there.
void CompactPeriodSummaries::keepOptional(Record& record, Optional which, const std::optional<double>& value) {
  if (!value) return;
  record.optionals[static_cast<size_t>(which)] = *value;
  record.present |= static_cast<uint16_t>(1u << static_cast<unsigned>(which));
}

std::optional<double> CompactPeriodSummaries::optional(const Record& record, Optional which) const {
  if ((record.present & (1u << static_cast<unsigned>(which))) == 0) return std::nullopt;
  return record.optionals[static_cast<size_t>(which)];
}

// The record notes the current length of the entry array as its first entry, so it has to be made
// before any of its own entries are added. Starting a summary also closes the one before it, whose
// entries end at that same position.
void CompactPeriodSummaries::startSummary(const ProjectionPeriodSummary& figures) {
  const ProjectionPeriodMetrics& metrics = figures.metrics;
  Record record{.period = figures.period,
                .relativeInflationIndex = figures.relativeInflationIndex,
                .networthChange = figures.networthChange,
                .netTaxAmount = figures.netTaxAmount,
                .irmaaCharge = figures.irmaaCharge,
                .rmdIncome = figures.rmdIncome,
                .rothConversionIncome = figures.rothConversionIncome,
                .metricsRelativeInflationIndex = metrics.relativeInflationIndex,
                .irmaaAssessmentStatus = figures.irmaaAssessmentStatus,
                .firstEntry = static_cast<uint32_t>(entries_.size())};
  keepOptional(record, Optional::federalMarginalOrdinary, figures.federalMarginalOrdinary);
  keepOptional(record, Optional::federalMarginalLongTermCapitalGains, figures.federalMarginalLongTermCapitalGains);
  keepOptional(record, Optional::federalAgi, figures.federalAgi);
  keepOptional(record, Optional::federalCapitalGainOrLossReported, figures.federalCapitalGainOrLossReported);
  keepOptional(record, Optional::taxableSocialSecurity, figures.taxableSocialSecurity);
  keepOptional(record, Optional::socialSecurityTax, figures.socialSecurityTax);
  keepOptional(record, Optional::inflationAnnualRate, metrics.inflationAnnualRate);
  keepOptional(record, Optional::capitalGrowthRate, metrics.capitalGrowthRate);
  keepOptional(record, Optional::dividendYield, metrics.dividendYield);
  keepOptional(record, Optional::cashInterestRate, metrics.cashInterestRate);
  keepOptional(record, Optional::bondYield, metrics.bondYield);
  keepOptional(record, Optional::bondInterestYield, metrics.bondInterestYield);
  keepOptional(record, Optional::salaryRaiseRate, metrics.salaryRaiseRate);
  // Only assumptions that hold something are stored, so most of a record's cost here is an
  // optional position rather than a JSON value. The position is read before the push, which makes
  // it the index of the element about to be added.
  if (!metrics.additionalAssumptions.empty()) {
    record.additionalAssumptions = static_cast<uint32_t>(additionalAssumptions_.size());
    additionalAssumptions_.push_back(metrics.additionalAssumptions);
  }
  records_.push_back(std::move(record));
}

// Growing uses emplace_back, so that the push_back of addEntry stays its only use, inlined.
void CompactPeriodSummaries::addEntryOutOfLine(MapKind map, uint16_t key, double value, uint8_t outer) {
  // The check comes before the append, so a refused entry leaves the array unchanged. Without it
  // the entry would sit ahead of the first record's `firstEntry` and no summary would read it
  // back.
  if (records_.empty()) throw StateError("A summary entry needs a summary to belong to");
  entries_.emplace_back(Entry{.map = map, .outer = outer, .key = key, .value = value});
}

void CompactPeriodSummaries::addOwnerNetWorth(std::string_view owner, double value) {
  // One owner table serves all summaries: an owner seen in an earlier year gets the same position
  // again, and its name is stored once.
  addEntry(MapKind::networthByOwner, indexIn(owners_, owner), value);
}

void CompactPeriodSummaries::addInvestmentGrowth(EntityType type, WithdrawalAccountBucket bucket, double value) {
  addEntry(MapKind::investmentGrowthByType, keyOf(bucket), value, static_cast<uint8_t>(type));
}

void CompactPeriodSummaries::addInvestmentGrowthType(EntityType type) {
  // The value 0 is a filler that `at` doesn't read; the entry's presence alone brings the growth
  // type back with an empty bucket map.
  addEntry(MapKind::investmentGrowthByType, noKey, 0, static_cast<uint8_t>(type));
}

void CompactPeriodSummaries::addBucketAmount(MapKind map, WithdrawalAccountBucket bucket, double value) {
  // Entries don't say what kind of key they hold. A bucket number filed under `expensesByType`,
  // for example, would be read back by `at` as an expense type.
  if (!isBucketMap(map)) throw ArgumentError("Not a summary map by bucket");
  addEntry(map, keyOf(bucket), value);
}

void CompactPeriodSummaries::addExpense(ExpenseType type, double value) {
  addEntry(MapKind::expensesByType, keyOf(type), value);
}

void CompactPeriodSummaries::addIncome(IncomeType type, double value) {
  addEntry(MapKind::incomeByType, keyOf(type), value);
}

void CompactPeriodSummaries::addTax(const ProjectionTaxKey& key, double value) {
  // Finds or adds the key first and then goes through the position path, so taxes added by key and
  // by position share one table.
  addTaxAt(taxKeyPosition(key), value);
}

std::optional<uint16_t> CompactPeriodSummaries::foundTaxKey(const ProjectionTaxKey& key, size_t hash) const {
  for (size_t position = 0; position < taxKeyHashes_.size(); ++position) {
    // The hash comparison rules out nearly all other keys cheaply. The full comparison is still
    // needed, since two different keys can have the same hash.
    if (taxKeyHashes_[position] == hash && taxKeys_[position] == key) return static_cast<uint16_t>(position);
  }
  return std::nullopt;
}

uint16_t CompactPeriodSummaries::addTaxKey(ProjectionTaxKey key, size_t hash) {
  // The limit is checked before either push, so a full table throws with both vectors unchanged.
  // They must grow together, because `foundTaxKey` uses one position to index both.
  const uint16_t position = newKeyPosition(taxKeys_.size());
  taxKeys_.push_back(std::move(key));
  taxKeyHashes_.push_back(hash);
  return position;
}

// Works before any summary is started, as it touches only the key tables. The key is copied when
// it is new and merely compared when it is already there.
uint16_t CompactPeriodSummaries::taxKeyPosition(const ProjectionTaxKey& key) {
  const size_t hash = std::hash<ProjectionTaxKey>()(key);
  const std::optional<uint16_t> found = foundTaxKey(key, hash);
  return found ? *found : addTaxKey(key, hash);
}

uint16_t CompactPeriodSummaries::taxKeyPosition(ProjectionTaxKey&& key) {
  const size_t hash = std::hash<ProjectionTaxKey>()(key);
  // Hashing and searching both use the key, so they come before the move. When the key is found,
  // it isn't moved from at all.
  const std::optional<uint16_t> found = foundTaxKey(key, hash);
  return found ? *found : addTaxKey(std::move(key), hash);
}

void CompactPeriodSummaries::addTaxAt(uint16_t position, double value) {
  // `at` indexes `taxKeys_` with the stored position without checking it again, so this test is
  // what keeps that access in range. With 3 keys in the table, positions 0 to 2 pass and 3 throws.
  if (position >= taxKeys_.size()) throw RangeError("No tax key at this position of the run's table");
  addEntry(MapKind::taxesByType, position, value);
}

// Meant for when a run has stored its last summary. Adding afterwards still works, but an array
// with no spare room has to grow again through `addEntryOutOfLine`. The owner and tax key tables
// are left as they are.
void CompactPeriodSummaries::shrinkToFit() {
  records_.shrink_to_fit();
  entries_.shrink_to_fit();
}

// The figures go first so that the entries have a record to belong to. The maps then follow in the
// order of `MapKind`, and any map added here also needs counting in `entryCountOf` and a case in
// `at`.
void CompactPeriodSummaries::keep(const ProjectionPeriodSummary& summary) {
  startSummary(summary);
  const auto addBuckets = [this](MapKind map, const BucketAmounts& amounts) {
    for (const auto& [bucket, value] : amounts) addBucketAmount(map, bucket, value);
  };
  for (const auto& [owner, value] : summary.networthByOwner) addOwnerNetWorth(owner, value);
  for (const auto& [type, amounts] : summary.investmentGrowthByType) {
    // Without this marker an empty growth type would leave no entry, and the rebuilt summary would
    // lack it.
    if (amounts.empty()) addInvestmentGrowthType(type);
    for (const auto& [bucket, value] : amounts) addInvestmentGrowth(type, bucket, value);
  }
  addBuckets(MapKind::cashInterestByBucket, summary.cashInterestByBucket);
  addBuckets(MapKind::bondInterestByBucket, summary.bondInterestByBucket);
  addBuckets(MapKind::bondPriceChangeByBucket, summary.bondPriceChangeByBucket);
  addBuckets(MapKind::unrealizedCapitalGainByBucket, summary.unrealizedCapitalGainByBucket);
  addBuckets(MapKind::realizedCapitalGainByBucket, summary.realizedCapitalGainByBucket);
  for (const auto& [type, value] : summary.expensesByType) addExpense(type, value);
  addBuckets(MapKind::withdrawalsByType, summary.withdrawalsByType);
  for (const auto& [type, value] : summary.incomeByType) addIncome(type, value);
  for (const auto& [key, value] : summary.taxesByType) addTax(key, value);
}

BucketAmounts& CompactPeriodSummaries::bucketMapOf(ProjectionPeriodSummary& summary, MapKind map) {
  switch (map) {
    case MapKind::cashInterestByBucket: return summary.cashInterestByBucket;
    case MapKind::bondInterestByBucket: return summary.bondInterestByBucket;
    case MapKind::bondPriceChangeByBucket: return summary.bondPriceChangeByBucket;
    case MapKind::unrealizedCapitalGainByBucket: return summary.unrealizedCapitalGainByBucket;
    case MapKind::realizedCapitalGainByBucket: return summary.realizedCapitalGainByBucket;
    // `at` calls this for the six bucket kinds only, so the default stands for
    // `withdrawalsByType`. A new bucket map needs its own case here, or its amounts would land
    // among the withdrawals.
    default: return summary.withdrawalsByType;
  }
}

// Builds a new summary on every call, filling the maps entry by entry, so a caller that needs
// several fields does better to hold the result than to call again.
ProjectionPeriodSummary CompactPeriodSummaries::at(size_t index) const {
  if (index >= records_.size()) throw std::out_of_range("CompactPeriodSummaries::at");
  const Record& record = records_[index];
  ProjectionPeriodSummary summary{
      .period = record.period,
      .relativeInflationIndex = record.relativeInflationIndex,
      .networthChange = record.networthChange,
      .netTaxAmount = record.netTaxAmount,
      .federalMarginalOrdinary = optional(record, Optional::federalMarginalOrdinary),
      .federalMarginalLongTermCapitalGains = optional(record, Optional::federalMarginalLongTermCapitalGains),
      .federalAgi = optional(record, Optional::federalAgi),
      .federalCapitalGainOrLossReported = optional(record, Optional::federalCapitalGainOrLossReported),
      .taxableSocialSecurity = optional(record, Optional::taxableSocialSecurity),
      .socialSecurityTax = optional(record, Optional::socialSecurityTax),
      .irmaaCharge = record.irmaaCharge,
      .irmaaAssessmentStatus = record.irmaaAssessmentStatus,
      .metrics = {.relativeInflationIndex = record.metricsRelativeInflationIndex,
                  .inflationAnnualRate = optional(record, Optional::inflationAnnualRate),
                  .capitalGrowthRate = optional(record, Optional::capitalGrowthRate),
                  .dividendYield = optional(record, Optional::dividendYield),
                  .cashInterestRate = optional(record, Optional::cashInterestRate),
                  .bondYield = optional(record, Optional::bondYield),
                  .bondInterestYield = optional(record, Optional::bondInterestYield),
                  .salaryRaiseRate = optional(record, Optional::salaryRaiseRate)},
      .rmdIncome = record.rmdIncome,
      .rothConversionIncome = record.rothConversionIncome,
  };
  // Position 0 is a valid one, so the test is for whether the optional holds a value, not for a
  // nonzero number.
  if (record.additionalAssumptions) {
    summary.metrics.additionalAssumptions = additionalAssumptions_[*record.additionalAssumptions];
  }

  const auto first = entries_.begin() + record.firstEntry;
  // The end is the next record's first entry, so a summary without entries gets an empty range.
  // Three summaries with 1, 0 and 2 entries have `firstEntry` 0, 1 and 1, which gives the ranges 0
  // to 1, 1 to 1 and 1 to 3, each end excluded.
  const auto end = index + 1 < records_.size() ? entries_.begin() + records_[index + 1].firstEntry : entries_.end();
  for (auto entry = first; entry != end; ++entry) {
    switch (entry->map) {
      case MapKind::networthByOwner: summary.networthByOwner.insertOrAssign(owners_[entry->key], entry->value); break;
      case MapKind::investmentGrowthByType: {
        // Looking up the growth type creates it when it isn't there yet, so this must run for a
        // `noKey` entry too. Only the bucket insert below is skipped for it.
        BucketAmounts& amounts = summary.investmentGrowthByType[enumOf<EntityType>(entry->outer)];
        if (entry->key != noKey) amounts.insertOrAssign(enumOf<WithdrawalAccountBucket>(entry->key), entry->value);
        break;
      }
      case MapKind::expensesByType:
        summary.expensesByType.insertOrAssign(enumOf<ExpenseType>(entry->key), entry->value);
        break;
      case MapKind::incomeByType:
        summary.incomeByType.insertOrAssign(enumOf<IncomeType>(entry->key), entry->value);
        break;
      // The key here is a position in the run's table, not an enum value, so it is looked up
      // rather than cast.
      case MapKind::taxesByType: summary.taxesByType.insertOrAssign(taxKeys_[entry->key], entry->value); break;
      case MapKind::cashInterestByBucket:
      case MapKind::bondInterestByBucket:
      case MapKind::bondPriceChangeByBucket:
      case MapKind::unrealizedCapitalGainByBucket:
      case MapKind::realizedCapitalGainByBucket:
      case MapKind::withdrawalsByType:
        bucketMapOf(summary, entry->map).insertOrAssign(enumOf<WithdrawalAccountBucket>(entry->key), entry->value);
        break;
    }
  }
  return summary;
}

// Rebuilds every summary in the order they were started, which brings back the full memory cost
// that the compact form saves.
std::vector<ProjectionPeriodSummary> CompactPeriodSummaries::expanded() const {
  std::vector<ProjectionPeriodSummary> summaries;
  summaries.reserve(records_.size());
  for (size_t index = 0; index < records_.size(); ++index) summaries.push_back(at(index));
  return summaries;
}

}  // namespace kestrova::engine
