#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "app/shaping/history_overlay.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/next_turn_call.h"
#include "ui/theme/app_theme.h"

class QCheckBox;
class QLabel;
class QStackedLayout;

namespace kestrova::ui {

class AppCard;
class FinancialHistoryChart;
class MetricTile;
class SegmentedSwitch;
class VerdictBlock;

// The household's recorded net worth, one point per day on which Current Financials were saved,
// with the default plan's projected path laid over it from the first or the latest recorded day
// to a chosen horizon, and a verdict on how the two compare. It only reads state; its controls
// change the overlay's view.
class FinancialHistoryPage : public QWidget {
  Q_OBJECT

 public:
  using ThemeSource = std::function<AppTheme()>;
  enum class View { loading, failed, empty, chart };

  FinancialHistoryPage(app::reactive::ProviderContainer& container, ThemeSource theme, QWidget* parent = nullptr);

  View view() const { return view_; }
  FinancialHistoryChart* chart() const { return chart_; }
  AppCard* chartCard() const { return chartCard_; }
  VerdictBlock* verdict() const { return verdict_; }
  MetricTile* latest() const { return latest_; }
  QWidget* toolbar() const { return toolbar_; }
  QCheckBox* overlaySwitch() const { return visible_; }
  SegmentedSwitch* anchorChoice() const { return anchor_; }
  LabeledDropdown<app::HistoryOverlayHorizon>* horizonChoice() const { return horizon_; }

 private:
  QWidget* buildContent();
  void buildHorizonChoice(bool retirementOffered);
  void scheduleSync();
  void sync();
  void showView(View view);

  app::reactive::ProviderContainer& container_;
  ThemeSource theme_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  NextTurnCall nextSync_{this, [this] { sync(); }};
  View view_ = View::loading;

  QStackedLayout* stack_;
  QWidget* loading_;
  QWidget* failed_;
  QWidget* content_;
  QWidget* empty_ = nullptr;
  VerdictBlock* verdict_ = nullptr;
  QWidget* latestRow_ = nullptr;
  MetricTile* latest_ = nullptr;
  AppCard* chartCard_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QCheckBox* visible_ = nullptr;
  QWidget* anchorGroup_ = nullptr;
  SegmentedSwitch* anchor_ = nullptr;
  LabeledDropdown<app::HistoryOverlayHorizon>* horizon_ = nullptr;
  std::optional<bool> retirementOffered_;
  FinancialHistoryChart* chart_ = nullptr;
};

}  // namespace kestrova::ui
