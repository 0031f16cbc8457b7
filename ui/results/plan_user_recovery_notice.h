#pragma once

#include <QFrame>
#include <memory>
#include <string>

#include "app/plan/plan_user_migration.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"

class QLabel;

namespace kestrova::ui {

// How the plan was adjusted to run for the household it names people of; empty when it was not.
QString planUserRecoveryMessage(const app::PlanUserReferenceRecovery& recovery,
                                const engine::UserAccountContext* household);

// Above a plan's pages while its draft names people the household no longer has: how it was
// adjusted so it still runs, and "Review household". Hidden while there is nothing to say.
class PlanUserRecoveryNotice : public QFrame {
  Q_OBJECT

 public:
  PlanUserRecoveryNotice(app::reactive::ProviderContainer& container, std::string planId, QWidget* parent = nullptr);

  QString text() const;

 private:
  void render();

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  std::unique_ptr<app::reactive::StateWatcher> household_;
  std::unique_ptr<app::reactive::StateWatcher> review_;
  QLabel* text_ = nullptr;
};

}  // namespace kestrova::ui
