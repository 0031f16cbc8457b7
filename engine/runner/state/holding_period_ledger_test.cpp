#include "engine/runner/state/holding_period_ledger.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using Ledger = HoldingPeriodLedger;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Day n of the run; a lot bought on day n matures on day n + 365.
DateTime day(int64_t n) {
  return DateTime::utc(2030, 1, 1).add(std::chrono::hours(24 * n));
}

struct Lot {
  double amount;
  int64_t boughtOnDay;
};

// Long-term value bought long ago, plus short lots bought on the given days, all as of day 0
// or the day of purchase.
Ledger ledgerOf(double longTerm, const std::vector<Lot>& lots) {
  Ledger ledger;
  ledger.addAcquisition(day(-1000), day(0), longTerm);
  for (const Lot& lot : lots) ledger.addAcquisition(day(lot.boughtOnDay), day(lot.boughtOnDay), lot.amount);
  return ledger;
}

std::vector<double> openLotAmounts(const Ledger& ledger) {
  std::vector<double> amounts;
  for (std::size_t i = ledger.nextLotIndex(); i < ledger.shortLots().size(); ++i) {
    amounts.push_back(ledger.shortLots()[i].amount);
  }
  return amounts;
}

// Lots of 1.0 bought on days 1..count, so selling k uses up exactly the first k.
Ledger unitLots(int count) {
  Ledger ledger;
  for (int i = 1; i <= count; ++i) ledger.addAcquisition(day(i), day(i), 1.0);
  return ledger;
}

void expectState(const Ledger& ledger, double longTerm, const std::vector<double>& lots, const std::string& label) {
  EXPECT_DOUBLE_EQ(ledger.longTermValue(), longTerm) << label;
  double lotSum = 0.0;
  for (double amount : lots) lotSum += amount;
  EXPECT_DOUBLE_EQ(ledger.shortTermValue(), lotSum) << label;
  const std::vector<double> open = openLotAmounts(ledger);
  ASSERT_EQ(open.size(), lots.size()) << label;
  for (std::size_t i = 0; i < lots.size(); ++i) EXPECT_DOUBLE_EQ(open[i], lots[i]) << label << " lot " << i;
}

TEST(HoldingPeriodLedgerTest, LongTermAfterExactly365DaysOfSeconds) {
  struct Case {
    DateTime acquiredAt;
    DateTime asOf;
    bool longTerm;
  };
  const Case cases[] = {
      // 365 days reach December 31 in a leap year and January 1 otherwise.
      {DateTime::utc(2024, 1, 1, 9), DateTime::utc(2024, 12, 31, 9), true},
      {DateTime::utc(2024, 1, 1, 9), DateTime::utc(2024, 12, 31, 8, 59, 59, 999, 999), false},
      {DateTime::utc(2025, 1, 1, 9), DateTime::utc(2025, 12, 31, 9), false},
      {DateTime::utc(2025, 1, 1, 9), DateTime::utc(2026, 1, 1, 9), true},
      {DateTime::utc(2025, 1, 1), DateTime::utc(2024, 1, 1), false},
      // Only the instant counts, not the time zone flag.
      {DateTime::utc(2025, 1, 1), DateTime::utc(2026, 1, 1).toLocal(), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ledger::isLongTerm(c.acquiredAt, c.asOf), c.longTerm)
        << c.acquiredAt.toIso8601String() << " as of " << c.asOf.toIso8601String();
  }
}

TEST(HoldingPeriodLedgerTest, AcquisitionsGoLongTermOrIntoALot) {
  struct Case {
    double amount;
    int64_t asOfDay;
    double longTerm;
    std::vector<double> lots;
  };
  const Case cases[] = {
      {0.01, 0, 0.0, {}},
      {-5.0, 0, 0.0, {}},
      {0.02, 364, 0.0, {0.02}},
      {0.02, 365, 0.02, {}},
  };
  for (const auto& c : cases) {
    Ledger ledger;
    ledger.addAcquisition(day(0), day(c.asOfDay), c.amount);
    expectState(ledger, c.longTerm, c.lots, std::to_string(c.amount) + " as of day " + std::to_string(c.asOfDay));
  }
  Ledger ledger;
  ledger.addAcquisition(day(3), day(3), 40.0);
  EXPECT_EQ(ledger.shortLots().at(0).maturesAt, day(368));
}

