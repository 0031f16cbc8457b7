/*
 * Checks the formatting functions against texts written out by hand. Most tests pass a table of
 * label, actual text and expected text to expectCases, which compares each row; the date,
 * inflation and run-count tests call EXPECT_EQ directly. The tests share no state and can run in
 * any order. The tables cover ordinary values, exact rounding ties, magnitudes large enough for
 * exponent text, and percentages too large to round, while the direct checks cover calendar days
 * near midnight, the zero inflation index and the singular of "run".
 */
#include "app/shaping/formatting.h"

#include <gtest/gtest.h>

#include "engine/results/projection_period_summary.h"
#include "engine/simulation/simulation_result.h"

namespace kestrova::app {
namespace {

using engine::DateTime;

// One table row. The formatter has already run by the time a row exists, so expectCases only
// compares finished texts.
struct Case {
  // A label printed when the row fails. It is not tied to the call beside it, so both must be
  // changed together.
  const char* call;
  std::string actual;
  // Not owned by the row. Literals live for the whole program, but a pointer from c_str() is valid
  // only while its string exists unchanged. Since the other side is a std::string, EXPECT_EQ
  // compares characters and not addresses.
  const char* expected;
};

// EXPECT_EQ lets the loop carry on after a mismatch, so one run reports every wrong row. Those
// failures all point to the same source line in this helper, which is why the label is streamed
// into the message.
void expectCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.call;
}

// The published examples of the money, percent and date texts, each written out by hand.
TEST(FormattingTest, WorkedExamples) {
  // Neighbouring rows show where similar functions part. For -0.4, formatCurrency signs the
  // unrounded value and gives "-$0.40", while formatCurrencyWhole rounds to zero first and gives
  // "$0". For 1500, the compact form rounds 1.5 to "$2K" and the axis form keeps "$1.5K". The
  // "minus" rows repeat an input with negatives allowed, so " -12 " gives "-12" instead of "12".
  // Grouping does not remove leading zeros: "00012" becomes "00,012". In the delta rows 0.4 and
  // -0.3 both read as zero in the compact form, so no text comes back and value_or supplies
  // "none".
  expectCases({
      // formatCurrency, formatCurrencyFixed and formatCurrencyWhole side by side.
      {"currency 0", formatCurrency(0), "$0"},
      {"fixed 0", formatCurrencyFixed(0), "$0.00"},
      {"whole 0", formatCurrencyWhole(0), "$0"},
      {"currency 1234", formatCurrency(1234), "$1,234"},
      {"fixed 1234", formatCurrencyFixed(1234), "$1,234.00"},
      {"whole 1234", formatCurrencyWhole(1234), "$1,234"},
      {"currency 1234.5", formatCurrency(1234.5), "$1,234.50"},
      {"fixed 1234.5", formatCurrencyFixed(1234.5), "$1,234.50"},
      {"whole 1234.5", formatCurrencyWhole(1234.5), "$1,235"},
      {"currency 1234.0000001", formatCurrency(1234.0000001), "$1,234"},
      {"fixed 1234.0000001", formatCurrencyFixed(1234.0000001), "$1,234.00"},
      {"whole 1234.0000001", formatCurrencyWhole(1234.0000001), "$1,234"},
      {"currency 1234.999", formatCurrency(1234.999), "$1,235.00"},
      {"fixed 1234.999", formatCurrencyFixed(1234.999), "$1,235.00"},
      {"whole 1234.999", formatCurrencyWhole(1234.999), "$1,235"},
      {"currency 999.995", formatCurrency(999.995), "$1,000.00"},
      {"fixed 999.995", formatCurrencyFixed(999.995), "$1,000.00"},
      {"whole 999.995", formatCurrencyWhole(999.995), "$1,000"},
      {"currency 1234567.891", formatCurrency(1234567.891), "$1,234,567.89"},
      {"fixed 1234567.891", formatCurrencyFixed(1234567.891), "$1,234,567.89"},
      {"whole 1234567.891", formatCurrencyWhole(1234567.891), "$1,234,568"},
      {"currency -1500", formatCurrency(-1500), "-$1,500"},
      {"fixed -1500", formatCurrencyFixed(-1500), "-$1,500.00"},
      {"whole -1500", formatCurrencyWhole(-1500), "-$1,500"},
      {"currency -2.5", formatCurrency(-2.5), "-$2.50"},
      {"fixed -2.5", formatCurrencyFixed(-2.5), "-$2.50"},
      {"whole -2.5", formatCurrencyWhole(-2.5), "-$3"},
      {"currency -0.4", formatCurrency(-0.4), "-$0.40"},
      {"fixed -0.4", formatCurrencyFixed(-0.4), "-$0.40"},
      {"whole -0.4", formatCurrencyWhole(-0.4), "$0"},
      {"currency 1234.5 without symbol", formatCurrency(1234.5, ""), "1,234.50"},
      {"currency -0", formatCurrency(-0.0), "$0"},
      {"currency 0.004", formatCurrency(0.004), "$0.00"},
      {"currency -0.004", formatCurrency(-0.004), "-$0.00"},
      {"currency -0.0000001", formatCurrency(-0.0000001), "-$0"},
      {"whole 2.5", formatCurrencyWhole(2.5), "$3"},
      // formatCurrencyCompact and formatCurrencyCompactAxis side by side.
      {"compact 0", formatCurrencyCompact(0), "$0"},
      {"axis 0", formatCurrencyCompactAxis(0), "$0"},
      {"compact 999.4", formatCurrencyCompact(999.4), "$999"},
      {"axis 999.4", formatCurrencyCompactAxis(999.4), "$999"},
      {"compact 999.6", formatCurrencyCompact(999.6), "$1000"},
      {"axis 999.6", formatCurrencyCompactAxis(999.6), "$1000"},
      {"compact 1000", formatCurrencyCompact(1000), "$1K"},
      {"axis 1000", formatCurrencyCompactAxis(1000), "$1.0K"},
      {"compact 1500", formatCurrencyCompact(1500), "$2K"},
      {"axis 1500", formatCurrencyCompactAxis(1500), "$1.5K"},
      {"compact 12345", formatCurrencyCompact(12345), "$12K"},
      {"axis 12345", formatCurrencyCompactAxis(12345), "$12.3K"},
      {"compact 999500", formatCurrencyCompact(999500), "$1000K"},
      {"axis 999500", formatCurrencyCompactAxis(999500), "$999.5K"},
      {"compact 1234567", formatCurrencyCompact(1234567), "$1.23M"},
      {"axis 1234567", formatCurrencyCompactAxis(1234567), "$1.2M"},
      {"compact -2500000", formatCurrencyCompact(-2500000), "-$2.50M"},
      {"axis -2500000", formatCurrencyCompactAxis(-2500000), "-$2.5M"},
      {"compact 999999", formatCurrencyCompact(999999), "$1000K"},
      {"compact five billion", formatCurrencyCompact(5e9), "$5000.00M"},
      // parseMoneyInput without and with a minus.
      {"parse $1,234.50", parseMoneyInput("$1,234.50", false), "1234.50"},
      {"parse $1,234.50 minus", parseMoneyInput("$1,234.50", true), "1234.50"},
      {"parse 12a3.4.5", parseMoneyInput("12a3.4.5", false), "123.45"},
      {"parse 12a3.4.5 minus", parseMoneyInput("12a3.4.5", true), "123.45"},
      {"parse ' -12 '", parseMoneyInput(" -12 ", false), "12"},
      {"parse ' -12 ' minus", parseMoneyInput(" -12 ", true), "-12"},
      {"parse 1-2", parseMoneyInput("1-2", false), "12"},
      {"parse 1-2 minus", parseMoneyInput("1-2", true), "12"},
      {"parse --5", parseMoneyInput("--5", false), "5"},
      {"parse --5 minus", parseMoneyInput("--5", true), "-5"},
      {"parse ..5", parseMoneyInput("..5", false), ".5"},
      {"parse ..5 minus", parseMoneyInput("..5", true), ".5"},
      {"parse abc", parseMoneyInput("abc", false), ""},
      {"parse abc minus", parseMoneyInput("abc", true), ""},
      {"parse 5-", parseMoneyInput("5-", false), "5"},
      {"parse 5- minus", parseMoneyInput("5-", true), "5"},
      {"parse empty", parseMoneyInput("", true), ""},
      // formatMoneyInput.
      {"input 1234567.891", formatMoneyInput("1234567.891"), "1,234,567.891"},
      {"input $1,234.5", formatMoneyInput("$1,234.5"), "1,234.5"},
      {"input 12.", formatMoneyInput("12."), "12."},
      {"input .5", formatMoneyInput(".5"), ".5"},
      {"input 0.12345", formatMoneyInput("0.12345"), "0.12345"},
      {"input .", formatMoneyInput("."), "."},
      {"input 00012", formatMoneyInput("00012"), "00,012"},
      // normalizePercentageInput.
      {"percent input 12.345", normalizePercentageInput("12.345", false), "12.35"},
      {"percent input 7.999", normalizePercentageInput("7.999", false), "8"},
      {"percent input 0.001", normalizePercentageInput("0.001", false), "0"},
      {"percent input 12.3", normalizePercentageInput("12.3", false), "12.3"},
      {"percent input 12.5.6", normalizePercentageInput("12.5.6", false), "12.56"},
      {"percent input -3.14159", normalizePercentageInput("-3.14159", false), "3.14"},
      {"percent input -3.14159 minus", normalizePercentageInput("-3.14159", true), "-3.14"},
      {"percent input .", normalizePercentageInput(".", false), "."},
      {"percent input -.", normalizePercentageInput("-.", true), "-."},
      {"percent input 5", normalizePercentageInput("5", false), "5"},
      // formatPercent, formatPercentagePoints, formatSimulationSuccessRate, percentileLabel.
      {"percent 0.123", formatPercent(0.123), "12.3%"},
      {"percent 0.07", formatPercent(0.07), "7.0%"},
      {"percent -0.015", formatPercent(-0.015), "-1.5%"},
      {"percent 1", formatPercent(1), "100.0%"},
      {"points 12.5", formatPercentagePoints(12.5), "12.5"},
      {"points 100", formatPercentagePoints(100), "100"},
      {"points 33.333", formatPercentagePoints(33.333), "33.33"},
      {"points 0", formatPercentagePoints(0), "0"},
      {"points 99.999", formatPercentagePoints(99.999), "100"},
      {"success 0.9", formatSimulationSuccessRate(0.9), "90.0%"},
      {"success 0.9995", formatSimulationSuccessRate(0.9995), "99.95%"},
      {"success 0.99999", formatSimulationSuccessRate(0.99999), "99.999%"},
      {"success 0.9999999", formatSimulationSuccessRate(0.9999999), "99.99999%"},
      {"success 1 - 1e-9", formatSimulationSuccessRate(1 - 1e-9), "<100%"},
      {"success 0", formatSimulationSuccessRate(0), "0.0%"},
      {"success 1", formatSimulationSuccessRate(1), "100%"},
      {"percentile 50", percentileLabel(50), "Median"},
      {"percentile 90", percentileLabel(90), "Top 10%"},
      {"percentile 75", percentileLabel(75), "Top 25%"},
      {"percentile 10", percentileLabel(10), "Bottom 10%"},
      {"percentile 49", percentileLabel(49), "Bottom 49%"},
      // Dates.
      {"long date", formatLongDate(DateTime::utc(2031, 3, 5)), "March 5, 2031"},
      {"date range", formatDateRange(DateTime::utc(2026, 1, 1), DateTime::utc(2065, 12, 31)),
       "2026-01-01 - 2065-12-31"},
      {"window none", formatActiveWindow(std::nullopt, std::nullopt), "ongoing"},
      {"window end", formatActiveWindow(std::nullopt, DateTime::utc(2040, 6, 1)), "through 2040"},
      {"window start", formatActiveWindow(DateTime::utc(2030, 6, 1), std::nullopt), "2030 → ongoing"},
      {"window same year", formatActiveWindow(DateTime::utc(2030, 1, 1), DateTime::utc(2030, 12, 31)), "2030 only"},
      {"window two years", formatActiveWindow(DateTime::utc(2030, 1, 1), DateTime::utc(2040, 1, 1)), "2030 → 2040"},
      // Projection display.
      {"delta 2500", formatSignedDelta(formatCurrencyCompact, 2500).value_or("none"), "+$3K"},
      {"delta -2500", formatSignedDelta(formatCurrencyCompact, -2500).value_or("none"), "-$3K"},
      {"delta 0.4", formatSignedDelta(formatCurrencyCompact, 0.4).value_or("none"), "none"},
      {"delta -0.3", formatSignedDelta(formatCurrencyCompact, -0.3).value_or("none"), "none"},
      {"label today", projectionLabel(MoneyDisplayMode::todayMoney), "Ending net worth (Today's money)"},
      {"label future", projectionLabel(MoneyDisplayMode::futureMoney), "Ending net worth (Future money)"},
      {"status lasts", projectionStatusText(false, std::nullopt), "Lasts the full horizon on this fixed-return path"},
      {"status no date", projectionStatusText(true, std::nullopt), "Runs out on this fixed-return path"},
      {"status 2051", projectionStatusText(true, DateTime::utc(2051, 4, 1)),
       "Runs out in 2051 on this fixed-return path"},
  });
}

// printf rounds exact binary ties to even; these texts need them away from zero, and a value
// stored just below a tie must stay below it.
TEST(FormattingTest, ExactTiesRoundAwayFromZeroAndNearTiesDoNot) {
  // 0.125, 0.375 and 0.5 are sums of powers of two, so a double stores them exactly and they are
  // true ties. Rounding to even would give 0.12 for 0.125 and 0 for 0.5, but 0.38 for 0.375 under
  // either rule, so that last row alone would not tell the two apart. The compact rows become ties
  // only after the division: 2500 / 1000 = 2.5 and 1250 / 1000 = 1.25, where rounding to even
  // would show "$2K" and "$1.2K". The negative rows mirror the positive ones because the magnitude
  // is rounded, or rounding goes away from zero.
  expectCases({
      {"currency 0.125", formatCurrency(0.125), "$0.13"},
      {"currency -0.125", formatCurrency(-0.125), "-$0.13"},
      {"currency 1.005", formatCurrency(1.005), "$1.00"},
      {"fixed 0.375", formatCurrencyFixed(0.375), "$0.38"},
      {"whole 0.5", formatCurrencyWhole(0.5), "$1"},
      {"whole -0.5", formatCurrencyWhole(-0.5), "-$1"},
      {"compact 2500", formatCurrencyCompact(2500), "$3K"},
      {"axis 1250", formatCurrencyCompactAxis(1250), "$1.3K"},
      {"percent 0.0125", formatPercent(0.0125), "1.3%"},  // 1.25 once multiplied, an exact tie
      {"points 0.125", formatPercentagePoints(0.125), "0.13"},
  });
}

// From 1e21 on a fixed text is exponent text: no separator goes into it, and the compact forms
// show it without a band, since "1e+294M" would read as a millionth of the value's size.
TEST(FormattingTest, MagnitudesWrittenAsExponentsStayWhole) {
  // The rows stand on both sides of the limit. 1e21 itself already takes the exponent form, as the
  // comparison in compact includes it. Doubles just below 1e21 lie 131,072 apart, so
  // 999,999,999,999,999,868,928 is the largest value that is still written in digits, and it must
  // come out fully grouped from formatCurrency and with an "M" from the compact form. The -1e300
  // row asks for two decimals and still expects none, since the exponent text passes through
  // groupedFixed untouched.
  expectCases({
      {"currency 1e300", formatCurrency(1e300), "$1e+300"},
      {"fixed -1e300", formatCurrencyFixed(-1e300), "-$1e+300"},
      {"whole 1e21", formatCurrencyWhole(1e21), "$1e+21"},
      {"currency just below 1e21", formatCurrency(999'999'999'999'999'868'928.0), "$999,999,999,999,999,868,928"},
      {"compact 1e300", formatCurrencyCompact(1e300), "$1e+300"},
      {"compact -1e21", formatCurrencyCompact(-1e21), "-$1e+21"},
      {"axis 2.5e25", formatCurrencyCompactAxis(2.5e25), "$2.5e+25"},
      // 999,999,999,999,999,868,928 / 1,000,000 = 999,999,999,999,999.868928, stored as .875 (doubles
      // near 1e15 lie 1/8 apart), a tie that rounds away from zero.
      {"compact just below 1e21", formatCurrencyCompact(999'999'999'999'999'868'928.0), "$999999999999999.88M"},
  });
}

// A typed percentage too large to round to the hundredth stays as typed, for its form to refuse:
// rounded, 10^300 - 0.001 would show as "1e+3", which the field then cleans to "13".
TEST(FormattingTest, PercentagesTooLargeToRoundStayAsTyped) {
  // Built in place: GCC 12 warns of a copy out of bounds, wrongly, for the same strings joined with +.
  std::string nines300(300, '9');
  // Three decimals are needed here: with two or fewer normalizePercentageInput returns early and
  // the size check is not reached. The number is just under 10^300, still within the range of a
  // double, whose largest value is about 1.8 × 10^308.
  nines300 += ".999";
  std::string negativeNines300 = "-";
  negativeNines300 += nines300;
  // Copied before the percent sign is added, so negativeNines300 stays free of it and can serve as
  // the expected text.
  std::string pastedNines300 = negativeNines300;
  // parseMoneyInput drops this character, so the expected result is the cleaned text, not the
  // pasted one.
  pastedNines300 += '%';
  // The last two rows bracket the limit. A hundred times the fourteen-nines number is about 10^16,
  // above 2^53 (about 9.007 × 10^15), so the text is returned unchanged. A hundred times the
  // twelve-nines number is about 10^14, well below it, so the number is rounded to
  // 1000000000000.00 and then loses its zeros and its point. The pasted row passes true, because
  // otherwise the leading minus would be dropped and the text would no longer match. The strings
  // behind c_str() must not change until this call has returned.
  expectCases({
      {"300 digits", normalizePercentageInput(nines300, false), nines300.c_str()},
      {"300 digits pasted with a sign", normalizePercentageInput(pastedNines300, true), negativeNines300.c_str()},
      // 10^14 - 0.001: a hundred times it is past 2^53, so its hundredths are not held.
      {"fourteen nines", normalizePercentageInput("99999999999999.999", false), "99999999999999.999"},
      // 10^12 - 0.001 rounds up to the whole 10^12.
      {"twelve nines", normalizePercentageInput("999999999999.999", false), "1000000000000"},
  });
}

// The times sit within an hour of midnight, so moving a date between UTC and local time would
// change the printed day wherever the offset is large enough. On a machine whose zone is UTC the
// two readings agree, and these rows could not reveal such a shift.
TEST(FormattingTest, DatesAreReadInTheirOwnCalendar) {
  // Half past midnight UTC is still the day before west of UTC; the text must not move it.
  EXPECT_EQ(formatLongDate(DateTime::utc(2031, 3, 5, 0, 30)), "March 5, 2031");
  // The opposite case: a local time late in the evening. West of UTC, converting it to UTC would
  // print January 1, 2032.
  EXPECT_EQ(formatLongDate(DateTime::local(2031, 12, 31, 23, 30)), "December 31, 2031");
  // Each end has its own kind of time, so no single conversion suits both. West of UTC, reading
  // the start as local time would give 2025-12-31, and reading the end as UTC would give
  // 2066-01-01.
  EXPECT_EQ(formatDateRange(DateTime::utc(2026, 1, 1, 0, 30), DateTime::local(2065, 12, 31, 23)),
            "2026-01-01 - 2065-12-31");
  // Only the year is printed, so the date is the first of January: a shift of one day back would
  // show 2029.
  EXPECT_EQ(formatActiveWindow(DateTime::utc(2030, 1, 1, 0, 30), std::nullopt), "2030 → ongoing");
}

// Goes through the outcomes of the one condition in projectSummaryMoneyValue: today's money with a
// usable index, future money, and today's money with an index of 0.
TEST(FormattingTest, SummaryMoneyInTodaysMoneyDividesByTheInflationIndexUnlessItIsZero) {
  // The function reads only the index from the summary; the period has no effect on the results
  // below.
  engine::ProjectionPeriodSummary summary{.period = engine::Period(DateTime::utc(2030), engine::TimeSpan::year()),
                                          .relativeInflationIndex = 1.25};
  // 1000 / 1.25 = 800. The index 1.25 is exact in binary and so is the quotient, which is why
  // plain equality works here; an index such as 1.1 could need a tolerance.
  EXPECT_EQ(projectSummaryMoneyValue(MoneyDisplayMode::todayMoney, summary, 1000), 800);
  // The index is still 1.25, so an unchanged 1000 shows that the mode alone switches the division
  // off.
  EXPECT_EQ(projectSummaryMoneyValue(MoneyDisplayMode::futureMoney, summary, 1000), 1000);
  // Dividing by this would give infinity; the value is expected back as it was.
  summary.relativeInflationIndex = 0;
  EXPECT_EQ(projectSummaryMoneyValue(MoneyDisplayMode::todayMoney, summary, 1000), 1000);
}

// describeRunCount reads nothing but metrics.totalRuns, so one result is reused and only that
// field changes between the checks.
TEST(FormattingTest, RunCountTakesTheSingularOnlyForOne) {
  const engine::SimulationScenario scenario;
  engine::SimulationResult result{.scenario = scenario, .runDate = DateTime::utc(2026)};
  result.metrics.totalRuns = 1;
  EXPECT_EQ(describeRunCount(result), "1 run");
  result.metrics.totalRuns = 500;
  EXPECT_EQ(describeRunCount(result), "500 runs");
  // Zero takes the plural. A check written as "more than one" in place of "exactly one" would pass
  // the two cases above and fail here.
  result.metrics.totalRuns = 0;
  EXPECT_EQ(describeRunCount(result), "0 runs");
}

}  // namespace
}  // namespace kestrova::app
