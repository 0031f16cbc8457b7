#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "ui/results/results_panel.h"

namespace kestrova::ui {

// Feeds a results panel from the state containers of one plan: its draft's projection, the saved
// plan's run while comparing, the display mode, the household, the stored plan, the review state
// and the simulation. Changes that arrive together reach the panel as one new input on the next
// turn of the event loop, so the columns are built once per change, not once per provider.
class ResultsPanelBinding : public QObject {
  Q_OBJECT

 public:
  ResultsPanelBinding(app::reactive::ProviderContainer& container, std::string planId, ResultsPanel* panel);

  // Reads every watched value and hands the panel its new input.
  void refresh();

 private:
  template <typename P>
  void watch(const P& provider);
  void scheduleRefresh();

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  QPointer<ResultsPanel> panel_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  bool refreshQueued_ = false;
  // The view choices the panel offers, kept while the panel lives.
  app::ProjectionColumn chartColumn_ = app::ProjectionColumn::netWorth;
  bool compareBaseline_ = true;
  bool showEmptyColumns_ = false;
  bool tableExpanded_ = false;
};

}  // namespace kestrova::ui
