#pragma once

#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/reactive/providers.h"
#include "app/state/core/engine_data_folders.h"
#include "app/workers/worker_pool.h"
#include "engine/base/date_time.h"
#include "engine/plan/financial_plan.h"
#include "engine/results/plan_projection_run.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::app {

using PlanProjectionRunPtr = std::shared_ptr<const engine::PlanProjectionRun>;
using HouseholdPtr = std::shared_ptr<const engine::UserAccountContext>;

// Runs one deterministic projection off the main thread: (plan, state, household or null,
// runStart) to the run. Engine errors other than running out of funds fail the task.
using ProjectionRunner = std::function<QCoro::Task<PlanProjectionRunPtr>(
    engine::FinancialPlanPtr plan, std::shared_ptr<const engine::CurrentFinancialState> state, HouseholdPtr household,
    engine::DateTime runStart)>;

// The engine's projection (no rule-pack folder lets the engine decide), with detailed snapshots, on a one-shot worker
// of `pool`: the inputs are copied in and the run copied out. A plan past maxProjectedPlanItems fails the task
// with DocumentLimitExceeded before anything runs.
ProjectionRunner engineProjectionRunner(DataFolderResolver resolveRulePackFolder,
                                        workers::WorkerPool& pool = workers::sharedWorkerPool());

// The one way the application runs a deterministic projection; holds no state.
extern const reactive::Provider<ProjectionRunner> projectionRunnerProvider;

}  // namespace kestrova::app
