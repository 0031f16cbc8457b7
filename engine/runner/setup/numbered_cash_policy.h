#pragma once

#include <string>
#include <vector>

#include "engine/plan/cash_management_policy.h"
#include "engine/runner/setup/auto_investment_target.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/holding_accounts.h"

namespace kestrova::engine {

// What the ids of a cash policy name, found once: the cash it restores into and invests from, the
// accounts it sells from and the account it invests into. Each keeps its id, for the messages of a
// route a run cannot use; a run refuses such a route only once it takes it.
struct NumberedCashPolicy {
  // One of the accounts the policy sells from, by its place among the keys of the accounts table.
  struct SaleAccount {
    NumberedAccount account;
    // Whether the tables hold an investment account of the id.
    bool isInvestmentAccount = false;
  };

  // The policy's cash id, empty for none, and its set-up number.
  std::string cashEntityId;
  SetUpHandle cash;
  // In the policy's order.
  std::vector<SaleAccount> saleAccounts;
  // The investment account surplus goes into, the last of its id in the tables, null for none;
  // and its purchase targets (null for an account without holdings).
  const InvestmentAccount* investmentAccount = nullptr;
  const std::vector<AutoInvestmentTarget>* investmentTargets = nullptr;
  // Whether the policy's cash is itself one of those targets.
  bool targetsIncludeCash = false;

  // The sale accounts' ids stay those of `policy`, and the targets those of `targets`, which must
  // outlive the answer.
  static NumberedCashPolicy of(const CashManagementPolicy& policy, const AccountTables& accounts,
                               const AutoInvestmentTargets& targets, const EntityHandles& handles);
};

}  // namespace kestrova::engine
