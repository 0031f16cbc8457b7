#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "engine/runner/entity_handles.h"
#include "engine/runner/holding_period_ledger.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// What a trial on a run's entries changed, as it stood before each change: values, cost bases and
// ledgers, in the order they changed. Kept from one trial to the next, so that a trial mostly
// assigns into the entries and ledgers the last one left.
struct EntityTrialLog {
  struct Value {
    EntityHandle handle;
    double value;
    uint8_t lagging;
    // The entity the entry held, to tell whether it was made anew meanwhile.
    const Entity* fields;
  };
  struct Basis {
    EntityHandle handle;
    std::optional<double> basis;
  };
  struct Ledger {
    EntityHandle handle;
    std::optional<HoldingPeriodLedger> ledger;
  };

  std::vector<Value> values;
  std::vector<Basis> bases;
  // The first `ledgerCount` entries are this trial's; the others keep their storage.
  std::vector<Ledger> ledgers;
  size_t ledgerCount = 0;
};

// Thrown, before anything changes, by a change a trial cannot take back: entering or removing an
// entry, a new entity, a valuation mark or an inflation-adjusted value. The trial is then made on
// a copy instead.
class EntityTrialOutOfReach : public std::exception {
 public:
  const char* what() const noexcept override { return "A trial on the entries reached a change it cannot undo."; }
};

}  // namespace kestrova::engine
