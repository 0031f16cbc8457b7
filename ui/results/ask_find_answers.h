#pragma once

#include <optional>
#include <string>

#include "app/reactive/provider_container.h"
#include "app/shaping/solver_question.h"

namespace kestrova::ui {

// Opens Find Answers on the plan's draft (the unsaved edits when there are any): the draft
// becomes the source plan, then `question`, when given, is chosen. Find Answers ignores both
// while a solve runs; the page opens regardless, on the running question.
void askFindAnswersAboutPlan(app::reactive::ProviderContainer& container, const std::string& planId,
                             std::optional<app::SolverQuestion> question);

}  // namespace kestrova::ui
