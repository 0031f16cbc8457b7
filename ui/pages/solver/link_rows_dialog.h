#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <string>

#include "app/reactive/provider_container.h"
#include "engine/plan/financial_plan.h"

namespace kestrova::ui {

// "Which income ends when you retire?": the member's work incomes that could end at their
// retirement, all ticked at first; "End at retirement" ends the ticked ones there in the plan's
// draft. Nothing to suggest opens nothing; any other way out changes nothing.
QCoro::Task<> askToLinkIncomeRowsToRetirement(QWidget* page, app::reactive::ProviderContainer& container,
                                              engine::FinancialPlanPtr plan, std::string userId);

}  // namespace kestrova::ui
