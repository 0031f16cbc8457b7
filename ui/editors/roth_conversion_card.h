#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "engine/plan/financial_plan.h"
#include "ui/controls/app_reorderable_list.h"
#include "ui/controls/next_turn_call.h"

class QLabel;
class QPushButton;

namespace kestrova::ui {

class CollapsibleSection;

// The "Roth Conversion Strategies" section: the plan's strategies in the order the projection
// tries them, each switched on or off, deleted, dragged into place or opened into its form. It
// reads the plan's draft itself and writes every change straight into it; which strategies are
// open is kept per plan for the life of the app, and a drag leaves them open.
class RothConversionCard : public QWidget {
  Q_OBJECT

 public:
  RothConversionCard(app::reactive::ProviderContainer& container, std::string planId, QWidget* parent = nullptr);

  CollapsibleSection* section() const { return section_; }
  AppReorderableList<engine::RothConversionStrategyPtr>* list() const { return list_; }
  void addStrategy();

 private:
  struct Shown;
  QWidget* body();
  QWidget* rowContent(const engine::RothConversionStrategyPtr& strategy);
  void showRow(QWidget* content, const engine::RothConversionStrategyPtr& strategy);
  void update(std::vector<engine::RothConversionStrategyPtr> strategies);
  void replaceStrategy(const engine::RothConversionStrategyPtr& strategy);
  void prepareDrag(int index);
  void restoreExpandedAfterDrag();
  void scheduleSync();
  void sync();
  engine::FinancialPlanPtr draft() const;
  std::vector<engine::InvestmentAccountPtr> accounts() const;
  std::set<std::string> expanded() const;

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  NextTurnCall nextSync_{this, [this] { sync(); }};
  engine::FinancialPlanPtr plan_;
  std::optional<std::set<std::string>> dragSnapshot_;
  // The strategy just added, whose form takes the focus once it opens.
  std::optional<std::string> focusOnOpen_;
  CollapsibleSection* section_ = nullptr;
  QPointer<QLabel> prerequisite_;
  QPointer<QLabel> empty_;
  QPointer<AppReorderableList<engine::RothConversionStrategyPtr>> list_;
};

}  // namespace kestrova::ui
