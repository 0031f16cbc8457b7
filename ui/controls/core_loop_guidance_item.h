#pragma once

#include <QString>
#include <functional>

#include "ui/theme/icons.h"

// One step of the planner checklist. The page that shows the checklist decides the steps, their
// statuses and what each action does; the checklist only shows them.
namespace kestrova::ui {

enum class CoreLoopGuidanceStatus {
  done,
  // Something needs a look, such as a projection that runs out of money.
  attention,
  todo
};

struct CoreLoopGuidanceItem {
  QString title;
  QString detail;
  IconName icon = IconName::check;
  CoreLoopGuidanceStatus status = CoreLoopGuidanceStatus::todo;
  QString actionLabel;
  // Empty when the step has no action: its tick and button do nothing.
  std::function<void()> action;
};

}  // namespace kestrova::ui
