/*
 * Tests the equality and text of time spans, then the names of frequencies and the number of
 * months each one spans. The frequency helpers come from a header of their own.
 */
#include "engine/plan/time_span.h"

#include <gtest/gtest.h>

#include "engine/base/frequency.h"

namespace kestrova::engine {
namespace {

TEST(TimeSpanTest, EqualityToleratesTinyDifferencesOnly) {
  EXPECT_EQ(TimeSpan::year(), (TimeSpan{TimeUnit::year, 1 + 1e-10}));
  // 1e-8 lies outside the 1e-9 tolerance, 1e-10 above lies inside it.
  EXPECT_NE(TimeSpan::year(), (TimeSpan{TimeUnit::year, 1 + 1e-8}));
  EXPECT_NE(TimeSpan::year(), TimeSpan::month());
}

TEST(TimeSpanTest, TextForms) {
  EXPECT_EQ(TimeSpan::year().toString(), "TimeSpan(unit: TimeUnit.year, numOfUnits: 1)");
  EXPECT_EQ((TimeSpan{TimeUnit::month, 0.5}).toString(), "TimeSpan(unit: TimeUnit.month, numOfUnits: 0.5)");
  EXPECT_EQ((TimeSpan{TimeUnit::day, 0}).toString(), "TimeSpan(unit: TimeUnit.day, numOfUnits: 0)");
  EXPECT_EQ(textForm(Frequency::semiAnnual), "Frequency.semiAnnual");
  EXPECT_EQ(parseFrequency("biWeekly"), Frequency::biWeekly);
  // Names are matched by case, and unknown text gives nullopt.
  EXPECT_EQ(parseFrequency("BiWeekly"), std::nullopt);
}

TEST(FrequencyTest, MonthsSpannedInIntervalPrecision) {
  EXPECT_EQ(monthsSpanned(Frequency::annual), 12);
  EXPECT_EQ(monthsSpanned(Frequency::semiAnnual), 6);
  EXPECT_EQ(monthsSpanned(Frequency::quarterly), 3);
  // Intervals shorter than a month still count as one month, never as zero.
  for (auto f :
       {Frequency::monthly, Frequency::semiMonthly, Frequency::biWeekly, Frequency::weekly, Frequency::daily}) {
    EXPECT_EQ(monthsSpanned(f), 1) << textForm(f);
  }
  // Without a repeating interval there is no month count, which is kept apart from 0.
  EXPECT_EQ(monthsSpanned(Frequency::oneTime), std::nullopt);
  EXPECT_EQ(monthsSpanned(Frequency::never), std::nullopt);
}

}  // namespace
}  // namespace kestrova::engine
