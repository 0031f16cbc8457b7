#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/runner/state/holding_consumption.h"

namespace kestrova::engine {

// How much of one stock or bond holding's value has been held long enough to count as
// long-term. Purchases younger than the holding period sit in short lots ordered by maturity;
// sales take long-term value first, then the oldest lots. Works on plain amounts and instants.
// Copies are deep, so previews can work on a copy and leave the original untouched. A purchase
// or sale of an amount that is not finite throws ArgumentError; a target or factor that is not
// finite changes nothing. The lot storage of a ledger that goes is kept for the next ledgers on
// its thread, so that later runs there find it made.
class HoldingPeriodLedger {
 public:
  struct ShortLot {
    double amount;
    DateTime maturesAt;
  };

  HoldingPeriodLedger() = default;
  HoldingPeriodLedger(const HoldingPeriodLedger& other);
  // The source is left empty.
  HoldingPeriodLedger(HoldingPeriodLedger&& other) noexcept;
  HoldingPeriodLedger& operator=(const HoldingPeriodLedger& other);
  // The source is left empty, with the storage this ledger had.
  HoldingPeriodLedger& operator=(HoldingPeriodLedger&& other) noexcept;
  ~HoldingPeriodLedger() = default;

  // 365 days of 86,400 seconds, not one calendar year.
  static constexpr DateTime::Duration holdingPeriod = std::chrono::seconds(31'536'000);

  static bool isLongTerm(const DateTime& acquiredAt, const DateTime& asOf);

  void addAcquisition(const DateTime& acquiredAt, const DateTime& asOf, double amount);
  void matureUntil(const DateTime& instant);
  void normalizeTo(double target);
  void scaleExisting(double factor);
  // The holding worth `valueBefore` is worth `valueAfter` at `instant`, `reinvested` of which it
  // bought then: what it held grew or shrank in proportion, and the purchase is a lot of its own.
  void revalue(const DateTime& instant, double valueBefore, double valueAfter, double reinvested);
  HoldingConsumption consume(const DateTime& instant, double amount);

  double longTermValue() const { return longTermValue_; }
  double shortTermValue() const { return shortTermValue_; }
  double totalValue() const { return longTermValue_ + shortTermValue_; }
  // Inline: checked after every valuation of every holding.
  bool isDepleted() const { return totalValue() <= depletionLimit; }

  // All lots kept, including the used-up ones before nextLotIndex() that await compaction.
  const std::vector<ShortLot>& shortLots() const { return shortLots_; }
  std::size_t nextLotIndex() const { return nextLotIndex_; }

 private:
  // A ledger holding no more than this is done with.
  static constexpr double depletionLimit = 0.1;

  void insertShortLot(const ShortLot& lot);
  void copyLotsFrom(const HoldingPeriodLedger& other);
  double deductFromShort(double amount);
  void cleanupZeroLots();
  // Multiplies the open lots by `factor`, then cleans up as cleanupZeroLots.
  void scaleOpenLotsAndCleanup(double factor);
  void compactConsumedLots();
  void cleanupNearZeroValues();

  double longTermValue_ = 0.0;
  double shortTermValue_ = 0.0;
  std::vector<ShortLot> shortLots_;
  std::size_t nextLotIndex_ = 0;
};

}  // namespace kestrova::engine