TEST(HoldingPeriodLedgerTest, LotsAreSoldByMaturityThenPurchaseOrder) {
  // 10 and 20 mature on the same day; 5, added last, matures earlier and goes first.
  Ledger ledger = ledgerOf(0.0, {{10.0, 10}, {20.0, 10}, {5.0, 0}});
  expectState(ledger, 0.0, {5.0, 10.0, 20.0}, "after purchases");

  const HoldingConsumption first = ledger.consume(day(20), 5.0);
  EXPECT_DOUBLE_EQ(first.shortTermAmount, 5.0);
  const HoldingConsumption second = ledger.consume(day(20), 12.0);
  EXPECT_DOUBLE_EQ(second.shortTermAmount, 12.0);
  EXPECT_DOUBLE_EQ(second.longTermAmount, 0.0);
  expectState(ledger, 0.0, {18.0}, "after two sales");
}

TEST(HoldingPeriodLedgerTest, NewLotSortsAmongOpenLotsOnlyAfterAPartialSale) {
  Ledger ledger = unitLots(12);
  ledger.consume(day(20), 5.0);
  ASSERT_EQ(ledger.nextLotIndex(), 5U);
  // Earlier than every open lot: it must go before them, not before the used-up ones.
  ledger.addAcquisition(day(-100), day(-100), 7.0);
  const HoldingConsumption sale = ledger.consume(day(20), 7.5);
  EXPECT_DOUBLE_EQ(sale.shortTermAmount, 7.5);
  expectState(ledger, 0.0, {0.5, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}, "after the sale");
}

TEST(HoldingPeriodLedgerTest, MatureUntilMovesLotsDueByTheInstant) {
  Ledger ledger = ledgerOf(10.0, {{20.0, 0}, {30.0, 5}, {40.0, 6}});
  ledger.matureUntil(day(364));
  expectState(ledger, 10.0, {20.0, 30.0, 40.0}, "before the first maturity");
  ledger.matureUntil(day(370));  // the second lot matures exactly now
  expectState(ledger, 60.0, {40.0}, "two matured");
  EXPECT_DOUBLE_EQ(ledger.totalValue(), 100.0);
}

TEST(HoldingPeriodLedgerTest, SalesUseLongTermValueFirst) {
  struct Case {
    std::string label;
    double longTerm;
    std::vector<Lot> lots;
    int64_t saleDay;
    double amount;
    double shortPart;
    double longPart;
    double longAfter;
    std::vector<double> lotsAfter;
  };
  const Case cases[] = {
      {"partial from long-term", 60.0, {{30.0, 0}}, 10, 25.0, 0.0, 25.0, 35.0, {30.0}},
      {"long-term then a partial lot", 10.0, {{40.0, 0}, {50.0, 1}}, 10, 25.0, 15.0, 10.0, 0.0, {25.0, 50.0}},
      {"more than the ledger holds", 60.0, {{30.0, 0}}, 10, 100.0, 30.0, 60.0, 0.0, {}},
      {"a matured lot counts as long-term", 0.0, {{30.0, 0}, {50.0, 100}}, 365, 40.0, 10.0, 30.0, 0.0, {40.0}},
      {"a rest of a cent is dropped", 0.0, {{50.0, 0}}, 10, 49.995, 49.995, 0.0, 0.0, {}},
      {"a sale of a cent still counts", 0.0, {{50.0, 0}}, 10, 0.01, 0.0, 0.0, 0.0, {50.0}},
      {"zero", 60.0, {{30.0, 0}}, 10, 0.0, 0.0, 0.0, 60.0, {30.0}},
      {"negative", 60.0, {{30.0, 0}}, 10, -5.0, 0.0, 0.0, 60.0, {30.0}},
  };
  for (const auto& c : cases) {
    Ledger ledger = ledgerOf(c.longTerm, c.lots);
    const HoldingConsumption sale = ledger.consume(day(c.saleDay), c.amount);
    EXPECT_DOUBLE_EQ(sale.shortTermAmount, c.shortPart) << c.label;
    EXPECT_DOUBLE_EQ(sale.longTermAmount, c.longPart) << c.label;
    expectState(ledger, c.longAfter, c.lotsAfter, c.label);
  }
}

