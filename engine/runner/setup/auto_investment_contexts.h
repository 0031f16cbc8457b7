#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/base/ordered_map.h"
#include "engine/plan/financial_plan.h"
#include "engine/runner/state/run_state.h"

namespace kestrova::engine {

// A context with nothing set aside yet for each of the plan's income-percentage investments, by id.
OrderedMap<std::string, AutoInvestmentContext> freshAutoInvestmentContexts(const FinancialPlan& plan);

// The place among `contexts` of the context `id` names, none when no context has that id.
std::optional<size_t> autoInvestmentContextPlace(const OrderedMap<std::string, AutoInvestmentContext>& contexts,
                                                 const std::string& id);

}  // namespace kestrova::engine
