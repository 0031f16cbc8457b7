#include "app/state/solver/solver_answer_household.h"

#include <array>

namespace kestrova::app {

SolverUserProfileNote buildSolverUserProfileNote(const std::optional<engine::UserAccountContext>& answerHousehold,
                                                 const engine::UserAccountContext* recordedHousehold) {
  return {recordedHousehold ? recordedHousehold->primaryUser() : std::nullopt,
          answerHousehold ? answerHousehold->primaryUser() : std::nullopt};
}

std::string formatBirthMonthYear(const engine::UserProfile& user) {
  static constexpr std::array<const char*, 12> monthNames{"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
  const std::string year = std::to_string(user.birthYear);
  if (user.birthMonth < 1 || user.birthMonth > 12) return year;
  return std::string(monthNames[static_cast<size_t>(user.birthMonth - 1)]) + " " + year;
}

engine::UserAccountContext namedQuickPlanHousehold(const engine::UserAccountContext& household) {
  const std::optional<engine::UserProfile> primary = household.primaryUser();
  engine::UserAccountContext named = household;
  for (auto& user : named.users) {
    if (!user.name) user.name = primary && user.id == primary->id ? "You" : "Partner";
  }
  return named;
}

std::optional<engine::UserAccountContext> quickPlanHouseholdToSave(
    const std::optional<engine::UserAccountContext>& answerHousehold,
    const engine::UserAccountContext* recordedHousehold) {
  if (!answerHousehold || answerHousehold->users.empty()) return std::nullopt;
  if (recordedHousehold && !recordedHousehold->users.empty()) return std::nullopt;
  engine::UserAccountContext named = namedQuickPlanHousehold(*answerHousehold);
  if (!recordedHousehold) return named;
  named.countryCode = recordedHousehold->countryCode;
  named.currencyCode = recordedHousehold->currencyCode;
  if (recordedHousehold->stateCode) {
    named.stateCode = recordedHousehold->stateCode;
    named.localityCode = recordedHousehold->localityCode;
  }
  return named;
}

}  // namespace kestrova::app
