#pragma once

#include <qcoro/qcorotask.h>
#include <optional>
#include <string>

#include "app/reactive/provider_container.h"
#include "app/shaping/solver_question.h"

namespace kestrova::ui {

// Opens Find Answers on the plan's draft, through the navigator: once the leave checks let the
// user go (a dirty plan is saved or discarded first), the draft as it is then becomes the source
// plan (the unsaved edits when there are any), then `question`, when given, is chosen. Find
// Answers ignores both while a solve runs; the page opens regardless, on the running question.
// Whether it opened; fails, opening nothing, for a plan that is gone.
QCoro::Task<bool> askFindAnswersAboutPlan(app::reactive::ProviderContainer& container, std::string planId,
                                          std::optional<app::SolverQuestion> question);

}  // namespace kestrova::ui
