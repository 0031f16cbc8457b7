#pragma once

#include <string>

#include "engine/base/ordered_map.h"
#include "engine/runner/run_state.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

class RunContext;

// Lets a withdrawal see one account's entities only, and writes them back into the run's map
// when it is done, also when it fails.
class AccountEntitiesInView {
 public:
  AccountEntitiesInView(RunContext& run, RunState& state, const std::string& accountId);
  ~AccountEntitiesInView();
  AccountEntitiesInView(const AccountEntitiesInView&) = delete;
  AccountEntitiesInView& operator=(const AccountEntitiesInView&) = delete;

  // The sum of the values of the account's entities as they stand now.
  double balance() const;

 private:
  RunState& state_;
  OrderedMap<std::string, EntityPtr> runEntities_;
};

}  // namespace kestrova::engine
