#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "app/reactive/provider_container.h"

namespace kestrova::ui {

// Saves the unsaved Find Answers answer as a plan: asks for a name ("Plan from Solve" at
// first; Enter in the field saves nothing), shows how the answer's accounts compare with
// Current Financials and which of them the plan will use, and what becomes of the user profile;
// then the new plan opens. A failed save keeps the dialog open with its message. Whether a plan
// was saved.
QCoro::Task<bool> saveAnswerAsPlan(QWidget* page, app::reactive::ProviderContainer& container);

}  // namespace kestrova::ui
