/*
 * Pins the order of the solver questions and checks that no two share an icon.
 */
#include "ui/text/solver_question_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

using Q = app::SolverQuestion;

TEST(SolverQuestionOptionsTest, TheFourQuestionsComeInTheirFixedOrder) {
  std::vector<Q> questions;
  // The set drops repeats, so a size of 4 shows that no icon name occurs twice.
  std::set<std::string_view> icons;
  for (const auto& option : solverQuestionOptions()) {
    questions.push_back(option.question);
    icons.insert(option.iconName);
  }
  EXPECT_EQ(questions, (std::vector{Q::retirement, Q::spending, Q::savings, Q::requiredReturn}));
  EXPECT_EQ(icons.size(), 4u);
}

}  // namespace
}  // namespace kestrova::ui
