/*
 * Supplies the solver questions with their card texts and icon names as one fixed list, built on
 * the first call and shared by later callers through a const reference.
 */
#include "ui/text/solver_question_options.h"

namespace kestrova::ui {

using app::SolverQuestion;

const std::vector<SolverQuestionOption>& solverQuestionOptions() {
  // A function-local static is initialised once, even when threads race to it, and lives until
  // exit, so the returned reference stays valid.
  static const std::vector<SolverQuestionOption> options = {
      {SolverQuestion::retirement, "Retirement date", "When can I retire?",
       "Find the earliest month that meets your conditions.", "eventAvailable"},
      {SolverQuestion::spending, "Spending", "How much can I spend?", "Find the largest sustainable monthly amount.",
       "paymentsNote"},
      {SolverQuestion::savings, "Savings rate", "What percentage of my income should I save?",
       "Find the smallest savings rate that meets your conditions.", "piggyBank"},
      {SolverQuestion::requiredReturn, "Stock return", "What stock return do I need?",
       "Find the lowest compound total stock return—including dividend yield—that makes the plan work.", "trendingUp"},
  };
  return options;
}

}  // namespace kestrova::ui