// A purchase or sale of an amount that is not finite would leave nothing the ledger could say
// about the holding; it is refused and the ledger left as it was.
TEST(HoldingPeriodLedgerTest, PurchasesAndSalesMustBeFinite) {
  struct Case {
    double amount;
    const char* message;
  };
  const Case cases[] = {
      {infinity, "Invalid argument (amount): must be finite: Infinity"},
      {-infinity, "Invalid argument (amount): must be finite: -Infinity"},
      {nan, "Invalid argument (amount): must be finite: NaN"},
  };
  for (const auto& c : cases) {
    for (const bool sale : {false, true}) {
      Ledger ledger = ledgerOf(60.0, {{30.0, 0}});
      try {
        if (sale) {
          ledger.consume(day(10), c.amount);
        } else {
          ledger.addAcquisition(day(10), day(10), c.amount);
        }
        ADD_FAILURE() << c.message << (sale ? " sold" : " bought");
      } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), c.message);
        EXPECT_EQ(error.name(), "amount");
      }
      expectState(ledger, 60.0, {30.0}, c.message);
    }
  }
}

TEST(HoldingPeriodLedgerTest, SellingEverythingEmptiesTheLedger) {
  Ledger ledger = ledgerOf(60.0, {{30.0, 0}});
  ledger.consume(day(10), 100.0);
  EXPECT_EQ(ledger.totalValue(), 0.0);
  EXPECT_TRUE(ledger.shortLots().empty());
  EXPECT_TRUE(ledger.isDepleted());
  // A sale from an empty ledger reports nothing.
  const HoldingConsumption again = ledger.consume(day(11), 5.0);
  EXPECT_EQ(again.shortTermAmount, 0.0);
  EXPECT_EQ(again.longTermAmount, 0.0);
}

TEST(HoldingPeriodLedgerTest, NormalizeToTakesLongTermFirstAndAddsRisesAsLongTerm) {
  struct Case {
    std::string label;
    double longTerm;
    std::vector<Lot> lots;
    double target;
    double longAfter;
    std::vector<double> lotsAfter;
  };
  const Case cases[] = {
      {"fall through long-term into the first lot", 30.0, {{50.0, 0}, {20.0, 1}}, 40.0, 0.0, {20.0, 20.0}},
      {"fall within long-term", 30.0, {{50.0, 0}}, 60.0, 10.0, {50.0}},
      {"fall to nothing", 30.0, {{50.0, 0}, {20.0, 1}}, 0.0, 0.0, {}},
      {"short rest of a cent is left", 30.0, {{50.0, 0}}, 49.995, 0.0, {50.0}},
      {"rise on short-term value only", 0.0, {{50.0, 0}}, 80.0, 30.0, {50.0}},
      {"within a cent above", 30.0, {{50.0, 0}}, 80.005, 30.0, {50.0}},
      {"within a cent below", 30.0, {{50.0, 0}}, 79.995, 30.0, {50.0}},
      {"just over a cent below", 30.0, {{50.0, 0}}, 79.985, 29.985, {50.0}},
      {"not a number", 30.0, {{50.0, 0}}, nan, 30.0, {50.0}},
      {"infinite", 30.0, {{50.0, 0}}, infinity, 30.0, {50.0}},
  };
  for (const auto& c : cases) {
    Ledger ledger = ledgerOf(c.longTerm, c.lots);
    ledger.normalizeTo(c.target);
    expectState(ledger, c.longAfter, c.lotsAfter, c.label);
  }
}

TEST(HoldingPeriodLedgerTest, ScaleExistingGrowsEveryOpenValue) {
  struct Case {
    std::string label;
    double factor;
    double longAfter;
    std::vector<double> lotsAfter;
  };
  const Case cases[] = {
      {"growth", 1.1, 110.0, {55.0}},
      {"infinite", infinity, 100.0, {50.0}},
      {"not a number", nan, 100.0, {50.0}},
      // Lots and values that shrink to a cent or less are dropped.
      {"near wipe-out", 0.0001, 0.0, {}},
  };
  for (const auto& c : cases) {
    Ledger ledger = ledgerOf(100.0, {{50.0, 0}});
    ledger.scaleExisting(c.factor);
    expectState(ledger, c.longAfter, c.lotsAfter, c.label);
  }
  Ledger empty;
  empty.scaleExisting(2.0);
  EXPECT_EQ(empty.totalValue(), 0.0);
}

// A lot that scales down to a cent or less leaves the short-term value, and the lots after it
// keep their order.
TEST(HoldingPeriodLedgerTest, ScalingDropsOnlyTheLotsThatComeToNothing) {
  Ledger ledger = ledgerOf(100.0, {{50.0, 0}, {0.05, 1}, {20.0, 2}});
  ledger.scaleExisting(0.1);
  // 70.05 * 0.1 = 7.005, less the dropped 0.005.
  expectState(ledger, 10.0, {5.0, 2.0}, "one lot dropped");
  EXPECT_EQ(ledger.shortLots()[ledger.nextLotIndex() + 1].maturesAt, day(2).add(Ledger::holdingPeriod));
}

