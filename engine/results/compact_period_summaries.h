#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/period.h"
#include "engine/results/projection_period_summary.h"
#include "engine/results/projection_tax_key.h"
#include "engine/tax/irmaa_assessment_status.h"

namespace kestrova::engine {

// The period summaries of one run as a simulation keeps hundreds of them: each summary's figures
// in one record and the entries of all its maps in one array, keyed by small numbers (enum
// values, or positions in the run's tables of owner ids and tax keys). A summary comes back
// exactly as it was kept, every map in its own key order, so whatever is written from it stays
// the same. A run keeps its summaries here as it goes, without building their maps: each summary
// starts with its figures, and its map entries follow in each map's order.
class CompactPeriodSummaries {
 public:
  // The maps of a summary, in the order their entries are kept.
  enum class MapKind : uint8_t {
    networthByOwner,
    investmentGrowthByType,
    cashInterestByBucket,
    bondInterestByBucket,
    bondPriceChangeByBucket,
    unrealizedCapitalGainByBucket,
    realizedCapitalGainByBucket,
    expensesByType,
    withdrawalsByType,
    incomeByType,
    taxesByType,
  };

  CompactPeriodSummaries() = default;
  explicit CompactPeriodSummaries(const std::vector<ProjectionPeriodSummary>& summaries);

  // Starts the next summary with the figures of `figures`; its maps are not read.
  void startSummary(const ProjectionPeriodSummary& figures);
  // Entries of the summary last started; StateError before any summary is started.
  void addOwnerNetWorth(std::string_view owner, double value);
  void addInvestmentGrowth(EntityType type, WithdrawalAccountBucket bucket, double value);
  // A growth type whose bucket map is empty.
  void addInvestmentGrowthType(EntityType type);
  // `map` is one of the maps by bucket (cash interest to realized gains, withdrawals); ArgumentError
  // for another.
  void addBucketAmount(MapKind map, WithdrawalAccountBucket bucket, double value);
  void addExpense(ExpenseType type, double value);
  void addIncome(IncomeType type, double value);
  void addTax(const ProjectionTaxKey& key, double value);
  // The position of `key` in the run's table of tax keys, added when new: a run that sums a
  // period's taxes by key compares positions rather than keys.
  uint16_t taxKeyPosition(const ProjectionTaxKey& key);
  // The same for a key the caller is done with, moved into the table when new.
  uint16_t taxKeyPosition(ProjectionTaxKey&& key);
  // An entry under the key at `position` in that table; RangeError for a position it does not hold.
  void addTaxAt(uint16_t position, double value);
  // Gives back the room kept for summaries yet to come.
  void shrinkToFit();

  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  // The summary at `index`, rebuilt; std::out_of_range past the end.
  ProjectionPeriodSummary at(size_t index) const;
  ProjectionPeriodSummary operator[](size_t index) const { return at(index); }
  std::vector<ProjectionPeriodSummary> expanded() const;

 private:
  // One map entry; for investment growth, `outer` is the growth type and `key` the bucket, and an
  // entry with `noKey` stands for a growth type whose bucket map is empty.
  struct Entry {
    MapKind map = MapKind::networthByOwner;
    uint8_t outer = 0;
    uint16_t key = 0;
    double value = 0;
  };
  static constexpr uint16_t noKey = UINT16_MAX;

  // The optional figures of a summary and of its metrics, by position, with a bit each for presence.
  enum class Optional : uint8_t {
    federalMarginalOrdinary,
    federalMarginalLongTermCapitalGains,
    federalAgi,
    federalCapitalGainOrLossReported,
    taxableSocialSecurity,
    socialSecurityTax,
    inflationAnnualRate,
    capitalGrowthRate,
    dividendYield,
    cashInterestRate,
    bondYield,
    bondInterestYield,
    salaryRaiseRate,
    count,
  };

  struct Record {
    Period period;
    double relativeInflationIndex = 1.0;
    double networthChange = 0;
    double netTaxAmount = 0;
    double irmaaCharge = 0;
    double rmdIncome = 0;
    double rothConversionIncome = 0;
    double metricsRelativeInflationIndex = 1.0;
    double optionals[static_cast<size_t>(Optional::count)] = {};
    uint16_t present = 0;
    IrmaaAssessmentStatus irmaaAssessmentStatus = IrmaaAssessmentStatus::notEligible;
    // The position of the metrics' further assumptions in `additionalAssumptions_`; none when empty.
    std::optional<uint32_t> additionalAssumptions;
    // Its entries run from here to the next record's first, or to the end for the last.
    uint32_t firstEntry = 0;
  };

  // The bucket map of `summary` that `map` names; withdrawalsByType for the other kinds.
  static BucketAmounts& bucketMapOf(ProjectionPeriodSummary& summary, MapKind map);
  void keep(const ProjectionPeriodSummary& summary);
  // Inline: a kept summary adds dozens of entries, and the common one calls nothing.
  void addEntry(MapKind map, uint16_t key, double value, uint8_t outer = 0) {
    if (records_.empty() || entries_.size() == entries_.capacity()) return addEntryOutOfLine(map, key, value, outer);
    const Entry entry{.map = map, .outer = outer, .key = key, .value = value};
    entries_.push_back(entry);
  }
  // addEntry when no summary is started yet or the list is full.
  void addEntryOutOfLine(MapKind map, uint16_t key, double value, uint8_t outer);
  // The position of `key`, whose hash is `hash`, in the table of tax keys; none when not there.
  std::optional<uint16_t> foundTaxKey(const ProjectionTaxKey& key, size_t hash) const;
  uint16_t addTaxKey(ProjectionTaxKey key, size_t hash);
  void keepOptional(Record& record, Optional which, const std::optional<double>& value);
  std::optional<double> optional(const Record& record, Optional which) const;

  std::vector<Record> records_;
  std::vector<Entry> entries_;
  std::vector<std::string> owners_;
  std::vector<ProjectionTaxKey> taxKeys_;
  // The hash of each key of taxKeys_: an other key, new every year as its id holds the year, is
  // looked for among the hashes rather than compared with every key.
  std::vector<size_t> taxKeyHashes_;
  std::vector<Json> additionalAssumptions_;
};

}  // namespace kestrova::engine
