#pragma once

#include <QWidget>
#include <functional>

#include "app/reactive/provider_container.h"
#include "app/state/navigation/leave_check.h"
#include "ui/dialogs/dialog_asker.h"

namespace kestrova::ui {

// Starts saving the unsaved answer as a plan, over `page`; the offer does not wait for it.
using SaveAnswerAsPlan = std::function<void(QWidget* page)>;

// The leave check of the Find Answers page: leaving it with an unsaved answer about the quick
// numbers, while the plans are loaded and there are none, offers once per run to save the answer
// as a plan. "Not now" lets the move go on; "Save as a plan" starts `save` and drops the move, as
// does dismissing the offer. Closing the app is not its business.
app::LeaveCheck answerLeaveOffer(QWidget* page, app::reactive::ProviderContainer& container, SaveAnswerAsPlan save,
                                 DialogAsker ask = askWithDialog);

}  // namespace kestrova::ui
