#pragma once

#include "engine/base/json.h"
#include "engine/tax/rules/tax_base_sources.h"

namespace kestrova::engine {

// How much of a net capital loss a state lets a household deduct, against what, and whether
// the rest carries forward. A positive limit and a target other than none go together.
struct StateCapitalLossRule {
  double deductionLimit = 0;
  StateCapitalLossOffsetBase deductibleAgainst = StateCapitalLossOffsetBase::none;
  bool carryforward = false;

  static StateCapitalLossRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