// Three used-up lots of 1.0 lead the list, so the open lots start at index 3; lots that come to a
// cent or less at a tenth are dropped wherever they sit, and the others keep their maturities.
TEST(HoldingPeriodLedgerTest, ScalingDropsLotsWhereverTheySitAfterUsedUpOnes) {
  struct Case {
    std::string label;
    std::vector<double> open;
    std::vector<double> lotsAfter;
    // The days the kept lots were bought on.
    std::vector<int64_t> boughtOnDays;
    std::size_t nextIndexAfter;
  };
  const Case cases[] = {
      {"first dropped", {0.05, 20.0, 30.0, 40.0}, {2.0, 3.0, 4.0}, {11, 12, 13}, 0},
      {"last dropped", {20.0, 30.0, 40.0, 0.05}, {2.0, 3.0, 4.0}, {10, 11, 12}, 0},
      {"every other dropped", {0.05, 20.0, 0.06, 30.0, 0.07}, {2.0, 3.0}, {11, 13}, 0},
      {"all dropped", {0.05, 0.06, 0.07, 0.08}, {}, {}, 0},
      // Nothing dropped, nothing compacted.
      {"none dropped", {20.0, 30.0, 40.0, 50.0}, {2.0, 3.0, 4.0, 5.0}, {10, 11, 12, 13}, 3},
  };
  for (const auto& c : cases) {
    Ledger ledger = unitLots(3);
    for (std::size_t i = 0; i < c.open.size(); ++i) {
      const int64_t boughtOn = 10 + static_cast<int64_t>(i);
      ledger.addAcquisition(day(boughtOn), day(boughtOn), c.open[i]);
    }
    ledger.consume(day(20), 3.0);
    ASSERT_EQ(ledger.nextLotIndex(), 3U) << c.label;
    ledger.scaleExisting(0.1);
    expectState(ledger, 0.0, c.lotsAfter, c.label);
    EXPECT_EQ(ledger.nextLotIndex(), c.nextIndexAfter) << c.label;
    for (std::size_t i = 0; i < c.boughtOnDays.size(); ++i) {
      EXPECT_EQ(ledger.shortLots()[ledger.nextLotIndex() + i].maturesAt,
                day(c.boughtOnDays[i]).add(Ledger::holdingPeriod))
          << c.label << " lot " << i;
    }
  }
}

// Long-term 100 and a lot of 50 bought on day 10, worth 150 before each valuation.
TEST(HoldingPeriodLedgerTest, RevaluingScalesWhatWasHeldAndBuysTheReinvestedPart) {
  struct Case {
    std::string label;
    Ledger ledger;
    int64_t onDay;
    double valueBefore;
    double valueAfter;
    double reinvested;
    double longAfter;
    std::vector<double> lotsAfter;
  };
  const Case cases[] = {
      // 225 of 228 grew from 150: everything held times 1.5, and a lot of 3.
      {"rise", ledgerOf(100.0, {{50.0, 10}}), 20, 150.0, 228.0, 3.0, 150.0, {75.0, 3.0}},
      {"fall", ledgerOf(100.0, {{50.0, 10}}), 20, 150.0, 78.0, 3.0, 50.0, {25.0, 3.0}},
      // The lot matures on day 375, before the halving.
      {"lot due", ledgerOf(100.0, {{50.0, 10}}), 375, 150.0, 75.0, 0.0, 75.0, {}},
      // Worth nothing before: the grown part is a purchase too.
      {"from nothing", Ledger(), 5, 0.0, 40.0, 10.0, 0.0, {30.0, 10.0}},
  };
  for (const auto& c : cases) {
    Ledger ledger = c.ledger;
    ledger.revalue(day(c.onDay), c.valueBefore, c.valueAfter, c.reinvested);
    expectState(ledger, c.longAfter, c.lotsAfter, c.label);
  }
}

TEST(HoldingPeriodLedgerTest, UsedUpLotsAreCompactedAtSixteenOrHalfTheList) {
  struct Case {
    int lots;
    std::vector<double> sales;
    std::size_t listSize;
    std::size_t nextIndex;
  };
  const Case cases[] = {
      {300, {16.0}, 284, 0}, {300, {15.0}, 300, 15}, {12, {5.0}, 12, 5}, {12, {5.0, 1.0}, 6, 0}, {12, {12.0}, 0, 0},
  };
  for (const auto& c : cases) {
    Ledger ledger = unitLots(c.lots);
    for (double amount : c.sales) ledger.consume(day(20), amount);
    EXPECT_EQ(ledger.shortLots().size(), c.listSize) << c.lots << " lots, sold " << c.sales.size() << " times";
    EXPECT_EQ(ledger.nextLotIndex(), c.nextIndex) << c.lots << " lots, sold " << c.sales.size() << " times";
  }
}

