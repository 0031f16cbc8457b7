#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/runner/setup/auto_investment_target.h"

namespace kestrova::engine {

// An account's purchase targets whose holdings a run still has, in target order: the set-up's
// list itself while every target is present, else a copy of those that are.
class PresentTargets {
 public:
  PresentTargets() = default;
  // All of `targets`, which must outlive this.
  static PresentTargets allOf(const std::vector<AutoInvestmentTarget>& targets) { return PresentTargets(&targets, {}); }
  static PresentTargets someOf(std::vector<AutoInvestmentTarget> present) {
    return PresentTargets(nullptr, std::move(present));
  }

  const std::vector<AutoInvestmentTarget>& list() const { return all_ != nullptr ? *all_ : some_; }
  size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  const AutoInvestmentTarget& operator[](size_t index) const { return list()[index]; }

 private:
  PresentTargets(const std::vector<AutoInvestmentTarget>* all, std::vector<AutoInvestmentTarget> some)
      : all_(all), some_(std::move(some)) {}

  const std::vector<AutoInvestmentTarget>* all_ = nullptr;
  std::vector<AutoInvestmentTarget> some_;
};

}  // namespace kestrova::engine
