#pragma once

#include <QDialog>
#include <QVariantAnimation>
#include <string>

#include "app/reactive/provider_container.h"

namespace kestrova::ui {

class SimulationConfigForm;

// "Simulation settings": the full settings form in a panel at the right edge of the window, the
// window's full height, 560 wide (the window's width below 620), sliding in from that edge. A
// click outside closes it.
class SimulationSettingsDrawer : public QDialog {
  Q_OBJECT

 public:
  SimulationSettingsDrawer(app::reactive::ProviderContainer& container, const std::string& planId, QWidget* window);

  SimulationConfigForm* form() const { return form_; }
  // Where the panel stands over a window of that geometry.
  static QRect placement(const QRect& window);
  // The part of the placed panel shown when it has slid in that far (0 to 1) from the right edge.
  static QRect slidIn(const QRect& placed, double progress);
  // Runs from 0 to 1 as the panel slides in.
  QVariantAnimation* slide() const { return slide_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  SimulationConfigForm* form_;
  QWidget* panel_;
  QVariantAnimation* slide_;
  QRect placed_;
};

}  // namespace kestrova::ui
