#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <optional>
#include <string_view>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plan_selection.h"
#include "ui/dialogs/create_plan_dialog.h"
#include "ui/text/faq_catalog.h"

namespace kestrova::ui {

// The workspace tab a plan target opens; none for a destination or a settings tab.
std::optional<app::PlanWorkspaceTab> faqTargetPlanTab(FaqTarget target);

// The key of the Plan Settings card that the help action `actionId` is about; none when it is
// about the tab as a whole.
std::optional<QString> planSettingsCardOf(std::string_view actionId);

// Once `window` shows the card keyed `key` and its page has settled, scrolls the page so that the
// card starts at the top of the view; gives up after a few seconds.
void revealCardWhenShown(QWidget* window, const QString& key);

// Opens the screen a help action names, through the navigator; whether it opened. A plan tab
// opens on the plan the user has selected, else on the default plan (the settings' default, else
// the first). Signed out after an earlier
// sign-in it takes the default plan without waiting for the list and never offers a new plan;
// otherwise it waits for the list and, without plans, asks for a new one over `page` (the user
// cancelling opens nothing). A failure of the list or of creating the plan is thrown.
QCoro::Task<bool> openFaqTarget(app::reactive::ProviderContainer& container, FaqTarget target, QWidget* page,
                                NewPlanAsker askNewPlan);

}  // namespace kestrova::ui
