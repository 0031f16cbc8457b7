#include "engine/tax/tax_math.h"

#include <cmath>
#include <limits>

#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

double upperEdge(const TaxBracket& bracket) {
  return bracket.upTo.value_or(std::numeric_limits<double>::infinity());
}

}  // namespace

double computeProgressiveTax(std::span<const TaxBracket> brackets, double amount) {
  if (amount <= 0 || brackets.empty()) return 0;
  double lower = 0;
  double total = 0;
  for (const TaxBracket& bracket : brackets) {
    if (amount <= lower) break;
    const double upper = upperEdge(bracket);
    const double taxed = minKeepNan(amount, upper) - lower;
    if (taxed > 0) total += taxed * bracket.rate;
    lower = upper;
  }
  return total;
}

double computePreferentialIncomeTax(std::span<const TaxBracket> brackets, double preferentialIncome,
                                    double ordinaryTaxableIncome) {
  if (preferentialIncome <= 0 || brackets.empty()) return 0;
  double remaining = preferentialIncome;
  double top = ordinaryTaxableIncome;
  double total = 0;
  for (const TaxBracket& bracket : brackets) {
    const double room = maxKeepNan(upperEdge(bracket) - top, 0.0);
    if (room == 0) continue;
    const double take = minKeepNan(remaining, room);
    remaining -= take;
    total += bracket.rate * take;
    if (!(remaining > 0)) break;
    top += take;
  }
  return total;
}

double findMarginalRate(std::span<const TaxBracket> brackets, double amount) {
  if (brackets.empty()) return 0;
  if (!std::isfinite(amount)) return brackets.back().rate;
  // Floors compared as doubles: exact for every whole number and never out of range.
  const double whole = std::floor(amount);
  for (const TaxBracket& bracket : brackets) {
    if (!bracket.upTo || std::floor(*bracket.upTo) >= whole) return bracket.rate;
  }
  return brackets.back().rate;
}

}  // namespace kestrova::engine
