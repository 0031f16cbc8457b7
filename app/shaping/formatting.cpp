/*
 * Turns amounts, rates, dates and typed input into display text. The money functions share one
 * path: take the magnitude, have engine::fixedText write it, group the whole part, then put the
 * sign before the symbol. The input functions start from parseMoneyInput, which strips a typed
 * text down to number characters, and then group or round what is left. Other functions build on
 * these texts: formatSimulationSuccessRate parses its own output back, and formatSignedDelta
 * compares formatted texts rather than numbers.
 */
#include "app/shaping/formatting.h"

#include <array>
#include <cmath>

#include "app/shaping/decimal_text.h"
#include "engine/base/money_text.h"
#include "engine/base/numbers.h"
#include "engine/base/text.h"
#include "engine/results/projection_period_summary.h"
#include "engine/simulation/simulation_result.h"
#include "engine/state/date_anchor.h"

namespace kestrova::app {

namespace {

// Fixed texts of magnitudes from 1e21 on are in exponent form ("1e+300").
constexpr double exponentTextFrom = 1e21;

// The whole part of a fixed text grouped, its decimals kept; an exponent text as it is.
std::string groupedFixed(const std::string& fixed) {
  // Cleaned input holds no letters, so only texts written by engine::fixedText can take this exit.
  if (fixed.find('e') != std::string::npos) return fixed;
  const size_t point = fixed.find('.');
  if (point == std::string::npos) return engine::groupThousands(fixed);
  // "1234.50" splits into "1234" and ".50", giving "1,234.50". For ".5" the whole part is empty
  // and only the decimals remain.
  return engine::groupThousands(std::string_view(fixed).substr(0, point)) + fixed.substr(point);
}

// The magnitude of a value; 0 for both zeros.
double magnitude(double value) {
  return value == 0 ? 0.0 : std::fabs(value);
}

// Negative zero is not below zero, so it gets no sign.
std::string signFor(double value) {
  return value < 0 ? "-" : "";
}

// The sign comes from the unrounded value, so -0.3 gives "-$0"; formatSignedDelta counts on that
// form when it looks for changes that read as zero.
std::string compact(double value, int megaDecimals, int kiloDecimals) {
  const double b = magnitude(value);
  std::string amount;
  if (b >= exponentTextFrom) {
    // No band makes such a magnitude short: its exponent text is, without a unit.
    amount = engine::fixedText(b, 0);
  } else if (b >= 1'000'000) {
    amount = engine::fixedText(b / 1'000'000, megaDecimals) + "M";
  } else if (b >= 1'000) {
    amount = engine::fixedText(b / 1'000, kiloDecimals) + "K";
  } else {
    amount = engine::fixedText(b, 0);
  }
  return signFor(value) + "$" + amount;
}

// Indexed by month number minus one, so the order must stay that of the calendar.
constexpr std::array<std::string_view, 12> monthNames{"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};

}  // namespace

std::string formatCurrency(double value, std::string_view currencySymbol) {
  const double a = magnitude(value);
  // 1234.0000001 is a ten-millionth from whole and gets no decimals; 0.004 is further than a
  // millionth from 0 and gets two, reading "$0.00".
  const int decimals = std::fabs(a - engine::roundHalfAway(a)) > 0.000001 ? 2 : 0;
  return signFor(value) + std::string(currencySymbol) + groupedFixed(engine::fixedText(a, decimals));
}

std::string formatCurrencyFixed(double value) {
  return signFor(value) + "$" + groupedFixed(engine::fixedText(magnitude(value), 2));
}

std::string formatCurrencyWhole(double value, std::string_view currencySymbol) {
  // Rounding comes before the sign is chosen; the other way round, -0.4 would read "-$0".
  const double rounded = engine::roundHalfAway(value);
  return signFor(rounded) + std::string(currencySymbol) + groupedFixed(engine::fixedText(magnitude(rounded), 0));
}

std::string formatCurrencyCompact(double value) {
  return compact(value, 2, 0);
}

std::string formatCurrencyCompactAxis(double value) {
  return compact(value, 1, 1);
}

std::string parseMoneyInput(std::string_view text, bool allowNegative) {
  std::string kept;
  bool hasPoint = false;
  // Characters that fit no branch are dropped, not refused. A second point goes but the digits
  // after it stay, so "12a3.4.5" becomes "123.45".
  for (const char c : engine::trim(text)) {
    if (c >= '0' && c <= '9') {
      kept += c;
    } else if (c == '.' && !hasPoint) {
      kept += c;
      hasPoint = true;
    } else if (c == '-' && allowNegative && kept.empty()) {
      // Leading means before anything kept, not first in the text: "$-5" gives "-5", while the
      // minus in "1-2" is dropped.
      kept += c;
    }
  }
  return kept;
}

std::string formatMoneyInput(std::string_view text) {
  const std::string cleaned = parseMoneyInput(text, false);
  // A lone point has no digits to group and comes back as it is.
  if (cleaned.empty() || cleaned == ".") return cleaned;
  return groupedFixed(cleaned);
}

std::string normalizePercentageInput(std::string_view text, bool allowNegative) {
  const std::string cleaned = parseMoneyInput(text, allowNegative);
  // These texts hold no digit, so there is nothing to round; they come back unchanged.
  if (cleaned.empty() || cleaned == "-" || cleaned == "." || cleaned == "-.") return cleaned;
  const size_t point = cleaned.find('.');
  // Counts the characters after the point: "12.345" has 6 - 2 - 1 = 3 and goes on to be rounded.
  // Up to two decimals the text is returned as cleaned, so "12." and "12.30" keep their endings.
  if (point == std::string::npos || cleaned.size() - point - 1 <= 2) return cleaned;
  const std::optional<double> number = parseDecimal(cleaned);
  // A number too large to round to the hundredth stays as typed, for the form to refuse.
  if (!number || !holdsHundredths(*number)) return cleaned;
  return twoDecimalsWithoutTrailingZeros(*number);
}

std::string formatPercent(double rate) {
  return engine::fixedText(rate * 100, 1) + "%";
}

std::string formatPercentagePoints(double points) {
  return twoDecimalsWithoutTrailingZeros(points);
}

std::string formatSimulationSuccessRate(double rate) {
  if (rate == 1) return "100%";
  const double percent = rate * 100;
  // The test is on the number the text shows, not on the rate. For 0.9995 one decimal shows
  // "100.0", which is refused, and two show "99.95", which is returned.
  for (int decimals = 1; decimals <= 6; ++decimals) {
    const std::string text = engine::fixedText(percent, decimals);
    const std::optional<double> shown = parseDecimal(text);
    if (shown && *shown < 100) return text + "%";
  }
  // Reached when even six decimals round up to 100, as for 1 - 1e-9.
  return "<100%";
}

std::string percentileLabel(int percentile) {
  if (percentile == 50) return "Median";
  if (percentile > 49) return "Top " + std::to_string(100 - percentile) + "%";
  return "Bottom " + std::to_string(percentile) + "%";
}

std::string formatLongDate(const engine::DateTime& date) {
  const auto day = date.calendarDate();
  return std::string(monthNames[static_cast<size_t>(day.month - 1)]) + " " + std::to_string(day.day) + ", " +
         std::to_string(day.year);
}

std::string formatDateRange(const engine::DateTime& start, const engine::DateTime& end) {
  return engine::dateText(start) + " - " + engine::dateText(end);
}

std::string formatActiveWindow(const std::optional<engine::DateTime>& start,
                               const std::optional<engine::DateTime>& end) {
  // This check comes first so that the next line may read the end without testing it.
  if (!start && !end) return "ongoing";
  if (!start) return "through " + std::to_string(end->year());
  const std::string startYear = std::to_string(start->year());
  if (!end) return startYear + " → ongoing";
  if (end->year() == start->year()) return startYear + " only";
  return startYear + " → " + std::to_string(end->year());
}

std::optional<std::string> formatSignedDelta(const std::function<std::string(double)>& format, double delta) {
  std::string text = format(delta);
  const std::string zero = format(0);
  // Comparing texts makes the threshold follow the format: with the compact form 0.4 reads "$0"
  // and counts as no change, while a two-decimal form would show it. The format must write its own
  // minus, as only the plus is added here.
  if (text == zero || text == "-" + zero) return std::nullopt;
  return delta > 0 ? "+" + text : text;
}

double projectSummaryMoneyValue(MoneyDisplayMode mode, const engine::ProjectionPeriodSummary& summary, double value) {
  if (mode != MoneyDisplayMode::futureMoney && summary.relativeInflationIndex != 0) {
    return value / summary.relativeInflationIndex;
  }
  return value;
}

std::string projectionLabel(MoneyDisplayMode mode) {
  return std::string("Ending net worth (") +
         (mode == MoneyDisplayMode::futureMoney ? "Future money" : "Today's money") + ")";
}

std::string projectionStatusText(bool ranOut, const std::optional<engine::DateTime>& stopDate) {
  if (!ranOut) return "Lasts the full horizon on this fixed-return path";
  if (!stopDate) return "Runs out on this fixed-return path";
  return "Runs out in " + std::to_string(stopDate->year()) + " on this fixed-return path";
}

std::string describeRunCount(const engine::SimulationResult& result) {
  const int64_t runs = result.metrics.totalRuns;
  return std::to_string(runs) + (runs == 1 ? " run" : " runs");
}

}  // namespace kestrova::app
