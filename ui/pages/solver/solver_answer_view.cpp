/*
 * Reduces a solver session to the strings and flags of the answer card, without touching a widget.
 * The person from solverAnswerPerson is meant for solverAnswerView, which passes it to
 * ageAtCalendarMonth when the value is a retirement month. Throughout, a finished result outranks
 * the latest progress event, and that outranks having neither.
 */
#include "ui/pages/solver/solver_answer_view.h"

#include <cmath>

#include "engine/base/numbers.h"
#include "ui/text/solver_answer_texts.h"

namespace kestrova::ui {

std::optional<engine::UserProfile> solverAnswerPerson(const app::SolverSessionState& session,
                                                      const engine::UserAccountContext* household,
                                                      const std::optional<engine::DateTime>& financialStateDate) {
  if (session.draft.sourcePlanId) return household ? household->primaryUser() : std::nullopt;
  if (!financialStateDate) return std::nullopt;
  // The birth month is the state's own month, so the age comes out in whole years: a state in
  // March 2025 and age 40 give March 1985.
  const std::optional<engine::UserProfile> primary = household ? household->primaryUser() : std::nullopt;
  return engine::UserProfile{.id = primary ? primary->id : "quick-primary",
                             .birthYear = financialStateDate->year() - session.draft.quickInputs.currentAge,
                             .birthMonth = financialStateDate->month()};
}

// Month index 24305 is 2025 × 12 + 5, so June 2025; for a birth in June 1965 that is 720 months,
// "60y 0m".
std::optional<std::string> ageAtCalendarMonth(double monthIndex, const engine::UserProfile& person) {
  const int64_t index = engine::roundToInt64(monthIndex);
  const int64_t year = index / 12;
  const int64_t month = index % 12 + 1;
  const int64_t months = (year - person.birthYear) * 12 + month - person.birthMonth;
  // Must come before the division, which truncates toward zero and would print a negative month
  // count.
  if (months < 0) return std::nullopt;
  return std::to_string(months / 12) + "y " + std::to_string(months % 12) + "m";
}

SolverAnswerView solverAnswerView(const app::SolverSessionState& session,
                                  const std::optional<engine::UserProfile>& person) {
  const app::SolverQuestion question = session.draft.question.value_or(app::SolverQuestion::spending);
  const std::optional<engine::SolverResult>& result = session.result;
  const std::optional<engine::SolverProgressEvent>& event = session.progress;
  SolverAnswerView view;
  view.title = result ? "Answer" : "Answer in progress";
  view.busy = !result && !session.error;
  view.failed = session.error.has_value() || (result && !result->answer);
  view.provisional = !result && (!event || event->provisional);
  if (result) {
    // A result without an answer leaves this empty, even if progress had found a feasible value.
    view.displayedValue = result->answer;
  } else if (event) {
    view.displayedValue = event->bestFeasible ? *event->bestFeasible : event->candidate;
  }
  view.valueText =
      view.displayedValue ? formatProminentAnswer(*view.displayedValue, question) : (view.busy ? "…" : "—");
  view.valueLabel = prominentAnswerLabel(event, question, result, session.error.has_value());
  // Only the retirement question's value is a month index that can be turned into an age.
  if (question == app::SolverQuestion::retirement && !session.error && view.displayedValue && person) {
    if (const auto age = ageAtCalendarMonth(*view.displayedValue, *person)) view.ageReference = "age " + *age;
  }
  if (result) {
    view.headline = resultHeadline(*result, question);
  } else if (event) {
    view.headline = progressHeadline(*event, question);
  } else {
    view.headline = "Preparing an initial estimate…";
  }
  return view;
}

}  // namespace kestrova::ui
