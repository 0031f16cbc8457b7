#pragma once

#include <string>

#include "app/state/solver/solver_answer_household.h"
#include "app/state/solver/solver_current_financials_reconciliation.h"
#include "ui/theme/icons.h"

// What the dialog that saves an answer as a plan says about the accounts and the profile.
namespace kestrova::ui {

// The heading over the choice between the recorded balances and the answer's.
std::string reconciliationHeading(const app::SolverCurrentFinancialsReconciliation& reconciliation);
// What stays of the recorded property and debts when the answer's balances replace the rest.
std::string propertyNote(const app::SolverBalanceComposition& existing);
// How the answer's savings were split by tax treatment.
std::string splitExplanation(const app::SolverBalanceComposition& answer);
// What becomes of the user profile; none without a member behind the answer.
std::optional<std::string> profileNote(const app::SolverUserProfileNote& note);
// The icon beside that note: a person where the profile is made or kept as entered, information
// where the answer modelled someone born otherwise.
IconName profileNoteIcon(const app::SolverUserProfileNote& note);

}  // namespace kestrova::ui
