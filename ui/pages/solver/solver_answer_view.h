#pragma once

#include <optional>
#include <string>

#include "app/state/solver/solver_session_state.h"
#include "engine/base/date_time.h"
#include "engine/state/user_account_context.h"

// What the answer card shows above its result sections, worked out from the session alone.
namespace kestrova::ui {

struct SolverAnswerView {
  // "Answer" with a result, else "Answer in progress".
  std::string title;
  // Neither a result nor an error yet: the ring spins.
  bool busy = false;
  // An error, or a result without an answer: the ring and value take the error colour.
  bool failed = false;
  // No result, and no progress yet or only a provisional one: the headline is muted and the
  // early-estimate line shows.
  bool provisional = false;
  std::optional<double> displayedValue;
  // The value in the circle: "…" while busy without a value, "—" otherwise.
  std::string valueText;
  std::string valueLabel;
  std::optional<std::string> ageReference;
  std::string headline;
};

// The person whose age shows under a retirement date: the household's primary member for a
// plan source; for the quick numbers one born `currentAge` years before today's financial
// state's date, in its month. None while what it needs is missing.
std::optional<engine::UserProfile> solverAnswerPerson(const app::SolverSessionState& session,
                                                      const engine::UserAccountContext* household,
                                                      const std::optional<engine::DateTime>& financialStateDate);

// "60y 0m" at a retirement month index (year × 12 + month − 1); none before the birth month.
std::optional<std::string> ageAtCalendarMonth(double monthIndex, const engine::UserProfile& person);

SolverAnswerView solverAnswerView(const app::SolverSessionState& session,
                                  const std::optional<engine::UserProfile>& person);

}  // namespace kestrova::ui
