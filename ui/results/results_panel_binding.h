#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "ui/controls/next_turn_call.h"
#include "ui/results/results_panel.h"

namespace kestrova::ui {

// Feeds a results panel from the state containers of one plan: its draft's projection, the saved
// plan's run while comparing, the display mode, the household, the stored plan, the review state,
// the simulation and the view choices. Each container is watched through what the panel takes of
// it, so a publication that changes none of that (another plan renamed, a setting the panel does
// not show) gives the panel nothing. Changes that arrive together reach the panel as one new
// input on the next turn of the event loop, so the columns are built once per change, not once
// per provider. The panel's choices go back into the view-state containers.
class ResultsPanelBinding : public QObject {
  Q_OBJECT

 public:
  ResultsPanelBinding(app::reactive::ProviderContainer& container, std::string planId, ResultsPanel* panel);

  // Reads every watched value and hands the panel its new input.
  void refresh();

 private:
  // The legacy estimate of one run, watched in its container. The last settled estimate stays
  // shown while the next one is worked out, so the callout does not flash away.
  struct LegacyWatch {
    PlanProjectionRunPtr run;
    std::unique_ptr<app::reactive::StateWatcher> watcher;
    std::optional<engine::LegacyValueEstimate> shown;
  };

  template <typename P, typename Select>
  std::unique_ptr<app::reactive::StateWatcher> watcherOf(const P& provider, Select select);
  template <typename P, typename Select>
  void watch(const P& provider, Select select);
  void scheduleRefresh();
  // Runs a choice of the user against the containers; a failure is reported, never thrown.
  void act(const std::function<void()>& action);
  std::optional<engine::LegacyValueEstimate> legacyEstimate(LegacyWatch& watch, const PlanProjectionRunPtr& run);

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  QPointer<ResultsPanel> panel_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  NextTurnCall nextRefresh_{this, [this] { refresh(); }};
  LegacyWatch draftLegacy_;
  LegacyWatch baselineLegacy_;
};

}  // namespace kestrova::ui
