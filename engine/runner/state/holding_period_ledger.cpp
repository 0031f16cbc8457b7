#include "engine/runner/state/holding_period_ledger.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

// Amounts at or below a cent count as nothing.
constexpr double tolerance = 0.01;
// A used-up prefix this long is always dropped, however many lots remain open.
constexpr std::size_t compactionCount = 16;

bool isNearZero(double value) {
  return std::abs(value) <= tolerance;
}

[[noreturn]] void throwNotFiniteAmount(double amount) {
  throw ArgumentError(invalidArgumentMessage("amount", "must be finite", doubleText(amount)), "amount");
}

// A purchase or sale of an infinite or NaN amount would leave the ledger unable to say anything.
// The check stays inline in every purchase and sale; the throw does not.
inline void requireFiniteAmount(double amount) {
  if (!std::isfinite(amount)) throwNotFiniteAmount(amount);
}

}  // namespace

HoldingPeriodLedger::HoldingPeriodLedger(const HoldingPeriodLedger& other)
    : longTermValue_(other.longTermValue_), shortTermValue_(other.shortTermValue_), nextLotIndex_(other.nextLotIndex_) {
  copyLotsFrom(other);
}

HoldingPeriodLedger::HoldingPeriodLedger(HoldingPeriodLedger&& other) noexcept
    : longTermValue_(std::exchange(other.longTermValue_, 0.0)),
      shortTermValue_(std::exchange(other.shortTermValue_, 0.0)),
      shortLots_(std::move(other.shortLots_)),
      nextLotIndex_(std::exchange(other.nextLotIndex_, 0)) {}

HoldingPeriodLedger& HoldingPeriodLedger::operator=(const HoldingPeriodLedger& other) {
  if (this == &other) return *this;
  copyLotsFrom(other);
  longTermValue_ = other.longTermValue_;
  shortTermValue_ = other.shortTermValue_;
  nextLotIndex_ = other.nextLotIndex_;
  return *this;
}

HoldingPeriodLedger& HoldingPeriodLedger::operator=(HoldingPeriodLedger&& other) noexcept {
  if (this == &other) return *this;
  longTermValue_ = std::exchange(other.longTermValue_, 0.0);
  shortTermValue_ = std::exchange(other.shortTermValue_, 0.0);
  shortLots_.swap(other.shortLots_);
  other.shortLots_.clear();
  nextLotIndex_ = std::exchange(other.nextLotIndex_, 0);
  return *this;
}

bool HoldingPeriodLedger::isLongTerm(const DateTime& acquiredAt, const DateTime& asOf) {
  return !asOf.isBefore(acquiredAt.add(holdingPeriod));
}

void HoldingPeriodLedger::addAcquisition(const DateTime& acquiredAt, const DateTime& asOf, double amount) {
  requireFiniteAmount(amount);
  if (amount <= tolerance) return;
  const DateTime maturesAt = acquiredAt.add(holdingPeriod);
  // As isLongTerm, with the maturity worked out once.
  if (!asOf.isBefore(maturesAt)) {
    longTermValue_ += amount;
    return;
  }
  insertShortLot({amount, maturesAt});
  shortTermValue_ += amount;
}

void HoldingPeriodLedger::matureUntil(const DateTime& instant) {
  const ShortLot* const lots = shortLots_.data();
  const std::size_t count = shortLots_.size();
  std::size_t next = nextLotIndex_;
  if (next < count && !lots[next].maturesAt.isAfter(instant)) {
    // Summed in locals, in lot order as ever: the members would be stored at every lot.
    double longTerm = longTermValue_;
    double shortTerm = shortTermValue_;
    do {
      const double amount = lots[next].amount;
      if (!isNearZero(amount)) {
        longTerm += amount;
        shortTerm -= amount;
      }
      ++next;
    } while (next < count && !lots[next].maturesAt.isAfter(instant));
    longTermValue_ = longTerm;
    shortTermValue_ = shortTerm;
    nextLotIndex_ = next;
    // Only lots matured here can make a prefix due (see compactConsumedLots).
    compactConsumedLots();
  }
  cleanupNearZeroValues();
}

void HoldingPeriodLedger::normalizeTo(double target) {
  const double difference = target - totalValue();
  // A non-finite target says nothing about the holding, so it is ignored like a rounding gap.
  if (!std::isfinite(difference) || isNearZero(difference)) return;
  if (difference > 0) {
    // A rise nobody explained is treated as value held long enough.
    longTermValue_ += difference;
  } else {
    const double needed = -difference;
    const double longTermPart = std::min(needed, std::max(longTermValue_, 0.0));
    longTermValue_ -= longTermPart;
    const double rest = needed - longTermPart;
    if (rest > tolerance) deductFromShort(rest);
  }
  cleanupZeroLots();
}

void HoldingPeriodLedger::scaleExisting(double factor) {
  if (!std::isfinite(factor) || totalValue() <= tolerance) return;
  longTermValue_ *= factor;
  shortTermValue_ *= factor;
  scaleOpenLotsAndCleanup(factor);
}

