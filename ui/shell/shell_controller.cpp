#include "ui/shell/shell_controller.h"

namespace kestrova::ui {

ShellController::ShellController(ShellGuardEnvironment environment, AppShell::PageBuilder pages, QObject* parent)
    : QObject(parent), closeController_(environment.closeController) {
  shell_ = new AppShell(callbacks(), {}, std::move(pages));
  environment.destination = [this] { return model_.destination; };
  environment.effectiveSelectedPlanId = [this] { return model_.effectiveSelectedPlanId; };
  guards_ = std::make_unique<ShellGuards>(shell_, std::move(environment));
  if (closeController_) {
    closeController_->addListener(guards_.get());
    closeController_->setPreventClose(true);
  }
  model_.plansState = ShellViewModel::PlansState::loaded;
  shell_->render(model_);
}

ShellController::~ShellController() {
  if (closeController_) {
    closeController_->removeListener(guards_.get());
    closeController_->setPreventClose(false);
  }
}

void ShellController::setModel(const ShellViewModel& model) {
  model_ = model;
  if (shell_) shell_->render(model_);
}

QCoro::Task<bool> ShellController::openDestination(ShellDestination destination) {
  const bool allowed = co_await guards_->confirmContextSwitch(destination);
  if (!allowed || !shell_) co_return false;
  ShellViewModel next = model_;
  next.destination = destination;
  setModel(next);
  co_return true;
}

QCoro::Task<void> ShellController::openPlan(QString planId) {
  const bool allowed = co_await guards_->confirmContextSwitch(ShellDestination::planWorkspace, planId);
  if (!allowed || !shell_) co_return;
  ShellViewModel next = model_;
  next.effectiveSelectedPlanId = planId;
  next.destination = ShellDestination::planWorkspace;
  for (const ShellPlanEntry& plan : next.plans) {
    if (plan.id == planId) next.displayedPlanName = plan.name;
  }
  setModel(next);
}

ShellCallbacks ShellController::callbacks() {
  ShellCallbacks c;
  c.openDestination = [this](ShellDestination d) { QCoro::connect(openDestination(d), this, [](bool) {}); };
  c.openPlan = [this](const QString& id) { QCoro::connect(openPlan(id), this, [] {}); };
  c.toggleNavigation = [this] {
    ShellViewModel next = model_;
    next.navigationExpanded = !next.navigationExpanded;
    setModel(next);
  };
  c.togglePlansList = [this] {
    if (shell_) shell_->setPlansListExpanded(!shell_->plansListExpanded());
  };
  c.setWorkspaceTab = [this](PlanWorkspaceTab tab) {
    ShellViewModel next = model_;
    next.workspaceTab = tab;
    setModel(next);
  };
  c.planAction = [this](PlanTileAction action, const QString& id) {
    if (action != PlanTileAction::setDefault) return;
    ShellViewModel next = model_;
    next.defaultPlanId = next.defaultPlanId == id ? std::nullopt : std::optional<QString>(id);
    setModel(next);
  };
  return c;
}

}  // namespace kestrova::ui
