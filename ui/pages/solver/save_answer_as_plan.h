#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "app/reactive/provider_container.h"
#include "ui/dialogs/name_dialog.h"

namespace kestrova::ui {

// Saves the unsaved Find Answers answer as a plan under the name the user gives ("Plan from
// Solve" at first), on the Current Financials as recorded; the new plan opens. A failure is
// logged and told in a passing message. Whether a plan was saved.
QCoro::Task<bool> saveAnswerAsPlan(QWidget* page, app::reactive::ProviderContainer& container,
                                   NameAsker askName = askForName);

}  // namespace kestrova::ui
