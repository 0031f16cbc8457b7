#pragma once

#include <cstddef>
#include <vector>

// Shares of a whole that must always add up to it (allocation weights in percent, savings mixes
// as fractions of 1). Pure.
namespace kestrova::app {

// The shares with `values[changedIndex]` set to `newValue`: every share is first clamped into
// 0..total, then what the total lacks or exceeds is given to, or taken from, the shares after
// the changed one in order, wrapping round to the first, each staying within 0..total. The
// changed share keeps its (clamped) new value.
// Throws ArgumentError for no shares, RangeError for a position outside them, ArgumentError for
// a total that is not finite and positive and for a share or new value that is not finite, and
// StateError when rounding leaves more than 1e-9 unbalanced.
std::vector<double> rebalanceOrderedComposition(size_t changedIndex, const std::vector<double>& values, double newValue,
                                                double total = 1.0);

}  // namespace kestrova::app
