/*
 * Writes a deposit rule as JSON, with both keys present even at their defaults.
 */
#include "engine/plan/deposit_rule.h"

namespace kestrova::engine {

Json DepositRule::toJson() const {
  return Json{{"preferredCashEntityIds", preferredCashEntityIds},
              {"allowSplitProportionally", allowSplitProportionally}};
}

}  // namespace kestrova::engine
