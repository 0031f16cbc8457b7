#pragma once

#include <memory>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/plan_decode_context.h"
#include "engine/plan/roth_conversion_strategy.h"

namespace kestrova::engine::plandecode {

// The plan's "rothConversions" (`value` may be nullptr), entry by entry under
// "plan.rothConversions[i]": each entry is repaired field by field and then read strictly; an
// entry without a usable id, with an unknown strategy or that fails the read is dropped, and so
// is one whose id an earlier kept strategy has.
std::vector<std::shared_ptr<const RothConversionStrategy>> decodeRothConversions(const Json* value,
                                                                                 PlanDecodeContext& context);

}  // namespace kestrova::engine::plandecode
