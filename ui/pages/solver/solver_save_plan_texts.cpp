/*
 * Words the notes about what saving a solver answer as a plan does to balances, property and the
 * user profile. The functions keep no state and build their text from the structs passed in.
 * profileNote() and profileNoteIcon() take the same note and must judge a differing birth date
 * alike, or text and icon would disagree.
 */
#include "ui/pages/solver/solver_save_plan_texts.h"

#include "app/shaping/formatting.h"

namespace kestrova::ui {
namespace {

// Only exactly 1 takes the singular, so 0 would read "0 debts".
std::string counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string reconciliationHeading(const app::SolverCurrentFinancialsReconciliation& reconciliation) {
  return reconciliation.differs()
             ? "This answer was measured on balances your Current Financials does not have."
             : "This answer was measured on its own synthesized accounts rather than on your Current Financials.";
}

// Two properties and one debt give "Your 2 properties and 1 debt stay as they are". The early
// return for zero counts keeps the later sentence from having nothing between "Your" and "stay".
std::string propertyNote(const app::SolverBalanceComposition& existing) {
  if (existing.assetCount == 0 && existing.debtCount == 0) return "Property and debts are kept.";
  std::string counts;
  if (existing.assetCount > 0) counts = counted(existing.assetCount, "property", "properties");
  if (existing.debtCount > 0) {
    // The joining "and" appears only if properties were written first; with two debts alone the
    // text is just "2 debts".
    counts += (counts.empty() ? "" : " and ") + counted(existing.debtCount, "debt", "debts");
  }
  return "Your " + counts +
         " stay as they are — the solve ran without them, so the projection can still differ from this answer.";
}

std::string splitExplanation(const app::SolverBalanceComposition& answer) {
  return "Your total savings of " + app::formatCurrencyWhole(answer.total) +
         " was split by tax treatment — the pre-tax share into a Traditional 401(k), the Roth share into a Roth IRA, "
         "the rest into a taxable account and cash. The plan withdraws, converts and takes RMDs from those accounts, "
         "so the split is part of the answer, not presentation.";
}

// Returns null when the answer has no primary user. Otherwise the case order matters: the existing
// profile may be dereferenced only after the branch for a missing one has returned.
std::optional<std::string> profileNote(const app::SolverUserProfileNote& note) {
  if (!note.answerPrimaryUser) return std::nullopt;
  const engine::UserProfile& answer = *note.answerPrimaryUser;
  if (!note.existingPrimaryUser) {
    return "You have no user profile yet, so this answer's will be saved as one: born " +
           app::formatBirthMonthYear(answer) + ", from the age you entered. Every plan shares it.";
  }
  const engine::UserProfile& existing = *note.existingPrimaryUser;
  // Only year and month are compared, the same parts profileNoteIcon() checks.
  if (existing.birthYear == answer.birthYear && existing.birthMonth == answer.birthMonth) {
    return "Your user profile stays as it is — the age you entered here is not saved to it.";
  }
  return "Your user profile stays as it is (born " + app::formatBirthMonthYear(existing) +
         ") — the age you entered here is not saved to it. This answer modelled you as born " +
         app::formatBirthMonthYear(answer) +
         ", and the plan keeps the retirement and Social Security dates that came from it, so its projection can "
         "differ from this answer.";
}

// The info icon marks the one case where both profiles exist and differ in birth year or month. A
// missing profile on either side gives the account icon.
IconName profileNoteIcon(const app::SolverUserProfileNote& note) {
  const bool bornOtherwise = note.existingPrimaryUser && note.answerPrimaryUser &&
                             (note.existingPrimaryUser->birthYear != note.answerPrimaryUser->birthYear ||
                              note.existingPrimaryUser->birthMonth != note.answerPrimaryUser->birthMonth);
  return bornOtherwise ? IconName::info : IconName::account;
}

}  // namespace kestrova::ui
