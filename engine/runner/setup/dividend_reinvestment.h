#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/entity_handles.h"

namespace kestrova::engine {

// Whether the holding under each number of a set-up reinvests its dividends: the dividend setting
// of the investment account the account tables hold its id in, and yes for an id they hold in no
// investment account. Built once at set-up, so that a dividend reads it by number.
class DividendReinvestment {
 public:
  DividendReinvestment() = default;
  DividendReinvestment(const EntityHandles& handles, const AccountTables& tables);

  // Yes for a number outside the numbering.
  bool reinvests(EntityHandle holding) const { return holding >= reinvests_.size() || reinvests_[holding] != 0; }
  // Whether the answer for the holding under `holding` changes once `tables` hold it in
  // `accountId`, as a run enters a holding it made; false for a number outside the numbering.
  bool changesFor(EntityHandle holding, const std::string& accountId, const AccountTables& tables) const;
  // Gives the holding under `holding`, a number of the numbering, its answer in `tables`, which
  // hold it in `accountId` now.
  void enter(EntityHandle holding, const std::string& accountId, const AccountTables& tables);

  // The dividend setting of the investment account `accountId` of `tables`; yes for none.
  static bool reinvestsIn(const AccountTables& tables, const std::string* accountId);

 private:
  // By number: 1 for yes.
  std::vector<uint8_t> reinvests_;
};

}  // namespace kestrova::engine
