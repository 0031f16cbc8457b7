#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "ui/results/plan_impact_bar.h"

namespace kestrova::ui {

// Holds the impact bar of the plan the workspace shows, and a new one when another plan is shown.
class PlanImpactBarHost : public QWidget {
  Q_OBJECT

 public:
  explicit PlanImpactBarHost(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);

  PlanImpactBar* bar() const { return bar_; }
  // Handed to every bar it holds.
  void setHeightLimit(int limit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();
  void keepFocusInView();

  app::reactive::ProviderContainer& container_;
  std::unique_ptr<app::reactive::StateWatcher> watcher_;
  std::optional<std::string> planId_;
  QPointer<PlanImpactBar> bar_;
  int heightLimit_ = 0;
};

}  // namespace kestrova::ui
