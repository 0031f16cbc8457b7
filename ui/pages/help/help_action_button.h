#pragma once

#include <QPushButton>
#include <QTimer>
#include <optional>
#include <string>

#include "ui/theme/icons.h"

namespace kestrova::ui {

// A tonal button that opens a screen for the help page. While the page opens an action every
// such button is disabled, and the one whose action it is turns its icon into a spinner.
class HelpActionButton : public QPushButton {
  Q_OBJECT

 public:
  HelpActionButton(const QString& key, std::string actionId, const QString& label, IconName iconName,
                   QWidget* parent = nullptr);

  const std::string& actionId() const { return actionId_; }
  bool isBusy() const { return spinner_.isActive(); }
  // The action the page opens now, or none.
  void showOpening(const std::optional<std::string>& openingActionId);

 private:
  void drawSpinner();

  std::string actionId_;
  IconName iconName_;
  QTimer spinner_;
  int angle_ = 0;
};

}  // namespace kestrova::ui
