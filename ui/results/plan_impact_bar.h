#pragma once

#include <qcoro/qcorotask.h>
#include <QFrame>
#include <QPointer>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "ui/controls/next_turn_call.h"
#include "ui/results/plan_impact_bar_input.h"

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QProgressBar;
class QScrollArea;

namespace kestrova::ui {

class ElidedLabel;
class IconGlyph;

// One compared result: its label, the change and the two sides.
class ImpactChip : public QFrame {
  Q_OBJECT

 public:
  explicit ImpactChip(QWidget* parent = nullptr);
  void render(const ImpactChipView& view);

 private:
  ElidedLabel* label_ = nullptr;
  IconGlyph* statusIcon_ = nullptr;
  QProgressBar* progress_ = nullptr;
  IconGlyph* changeIcon_ = nullptr;
  QLabel* change_ = nullptr;
  QLabel* base_ = nullptr;
  QLabel* updated_ = nullptr;
};

// The band under the plan workspace's header while the plan's draft has unsaved changes: what
// the draft changes against the saved plan, and Discard, Save and Save as new plan.
class PlanImpactBar : public QFrame {
  Q_OBJECT

 public:
  PlanImpactBar(app::reactive::ProviderContainer& container, std::string planId, QWidget* parent = nullptr);

  const PlanImpactBarInput& input() const { return input_; }
  void render(const PlanImpactBarInput& input);
  // Whether the actions sit on a line of their own under the title.
  bool actionsBelow() const;
  QSize minimumSizeHint() const override;
  // The most height the band may take, none when 0; beyond it its chips scroll, at least one row
  // of them in view.
  void setHeightLimit(int limit);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeActions();
  void fitChips();
  void scheduleRefresh();
  void refresh();
  // Logs a comparison that failed as a whole, once per failure.
  void reportFailures(const app::reactive::AsyncValue<app::PlanImpactDeltas>& projection,
                      const app::reactive::AsyncValue<app::PlanImpactDeltas>& simulation);
  void discard();
  QCoro::Task<> save();
  QCoro::Task<> saveAsNewPlan();

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  NextTurnCall nextRefresh_{this, [this] { refresh(); }};
  bool rendered_ = false;
  bool projectionFailureReported_ = false;
  bool simulationFailureReported_ = false;
  PlanImpactBarInput input_;
  QHBoxLayout* header_ = nullptr;
  QWidget* title_ = nullptr;
  QBoxLayout* titleText_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QWidget* actions_ = nullptr;
  QHBoxLayout* actionsBelow_ = nullptr;
  QLabel* note_ = nullptr;
  QScrollArea* chipScroll_ = nullptr;
  QWidget* chipArea_ = nullptr;
  int heightLimit_ = 0;
  bool fittingChips_ = false;
  std::array<ImpactChip*, 6> chips_{};
  QPushButton* discard_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* saveAsNew_ = nullptr;
};

}  // namespace kestrova::ui
