#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/runner/entity_handles.h"
#include "engine/runner/holding_period_ledger.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// What a trial on a run's entries changed, as it stood before each change: values, entities,
// cost bases, ledgers, valuation marks and the entries' order, in the order they changed. Kept
// from one trial to the next, so that a trial mostly assigns into the entries and ledgers the last
// one left. A trial within a trial logs after the outer one's changes and takes back only its own.
struct EntityTrialLog {
  struct Value {
    EntityHandle handle;
    double value;
    double adjustedValue;
    uint8_t lagging;
    // The entity the entry held, to tell whether it was made anew meanwhile.
    const Entity* fields;
    // Set when the change entered, replaced or removed the entry's entity: the entity it held
    // (null without one), and whether the entries had made it themselves.
    bool replacesEntity = false;
    bool madeHere = false;
    EntityPtr entity;
  };
  struct Basis {
    EntityHandle handle;
    std::optional<double> basis;
  };
  struct Ledger {
    EntityHandle handle;
    std::optional<HoldingPeriodLedger> ledger;
  };
  struct Mark {
    EntityHandle handle;
    std::optional<DateTime> mark;
  };
  // How long each list was when a trial began, and the entries' key revision then.
  struct Start {
    size_t values = 0;
    size_t bases = 0;
    size_t ledgers = 0;
    size_t marks = 0;
    size_t orders = 0;
    uint64_t keyRevision = 0;
  };

  std::vector<Value> values;
  std::vector<Basis> bases;
  // The first `ledgerCount` entries are the trials'; the others keep their storage.
  std::vector<Ledger> ledgers;
  size_t ledgerCount = 0;
  std::vector<Mark> marks;
  // The entries' order before each change of it; the first `orderCount` are the trials'.
  std::vector<std::vector<EntityHandle>> orders;
  size_t orderCount = 0;
};

// Thrown, before anything changes, by a change a trial cannot take back: clearing every entry,
// basis, ledger or mark. The trial is then made on a copy instead.
class EntityTrialOutOfReach : public std::exception {
 public:
  const char* what() const noexcept override { return "A trial on the entries reached a change it cannot undo."; }
};

}  // namespace kestrova::engine
