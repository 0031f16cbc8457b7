#pragma once

#include <optional>
#include <string>

#include "engine/state/user_account_context.h"

namespace kestrova::app {

// The household's primary members before and after saving an answer's plan.
struct SolverUserProfileNote {
  std::optional<engine::UserProfile> existingPrimaryUser;
  std::optional<engine::UserProfile> answerPrimaryUser;
};

SolverUserProfileNote buildSolverUserProfileNote(const std::optional<engine::UserAccountContext>& answerHousehold,
                                                 const engine::UserAccountContext* recordedHousehold);

// "March 1970"; the year alone for a month outside 1 to 12.
std::string formatBirthMonthYear(const engine::UserProfile& user);

// Members without a name become "You" (the primary member) and "Partner".
engine::UserAccountContext namedQuickPlanHousehold(const engine::UserAccountContext& household);

// The household to save with a plan made from a quick-inputs answer: none when the answer has no
// members or the recorded household has some; the named answer household when none is recorded;
// else its members in the recorded household's country and currency, keeping the recorded
// jurisdiction where there is one.
std::optional<engine::UserAccountContext> quickPlanHouseholdToSave(
    const std::optional<engine::UserAccountContext>& answerHousehold,
    const engine::UserAccountContext* recordedHousehold);

}  // namespace kestrova::app
