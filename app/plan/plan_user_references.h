#pragma once

#include <string>
#include <string_view>

#include "engine/base/ordered_map.h"
#include "engine/base/ordered_set.h"
#include "engine/plan/financial_plan.h"

namespace kestrova::app {

// User ids in the order they were first met.
using UserIdSet = engine::OrderedSet<std::string>;
// Old user id to the id that replaces it, in the order the pairs were made.
using UserIdRenames = engine::OrderedMap<std::string, std::string>;

// The household members a plan names: each income's owner and start and end anchor users, the
// same for each expense, each automatic investment's anchor users, then the milestone entries and
// the Social Security benefits. The projection view's age columns are not references.
UserIdSet referencedUserIds(const engine::FinancialPlan& plan);

// The users of every start or end anchor of the incomes, the expenses, then the investments.
UserIdSet retirementAnchorUserIds(const engine::FinancialPlan& plan);

}  // namespace kestrova::app
