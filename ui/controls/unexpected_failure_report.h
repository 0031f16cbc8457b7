#pragma once

#include <QWidget>

#include "ui/controls/reporting_failure.h"

namespace kestrova::ui {

// Logs an unexpected failure of `action` ("save the plan") and, while the page still exists,
// tells the user "Unable to <action>. Please try again." in its message area.
FailureReport unexpectedFailureReport(QWidget* page, const char* action);

}  // namespace kestrova::ui
