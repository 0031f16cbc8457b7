#pragma once

#include <qcoro/qcorotask.h>

#include "app/reactive/ref.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/projection/projection_runner_provider.h"

namespace kestrova::app {

// The household and the current financial state every run of a plan is made with.
struct RunInputs {
  HouseholdPtr household;
  CurrentFinancialStatePtr state;
};

// Waits for both, watching them: a new household or a new state rebuilds the caller, other
// settings do not. Fails with the error of either load.
QCoro::Task<RunInputs> watchRunInputs(reactive::Ref& ref);

// Both without a dependency.
QCoro::Task<RunInputs> readRunInputs(reactive::Ref& ref);

}  // namespace kestrova::app
