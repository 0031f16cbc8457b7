#pragma once

#include "app/services/app_update_check.h"

class QWidget;

namespace kestrova::ui {

// Runs the build's update check; when it cannot start, says so for four seconds over `context`.
void checkForAppUpdates(const QWidget* context, const app::AppUpdateCheck& check);

}  // namespace kestrova::ui
