#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/auto_investment.h"
#include "engine/plan/plan_decode_context.h"

namespace kestrova::engine::plandecode {

// One element of "autoInvestments": repairs a copy with warnings under `path`, then reads it
// strictly. Throws when the entry must be dropped (not an object, a missing or blank id, source
// or target, an unknown "strategy").
std::shared_ptr<const AutoInvestment> readAutoInvestmentEntry(const Json& element, const std::string& path,
                                                              PlanDecodeContext& context);

// The plan's "autoInvestments" (`value` may be nullptr) under "plan.autoInvestments": entries
// that fail are dropped, and so is an entry whose id an earlier kept entry has.
std::vector<std::shared_ptr<const AutoInvestment>> decodeAutoInvestments(const Json* value, PlanDecodeContext& context);

}  // namespace kestrova::engine::plandecode
