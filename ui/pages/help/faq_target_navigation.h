#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plan_selection.h"
#include "ui/dialogs/create_plan_dialog.h"
#include "ui/text/faq_catalog.h"

namespace kestrova::ui {

// The workspace tab a plan target opens; none for a destination or a settings tab.
std::optional<app::PlanWorkspaceTab> faqTargetPlanTab(FaqTarget target);

// Opens the screen a help action names, through the navigator; whether it opened. A plan tab
// opens on the default plan (the settings' default, else the first). Signed out after an earlier
// sign-in it takes the default plan without waiting for the list and never offers a new plan;
// otherwise it waits for the list and, without plans, asks for a new one over `page` (the user
// cancelling opens nothing). A failure of the list or of creating the plan is thrown.
QCoro::Task<bool> openFaqTarget(app::reactive::ProviderContainer& container, FaqTarget target, QWidget* page,
                                NewPlanAsker askNewPlan);

}  // namespace kestrova::ui
