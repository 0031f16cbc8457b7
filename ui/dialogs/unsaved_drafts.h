#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plan_review_state.h"

namespace kestrova::ui {

// What a dirty draft without calculation changes changes: the projection view only, or details no
// run sees. Empty for a draft that changes results: the band's chips say what.
QString draftChangeText(const app::PlanReviewState& state);

// The plans whose drafts are unsaved, the one that raised the app-wide flag first, then the
// selected plan, then the others.
std::vector<std::string> plansWithUnsavedDrafts(app::reactive::ProviderContainer& container);

// The question's text with, below it, what is unsaved: for each draft, its plan's name when it is
// not the selected plan, and what it changes when no run sees it.
QString withUnsavedDraftsDetail(const QString& question, app::reactive::ProviderContainer& container,
                                const std::vector<std::string>& planIds);

}  // namespace kestrova::ui
