#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/shaping/solver_question.h"

// The four questions of Find Answers as the question cards and chips present them.
namespace kestrova::ui {

struct SolverQuestionOption {
  app::SolverQuestion question;
  std::string title;
  std::string questionText;
  std::string description;
  // The outlined icon the card draws, by name: "eventAvailable" (a calendar with a tick),
  // "paymentsNote" (a bank note), "piggyBank", "trendingUp" (a rising trend line).
  std::string_view iconName;
};

// Always in this order: retirement, spending, savings, required return.
const std::vector<SolverQuestionOption>& solverQuestionOptions();

}  // namespace kestrova::ui
