#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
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

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kestrova::ui {

class AppErrorState;
class AssumptionsDisclosure;

// What the tab shows of the stored plans: a progress indicator until they are read, an error
// panel when they cannot be, else the tab itself.
enum class PlansShown { loading, failed, loaded };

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
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  template <typename P, typename Select>
  void watch(const P& provider, Select select, const std::function<void()>& render);
  void renderPlans();
  bool taxProfileComplete() const;
  // Swaps the main area when the tax profile's completeness changed, or always when `force`.
  void renderMain(bool force);
  QWidget* buildPanel(const AppTheme& theme);
  QWidget* buildTaxProfileCard();
  // The cue and the assumptions, from the current financial state, the draft and its projection.
  void renderFrame();
  void renderAssumptions();
  void buildAssumptions(const QString& line);
  void fitAssumptions();
  void solveFromPlan();
  // Moves through the navigator; a failure is told, never thrown into the event loop.
  void go(app::NavigationRequest request);
  FailureReport reportFailure(const char* action);

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  ThemeSource theme_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  std::unique_ptr<app::reactive::StateWatcher> projection_;
  QStackedLayout* stack_ = nullptr;
  QWidget* content_ = nullptr;
  QPointer<AppErrorState> plansError_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* cueSlot_ = nullptr;
  QWidget* assumptionsSlot_ = nullptr;
  QScrollArea* assumptionsScroll_ = nullptr;
  QPointer<QWidget> main_;
  QPointer<ResultsPanel> panel_;
  QPointer<QWidget> cue_;
  QPointer<AssumptionsDisclosure> assumptions_;
  // The chips of the expanded assumptions; the collapsed line names two and counts the rest.
  static constexpr size_t assumptionChipCount = 7;
  std::array<QLabel*, assumptionChipCount> assumptionValues_{};
  std::optional<bool> shownComplete_;
};

}  // namespace kestrova::ui
