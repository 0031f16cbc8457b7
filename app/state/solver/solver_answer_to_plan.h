#pragma once

#include <vector>

#include "engine/plan/financial_plan.h"

namespace kestrova::app {

// The generators with the first capital-growth generator replaced by a constant `rate` and any
// further ones left out; without one, the constant generator comes last.
std::vector<engine::AssumptionGeneratorPtr> replaceCapitalGrowthRate(
    const std::vector<engine::AssumptionGeneratorPtr>& generators, double rate);

}  // namespace kestrova::app