TEST(HoldingPeriodLedgerTest, DepletedAtOneTenthOrLess) {
  struct Case {
    double total;
    bool depleted;
  };
  const Case cases[] = {{0.0, true}, {0.1, true}, {0.11, false}};
  for (const auto& c : cases) {
    Ledger ledger;
    ledger.normalizeTo(c.total);
    EXPECT_EQ(ledger.isDepleted(), c.depleted) << c.total;
  }
}

TEST(HoldingPeriodLedgerTest, CopiesAreIndependent) {
  const Ledger original = ledgerOf(10.0, {{20.0, 0}, {30.0, 1}});
  Ledger preview = original;
  preview.consume(day(5), 35.0);
  preview.scaleExisting(3.0);
  expectState(original, 10.0, {20.0, 30.0}, "original");
  expectState(preview, 0.0, {75.0}, "preview");
}

// Every lot, the used-up ones included, with the first open one.
void expectSameLots(const Ledger& actual, const Ledger& expected, const std::string& label) {
  EXPECT_EQ(actual.longTermValue(), expected.longTermValue()) << label;
  EXPECT_EQ(actual.shortTermValue(), expected.shortTermValue()) << label;
  EXPECT_EQ(actual.nextLotIndex(), expected.nextLotIndex()) << label;
  ASSERT_EQ(actual.shortLots().size(), expected.shortLots().size()) << label;
  for (std::size_t i = 0; i < expected.shortLots().size(); ++i) {
    EXPECT_EQ(actual.shortLots()[i].amount, expected.shortLots()[i].amount) << label << " lot " << i;
    EXPECT_EQ(actual.shortLots()[i].maturesAt, expected.shortLots()[i].maturesAt) << label << " lot " << i;
  }
}

// The source has used-up lots before its open ones; the target has more lots of its own, and
// long-term value, all of which the source's must replace.
TEST(HoldingPeriodLedgerTest, CopiesAndMovesCarryEveryLotAndLeaveNothingOfTheTarget) {
  Ledger source = unitLots(8);
  source.consume(day(20), 3.0);
  ASSERT_EQ(source.nextLotIndex(), 3U);
  ASSERT_EQ(source.shortLots().size(), 8U);
  expectState(source, 0.0, {1.0, 1.0, 1.0, 1.0, 1.0}, "source");
  const auto target = [] {
    Ledger ledger = ledgerOf(500.0, {});
    for (int i = 30; i < 40; ++i) ledger.addAcquisition(day(i), day(i), 10.0 + i);
    return ledger;
  };

  Ledger copied(source);
  expectSameLots(copied, source, "copy");
  Ledger assigned = target();
  assigned = source;
  expectSameLots(assigned, source, "copy onto a fuller ledger");
  expectState(source, 0.0, {1.0, 1.0, 1.0, 1.0, 1.0}, "source after the copies");

  Ledger movedFrom = source;
  Ledger moved(std::move(movedFrom));
  expectSameLots(moved, source, "move");
  expectSameLots(movedFrom, Ledger(), "left by the move");

  Ledger moveAssigned = target();
  movedFrom = source;
  moveAssigned = std::move(movedFrom);
  expectSameLots(moveAssigned, source, "move onto a fuller ledger");
  expectSameLots(movedFrom, Ledger(), "left by the move onto a fuller ledger");

  Ledger first = source;
  Ledger second = target();
  std::swap(first, second);
  expectSameLots(second, source, "swapped in");
  expectSameLots(first, target(), "swapped out");
}

// A ledger that goes leaves its lot storage for the next one on the thread, never its lots.
TEST(HoldingPeriodLedgerTest, ALedgerAfterOneThatWentStartsEmpty) {
  for (int round = 0; round < 3; ++round) {
    { Ledger gone = ledgerOf(5.0, {{10.0, 1}, {20.0, 2}, {30.0, 3}}); }
    Ledger next;
    EXPECT_TRUE(next.shortLots().empty()) << "round " << round;
    next.addAcquisition(day(4), day(4), 2.0);
    expectState(next, 0.0, {2.0}, "bought after one went, round " + std::to_string(round));
    Ledger copy = next;
    expectState(copy, 0.0, {2.0}, "copied after one went, round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace kestrova::engine
