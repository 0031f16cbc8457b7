#pragma once

#include <QDialog>
#include <string>

#include "app/reactive/provider_container.h"

namespace kestrova::ui {

class SimulationConfigForm;

// "Simulation settings": the full settings form in a panel at the right edge of the window, the
// window's full height, 560 wide (the window's width below 620). A click outside closes it.
class SimulationSettingsDrawer : public QDialog {
  Q_OBJECT

 public:
  SimulationSettingsDrawer(app::reactive::ProviderContainer& container, const std::string& planId, QWidget* window);

  SimulationConfigForm* form() const { return form_; }
  // Where the panel stands over a window of that geometry.
  static QRect placement(const QRect& window);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  SimulationConfigForm* form_;
};

}  // namespace kestrova::ui
