/*
 * Sets one share of a composition and restores the total by adjusting the others in order,
 * starting after the changed one and wrapping round. Arguments are checked and values clamped to
 * 0..total first, since the balancing loop relies on both.
 */
#include "app/plan/ordered_composition.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::app {
namespace {

constexpr double balanceTolerance = 1e-9;

void checkArguments(size_t changedIndex, const std::vector<double>& values, double newValue, double total) {
  if (values.empty()) throw engine::ArgumentError("Invalid argument (values): must not be empty", "values");
  if (changedIndex >= values.size()) {
    throw engine::RangeError(
        engine::invalidArgumentMessage("changedIndex", fmt::format("index must be below {}", values.size()),
                                       std::to_string(changedIndex)),
        "changedIndex");
  }
  if (!std::isfinite(total) || total <= 0) {
    throw engine::ArgumentError(
        engine::invalidArgumentMessage("total", "must be finite and positive", engine::doubleText(total)), "total");
  }
  // A NaN would pass through clampShare and spoil the sum, so it has to be stopped here.
  const bool allFinite = std::isfinite(newValue) &&
                         std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
  if (!allFinite) throw engine::ArgumentError("Composition values must be finite.");
}

// Into 0..total; a negative zero becomes 0.
double clampShare(double value, double total) {
  if (value <= 0) return 0.0;
  return std::min(value, total);
}

}  // namespace

std::vector<double> rebalanceOrderedComposition(size_t changedIndex, const std::vector<double>& values, double newValue,
                                                double total) {
  checkArguments(changedIndex, values, newValue, total);
  // A lone share has no neighbour to balance it, so newValue gives way to the total.
  if (values.size() == 1) return {total};

  std::vector<double> shares;
  shares.reserve(values.size());
  for (double value : values) shares.push_back(clampShare(value, total));
  shares[changedIndex] = clampShare(newValue, total);

  double sum = 0.0;
  for (double share : shares) sum += share;
  double delta = total - sum;
  // {0.6, 0.3, 0.1} with index 0 set to 0.8 sums to 1.2; the next share gives up 0.2 and the
  // result is {0.8, 0.1, 0.1}. The changed share is left alone, as `step` stays below the size.
  for (size_t step = 1; step < shares.size() && std::abs(delta) > balanceTolerance; ++step) {
    double& share = shares[(changedIndex + step) % shares.size()];
    if (delta > 0) {
      const double add = std::min(delta, total - share);
      share += add;
      delta -= add;
    } else {
      const double remove = std::min(-delta, share);
      share -= remove;
      delta += remove;
    }
  }
  // The other shares can absorb the whole difference, since the changed one lies within 0..total;
  // what could remain comes from floating-point arithmetic.
  if (std::abs(delta) > balanceTolerance) {
    throw engine::StateError("Unable to rebalance composition to " + engine::doubleText(total) + ".");
  }
  return shares;
}

}  // namespace kestrova::app
