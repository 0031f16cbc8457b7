#pragma once

#include <string>
#include <vector>

#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

class RunContext;

// Lets a withdrawal see one account's entities only, and shows the run's other entities again
// when it is done, also when it fails.
class AccountEntitiesInView {
 public:
  AccountEntitiesInView(RunContext& run, RunState& state, const NumberedAccount& account);
  ~AccountEntitiesInView();
  AccountEntitiesInView(const AccountEntitiesInView&) = delete;
  AccountEntitiesInView& operator=(const AccountEntitiesInView&) = delete;

  // The sum of the values of the account's entities as they stand now.
  double balance() const;

 private:
  RunState& state_;
  std::vector<EntityHandle> runEntities_;
};

}  // namespace kestrova::engine
