#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "engine/plan/financial_plan.h"
#include "engine/results/plan_projection_run.h"

namespace kestrova::app {

// The projection the assistant gets of a stored plan.
using AssistantPlanProjector = std::function<QCoro::Task<engine::PlanProjectionRun>(engine::FinancialPlan)>;

// Projects a plan exactly as the application projects its own: the plan prepared for the
// current state and household, through the application's projection runner, from the state's
// run anchor.
class AssistantPlanProjectorHolder : public reactive::Notifier<AssistantPlanProjector>,
                                     public std::enable_shared_from_this<AssistantPlanProjectorHolder> {
 public:
  AssistantPlanProjector build(reactive::Ref& ref) override;

 private:
  QCoro::Task<engine::PlanProjectionRun> project(engine::FinancialPlan plan);
};

extern const reactive::NotifierProvider<AssistantPlanProjectorHolder> assistantPlanProjectorProvider;

}  // namespace kestrova::app
