#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/shaping/money_display_mode.h"

namespace kestrova::ui {

// The switch between today's and future money. It shows the loaded mode ("Future money" until
// one is loaded); choosing the other one saves it, and both segments stay inert until the
// settings are loaded and while a save runs.
class MoneyDisplayModeSelector : public QWidget {
  Q_OBJECT

 public:
  // Saves a mode and calls done with whether it was saved.
  using Save = std::function<void(app::MoneyDisplayMode mode, std::function<void(bool saved)> done)>;

  explicit MoneyDisplayModeSelector(Save save, QWidget* parent = nullptr);

  void setLoadedMode(std::optional<app::MoneyDisplayMode> mode);
  bool isSaving() const { return saving_; }

 private:
  void choose(app::MoneyDisplayMode mode);
  void refresh();

  Save save_;
  std::optional<app::MoneyDisplayMode> loaded_;
  bool saving_ = false;
  QPushButton* today_;
  QPushButton* future_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova::ui
