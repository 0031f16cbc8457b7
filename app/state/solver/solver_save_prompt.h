#pragma once

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

// Whether each offer to save an unsaved Find Answers answer as a plan was made in this run.
struct SolverSavePromptState {
  // Find Answers' own offer after the first answer.
  bool firstAnswerPromptShown = false;
  // The offer when the user leaves Find Answers.
  bool leavePromptShown = false;

  bool operator==(const SolverSavePromptState&) const = default;
};

// Kept for the life of the process, so each offer is made at most once per start of the app.
// An offer marks its flag before it is shown.
class SolverSavePromptNotifier : public reactive::Notifier<SolverSavePromptState> {
 public:
  SolverSavePromptState build(reactive::Ref& ref) override;
  SolverSavePromptState markFirstAnswerPromptShown();
  SolverSavePromptState markLeavePromptShown();
};

extern const reactive::NotifierProvider<SolverSavePromptNotifier> solverSavePromptProvider;

}  // namespace kestrova::app