// Flattened: it runs at every valuation of every holding, and its steps are a few instructions each.
[[gnu::flatten]] void HoldingPeriodLedger::revalue(const DateTime& instant, double valueBefore, double valueAfter,
                                                   double reinvested) {
  matureUntil(instant);
  const double grown = maxKeepNan(valueAfter - reinvested, 0.0);
  if (valueBefore > tolerance) {
    scaleExisting(grown / valueBefore);
    normalizeTo(grown);
  } else {
    // Nothing to scale: whatever the holding is worth now was bought now.
    normalizeTo(0);
    if (grown > tolerance) addAcquisition(instant, instant, grown);
  }
  if (reinvested > tolerance) addAcquisition(instant, instant, reinvested);
  normalizeTo(valueAfter);
}

HoldingConsumption HoldingPeriodLedger::consume(const DateTime& instant, double amount) {
  requireFiniteAmount(amount);
  if (amount <= 0) return {};
  matureUntil(instant);
  const double longTermPart = std::min(amount, longTermValue_);
  longTermValue_ -= longTermPart;
  const double shortTermPart = deductFromShort(amount - longTermPart);
  cleanupNearZeroValues();
  return {shortTermPart, longTermPart};
}

void HoldingPeriodLedger::insertShortLot(const ShortLot& lot) {
  if (nextLotIndex_ >= shortLots_.size()) {
    shortLots_.assign(1, lot);
    nextLotIndex_ = 0;
    return;
  }
  // After every open lot of equal or earlier maturity, so equal maturities keep purchase order.
  // Purchases mostly come in time order, so a lot usually goes last.
  if (!lot.maturesAt.isBefore(shortLots_.back().maturesAt)) {
    shortLots_.push_back(lot);
    return;
  }
  const auto position = std::upper_bound(
      shortLots_.begin() + static_cast<std::ptrdiff_t>(nextLotIndex_), shortLots_.end(), lot.maturesAt,
      [](const DateTime& maturesAt, const ShortLot& open) { return maturesAt.isBefore(open.maturesAt); });
  shortLots_.insert(position, lot);
}

// Every lot, the used-up ones included, as `other` keeps them.
void HoldingPeriodLedger::copyLotsFrom(const HoldingPeriodLedger& other) {
  shortLots_.assign(other.shortLots_.begin(), other.shortLots_.end());
}

double HoldingPeriodLedger::deductFromShort(double amount) {
  if (amount <= 0) return 0.0;
  double remaining = amount;
  double taken = 0.0;
  while (nextLotIndex_ < shortLots_.size() && remaining > tolerance) {
    ShortLot& lot = shortLots_[nextLotIndex_];
    if (lot.amount <= tolerance) {
      ++nextLotIndex_;
      continue;
    }
    const double take = std::min(remaining, lot.amount);
    lot.amount -= take;
    shortTermValue_ -= take;
    remaining -= take;
    taken += take;
    if (lot.amount <= tolerance) ++nextLotIndex_;
  }
  compactConsumedLots();
  if (isNearZero(shortTermValue_)) shortTermValue_ = 0.0;
  return taken;
}

void HoldingPeriodLedger::cleanupZeroLots() {
  // Times one changes no amount.
  scaleOpenLotsAndCleanup(1.0);
}

void HoldingPeriodLedger::scaleOpenLotsAndCleanup(double factor) {
  if (nextLotIndex_ < shortLots_.size()) {
    ShortLot* const end = shortLots_.data() + shortLots_.size();
    ShortLot* lot = shortLots_.data() + nextLotIndex_;
    // Lots before the first dropped one stay where they are; mostly none is dropped.
    while (lot != end) {
      lot->amount *= factor;
      if (isNearZero(lot->amount)) break;
      ++lot;
    }
    if (lot != end) {
      // The short-term value sees the dropped amounts in lot order; the kept lots close up.
      shortTermValue_ -= lot->amount;
      ShortLot* kept = lot;
      while (++lot != end) {
        lot->amount *= factor;
        if (isNearZero(lot->amount)) {
          shortTermValue_ -= lot->amount;
        } else {
          *kept++ = *lot;
        }
      }
      shortLots_.erase(shortLots_.begin() + (kept - shortLots_.data()), shortLots_.end());
      compactConsumedLots();
    }
  } else {
    shortLots_.clear();
    nextLotIndex_ = 0;
    shortTermValue_ = 0.0;
  }
  cleanupNearZeroValues();
}

// Every change that uses up lots or drops them ends here, so between changes there is never a
// prefix due for compaction; purchases only add lots, which keeps it so.
void HoldingPeriodLedger::compactConsumedLots() {
  const std::size_t next = nextLotIndex_;
  if (next == 0) return;
  const std::size_t count = shortLots_.size();
  if (next >= count) {
    shortLots_.clear();
  } else if (next >= compactionCount || 2 * next >= count) {
    shortLots_.erase(shortLots_.begin(), shortLots_.begin() + static_cast<std::ptrdiff_t>(next));
  } else {
    return;
  }
  nextLotIndex_ = 0;
}

void HoldingPeriodLedger::cleanupNearZeroValues() {
  if (isNearZero(longTermValue_)) longTermValue_ = 0.0;
  if (isNearZero(shortTermValue_)) shortTermValue_ = 0.0;
}

}  // namespace kestrova::engine
