#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QTimer>
#include <optional>

#include "engine/simulation/simulation_result.h"
#include "ui/theme/app_theme.h"

namespace kestrova::ui {

// The arc's colour for a success rate: primary from 0.9, amber from 0.7, the error colour below.
// The thresholds are fixed, whatever the user's target.
QColor successRateArcColor(double rate, const AppTheme& theme);

// What the simulation state holds for the circle.
struct SuccessRateCircleState {
  bool running = false;
  bool failed = false;
  const engine::SimulationResult* result = nullptr;
  // Completed and total runs while running, when known.
  std::optional<std::pair<int64_t, int64_t>> progress;
};

// What the circle's centre shows, and the share of the ring its arc fills.
struct SuccessRateCircleFace {
  enum class Kind { running, rerunHint, failed, rate, notAvailable, idle };
  Kind kind = Kind::idle;
  std::optional<double> shownRate;
  // The lines under the icon or the figure, top to bottom.
  std::vector<std::string> lines;
  std::string accessibleName;
};

SuccessRateCircleFace successRateCircleFace(const SuccessRateCircleState& state, bool hovered);

// The round control that starts a plan's simulation and shows its outcome. A button: a click,
// Space or Enter asks for a run; Tab reaches it and draws a ring round it.
class SuccessRateCircle : public QAbstractButton {
  Q_OBJECT

 public:
  SuccessRateCircle(const AppTheme& theme, int size = 220, QWidget* parent = nullptr);

  void setState(const SuccessRateCircleState& state);
  SuccessRateCircleFace face() const { return successRateCircleFace(state_, hovered_); }

 signals:
  // Not sent while a run is going.
  void runRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  AppTheme theme_;
  SuccessRateCircleState state_;
  bool hovered_ = false;
  // While a run reports progress, repaints come at most about 30 times a second: the first at
  // once, the latest when this ends.
  QTimer progressRepaint_;
  bool progressPending_ = false;
};

}  // namespace kestrova::ui
