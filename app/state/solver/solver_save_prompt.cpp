/*
 * Remembers which save offers were made: each mark method copies the state, sets its own flag and
 * stores the copy, so the other flag is kept.
 */
#include "app/state/solver/solver_save_prompt.h"

#include "app/reactive/ref.h"

namespace kestrova::app {

SolverSavePromptState SolverSavePromptNotifier::build(reactive::Ref& ref) {
  // Keeps the flags from being reset when nothing watches the provider.
  ref.keepAlive();
  return {};
}

SolverSavePromptState SolverSavePromptNotifier::markFirstAnswerPromptShown() {
  SolverSavePromptState next = state();
  next.firstAnswerPromptShown = true;
  setState(next);
  return next;
}

SolverSavePromptState SolverSavePromptNotifier::markLeavePromptShown() {
  SolverSavePromptState next = state();
  next.leavePromptShown = true;
  setState(next);
  return next;
}

const reactive::NotifierProvider<SolverSavePromptNotifier> solverSavePromptProvider("solverSavePromptProvider");

}  // namespace kestrova::app
