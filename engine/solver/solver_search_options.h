#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/json.h"

namespace kestrova::engine {

// The search settings of a solve.
struct SolverSearchOptions {
  bool determineDomainAutomatically = false;
  bool useDeterministicPreSolve = true;
  // Per search pass; cache hits and pre-solve evaluations do not count.
  int64_t maxEvaluations = 24;
  // Per search pass.
  std::chrono::milliseconds wallClockBudget{120'000};
  // Not negative.
  std::optional<int64_t> baseSeed;
  bool verifyNeighbour = true;
  int64_t neighbourReportRadius = 2;

  // ArgumentError "<label>.baseSeed must be non-negative, got <seed>".
  void validate(std::string_view label) const;
  SolverSearchOptions copyWith(std::optional<int64_t> newBaseSeed) const;
  // "determineDomainAutomatically" (only when true), "useDeterministicPreSolve",
  // "maxEvaluations", "wallClockBudgetMs", "baseSeed" (when present), "verifyNeighbour",
  // "neighbourReportRadius".
  Json toJson() const;
};

}  // namespace kestrova::engine
