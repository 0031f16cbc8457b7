#include "engine/runner/setup/year_step_product_cache.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(YearStepProductCacheTest, KeepsProductsByAnchorAndRate) {
  YearStepProductCache cache;
  const DateTime anchor = DateTime::utc(2025, 6, 1);
  const auto factorOf = [](double value) { return [value](const DateTime&, const DateTime&, bool) { return value; }; };
  EXPECT_EQ(cache.productsFor(anchor).through(DateTime::utc(2026), factorOf(2)), 2);
  EXPECT_EQ(cache.productsFor(anchor, 0.03).through(DateTime::utc(2026), factorOf(3)), 3);
  EXPECT_EQ(cache.productsFor(anchor, 0.04).through(DateTime::utc(2026), factorOf(4)), 4);
  EXPECT_EQ(cache.productsFor(DateTime::utc(2025, 6, 2)).through(DateTime::utc(2026), factorOf(5)), 5);
  // Remembered: a later factor is not asked for again.
  EXPECT_EQ(cache.productsFor(anchor).through(DateTime::utc(2026), factorOf(7)), 2);
  EXPECT_EQ(cache.productsFor(anchor, 0.03).through(DateTime::utc(2026), factorOf(7)), 3);
  // The same instant read in local time has products of its own.
  EXPECT_EQ(cache.productsFor(anchor.toLocal()).through(DateTime::utc(2026), factorOf(6)), 6);
  // Asked in turn with keys that differ in one part only.
  EXPECT_EQ(cache.productsFor(anchor).through(DateTime::utc(2026), factorOf(8)), 2);
  EXPECT_EQ(cache.productsFor(anchor.toLocal()).through(DateTime::utc(2026), factorOf(8)), 6);
  EXPECT_EQ(cache.productsFor(anchor.toLocal()).through(DateTime::utc(2026), factorOf(8)), 6);
  EXPECT_EQ(cache.productsFor(anchor, 0.04).through(DateTime::utc(2026), factorOf(8)), 4);
  EXPECT_EQ(cache.productsFor(anchor, 0.03).through(DateTime::utc(2026), factorOf(8)), 3);
}

}  // namespace
}  // namespace kestrova::engine
