#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "app/state/navigation/navigator.h"
#include "ui/controls/reporting_failure.h"
#include "ui/results/results_panel.h"
#include "ui/theme/app_theme.h"

class QScrollArea;
class QVBoxLayout;

namespace kestrova::ui {

// The Projection tab of one plan: a cue while Current Financials is empty, a way into Find
// Answers with this plan, the projection of the plan's draft, and the plan's market assumptions
// under it. While the household's tax profile is incomplete a card that sends the user to
// Settings takes the projection's place and nothing runs. It writes nothing itself.
class ResultsPage : public QWidget {
  Q_OBJECT

 public:
  // The theme the application shows now; asked again when the application's palette changes.
  using ThemeSource = std::function<AppTheme()>;

  ResultsPage(app::reactive::ProviderContainer& container, std::string planId, ThemeSource theme,
              QWidget* parent = nullptr);

  // The projection, while the tax profile is complete.
  ResultsPanel* panel() const { return panel_; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  template <typename P, typename Select>
  void watch(const P& provider, Select select, const std::function<void()>& render);
  bool taxProfileComplete() const;
  // Swaps the main area when the tax profile's completeness changed, or always when `force`.
  void renderMain(bool force);
  QWidget* buildPanel(const AppTheme& theme);
  QWidget* buildTaxProfileCard();
  // The cue and the assumptions, from the current financial state, the draft and its projection.
  void renderFrame();
  QWidget* buildAssumptions();
  void fitAssumptions();
  void solveFromPlan();
  // Moves through the navigator; a failure is told, never thrown into the event loop.
  void go(app::NavigationRequest request);
  FailureReport reportFailure(const char* action);
  static void discard(QWidget* widget);
  static void replaceIn(QWidget* slot, QWidget* content);

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  ThemeSource theme_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  std::unique_ptr<app::reactive::StateWatcher> projection_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* cueSlot_ = nullptr;
  QWidget* assumptionsSlot_ = nullptr;
  QScrollArea* assumptionsScroll_ = nullptr;
  QPointer<QWidget> main_;
  QPointer<ResultsPanel> panel_;
  std::optional<bool> shownComplete_;
};

}  // namespace kestrova::ui
