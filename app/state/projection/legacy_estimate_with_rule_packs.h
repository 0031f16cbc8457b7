#pragma once

#include <qcoro/qcorotask.h>
#include <functional>
#include <optional>
#include <string>

#include "app/reactive/ref.h"
#include "engine/api/legacy_value_calculator.h"

namespace kestrova::app {

// An estimate that needs the rule-pack folder to work out what heirs would keep.
using LegacyEstimateInFolder = std::function<QCoro::Task<engine::LegacyValueEstimate>(std::string rulePackFolder)>;

// `estimate` in the built-in rule-pack folder once the folder is known (watched, so a new folder
// estimates again); none while no folder is found.
QCoro::Task<std::optional<engine::LegacyValueEstimate>> estimateWithRulePacks(reactive::Ref& ref,
                                                                              LegacyEstimateInFolder estimate);

}  // namespace kestrova::app
