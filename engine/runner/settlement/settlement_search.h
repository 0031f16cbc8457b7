#pragma once

#include <optional>

namespace kestrova::engine {

// What the search for a year's settled tax remembers from one pass to the next. Each pass funds
// the estimate and prices the income that funding produces; a secant step moves the estimate
// toward the tax that equals the tax of its own funding.
struct SettlementSearch {
  static constexpr int maxIterations = 32;

  // The pass under way, from 1; maxIterations + 1 once it settles on a covering estimate.
  int iteration = 1;
  double estimate = 0;
  double previousEstimate = 0;
  double previousResidual = 0;
  // The tax of the last pass's funding; before any funding, the tax of the year's own income.
  double liability = 0;
  // The least estimate tried whose funding was taxed less than it pays.
  std::optional<double> coveringEstimate;
  bool settlingOnCover = false;

  // A search that starts at the tax of the year's own income; the withholding stands for the
  // estimate before it.
  static SettlementSearch from(double firstLiability, double withholding);
  // Starts the next pass. Past the last iteration the pass funds the covering estimate; false
  // when there is none, or when that pass has been made: the search does not converge.
  bool beginPass();
  // Takes the tax of the pass's funding: true when it settles the year (it equals the estimate
  // to the cent, or the pass funded the covering estimate), else steps to the next estimate.
  bool settlesWith(double recomputed);
};

}  // namespace kestrova::engine
