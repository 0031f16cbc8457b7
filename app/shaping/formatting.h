#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/shaping/money_display_mode.h"
#include "engine/base/date_time.h"

namespace kestrova::engine {
struct ProjectionPeriodSummary;
struct SimulationResult;
}  // namespace kestrova::engine

// The only writers of the money, percent and date texts the app shows. Fixed English rules
// whatever the system's locale: "$" before the amount, "-" before the "$", "," between
// thousands, "." as the decimal point. Decimals are taken from the exact value of the double
// with ties rounded away from zero (0.125 gives 0.13, while 1.005, stored just below the tie,
// gives 1.00); money functions round the magnitude and write the sign afterwards. Pure: no
// state, no locale, no exceptions for ordinary input.
namespace kestrova::app {

// Money.

// The symbol, the grouped magnitude with two decimals only when it lies more than one millionth
// from a whole number (decided before the rounding to cents, so 999.995 gives "$1,000.00"),
// and "-" in front of any value below zero ("-$0.00" for -0.004).
std::string formatCurrency(double value, std::string_view currencySymbol = "$");
// "$" and the grouped magnitude with exactly two decimals; "-" in front below zero.
std::string formatCurrencyFixed(double value);
// The value rounded to a whole number; the sign follows the rounded number (-0.4 gives "$0").
std::string formatCurrencyWhole(double value, std::string_view currencySymbol = "$");
// "$1.23M" from a million up, "$12K" from a thousand up, else "$999"; no grouping. The band is
// chosen before rounding, so 999,999 gives "$1000K".
std::string formatCurrencyCompact(double value);
// The chart-axis form: one decimal in the K and M bands ("$1.0K", "$1.2M").
std::string formatCurrencyCompactAxis(double value);

// What of a typed amount can be part of a number: ASCII digits, the first ".", and a leading
// "-" when negatives are allowed; the text is trimmed first.
std::string parseMoneyInput(std::string_view text, bool allowNegative);
// A typed amount with its whole part grouped; typed decimals are kept as they are.
std::string formatMoneyInput(std::string_view text);

// Percent.

// A typed percentage cleaned like an amount and limited to two decimals without trailing zeros.
std::string normalizePercentageInput(std::string_view text, bool allowNegative);
// A fraction as a percentage with one decimal: 0.07 gives "7.0%".
std::string formatPercent(double rate);
// Percentage points with at most two decimals and no trailing zeros, without "%".
std::string formatPercentagePoints(double points);
// A success rate that reads "100%" only when it is exactly 1; otherwise the fewest decimals (up
// to six) that keep it below 100, else "<100%".
std::string formatSimulationSuccessRate(double rate);
// "Median" for 50, "Top 10%" for 90, "Bottom 10%" for 10.
std::string percentileLabel(int percentile);

// Dates, read in their own calendar (never moved between zones).

// "March 5, 2031".
std::string formatLongDate(const engine::DateTime& date);
// "2026-01-01 - 2065-12-31".
std::string formatDateRange(const engine::DateTime& start, const engine::DateTime& end);
// The years in which an item is active: "ongoing", "through 2040", "2030 → ongoing",
// "2030 only", "2030 → 2040".
std::string formatActiveWindow(const std::optional<engine::DateTime>& start,
                               const std::optional<engine::DateTime>& end);

// Projection display.

// The formatted change with "+" in front when it is above zero; none when it reads as zero
// (the formatted 0, or "-" before it).
std::optional<std::string> formatSignedDelta(const std::function<std::string(double)>& format, double delta);
// A money value of one projected period in the display mode: in today's money divided by the
// period's relative inflation index (unless that index is 0).
double projectSummaryMoneyValue(MoneyDisplayMode mode, const engine::ProjectionPeriodSummary& summary, double value);
// "Ending net worth (Today's money)" or "Ending net worth (Future money)".
std::string projectionLabel(MoneyDisplayMode mode);
// One line on whether the fixed-return path lasts.
std::string projectionStatusText(bool ranOut, const std::optional<engine::DateTime>& stopDate);
// "1 run", "500 runs": the result's total runs.
std::string describeRunCount(const engine::SimulationResult& result);

}  // namespace kestrova::app
