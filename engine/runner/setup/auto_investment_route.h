#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/plan/auto_investment.h"
#include "engine/runner/setup/auto_investment_target.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/state/investment_account.h"

namespace kestrova::engine {

// What an automatic investment's ids name, found once: the target account's purchase targets
// (null for an account without holdings), the source cash's number and the target account (null
// for an unknown one), whose kind and owners decide whether its contributions are limited, and
// the place of the context its id names among a run's fresh income-percentage contexts (none
// when no context has the id).
struct AutoInvestmentRoute {
  const AutoInvestment* rule = nullptr;
  const std::vector<AutoInvestmentTarget>* targets = nullptr;
  SetUpHandle source;
  const InvestmentAccount* targetAccount = nullptr;
  std::optional<size_t> contextPlace;
};

// Routes `rule` through the set-up's targets and accounts; `handles` numbers the source when it
// knows its id, and a null one leaves the source to be found by id.
AutoInvestmentRoute routeAutoInvestment(const AutoInvestment& rule, const AutoInvestmentTargets& targets,
                                        const AccountTables& accounts, const EntityHandles* handles);

}  // namespace kestrova::engine
