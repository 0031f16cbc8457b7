/*
 * Checks the JSON form of a constraint result in both directions: the exact text written, a full
 * round trip, the defaults for missing values, and the two kinds of refusal. A bad type gives
 * ArgumentError with a fixed message, while a wrong kind of value in another field gives
 * TypeError.
 */
#include "engine/solver/solver_constraint_result.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

TEST(SolverConstraintResultTest, WritesItsKeysInOrderWithTheReasonOnlyWhenPresent) {
  SolverConstraintResult result{.constraintId = "floor",
                                .type = SolverConstraintType::minSuccessRate,
                                .satisfied = false,
                                .observed = 0.85,
                                .threshold = 0.9,
                                .reason = "Success rate 85.0% is below 90.0%"};
  // The dumped text is compared, which pins the key order and the number format as well as the
  // values.
  EXPECT_EQ(result.toJson().dump(),
            R"({"constraintId":"floor","type":"minSuccessRate","satisfied":false,"observed":0.85,"threshold":0.9,)"
            R"("reason":"Success rate 85.0% is below 90.0%"})");
  // Clearing the reason must remove the key entirely, not leave a null behind.
  result.reason.reset();
  EXPECT_EQ(result.toJson().dump(),
            R"({"constraintId":"floor","type":"minSuccessRate","satisfied":false,"observed":0.85,"threshold":0.9})");
}

TEST(SolverConstraintResultTest, ReadsBackWhatItWrites) {
  // Every field differs from its default, so a key lost in writing or reading cannot go unnoticed.
  const SolverConstraintResult result{.constraintId = "never",
                                      .type = SolverConstraintType::projectionNeverDepletes,
                                      .satisfied = true,
                                      .observed = 1,
                                      .threshold = 1,
                                      .reason = "kept money"};
  EXPECT_EQ(SolverConstraintResult::fromJson(result.toJson()), result);
}

TEST(SolverConstraintResultTest, MissingValuesTakeTheirDefaultsAndIntegersReadAsReals) {
  // The type is given because it has no default, and "observed" is written as an integer to show
  // that it reads as 3.0.
  const auto result = SolverConstraintResult::fromJson(Json{{"type", "minSuccessRate"}, {"observed", 3}});
  EXPECT_EQ(result, (SolverConstraintResult{.constraintId = "",
                                            .type = SolverConstraintType::minSuccessRate,
                                            .satisfied = false,
                                            .observed = 3.0,
                                            .threshold = 0,
                                            .reason = std::nullopt}));
}

TEST(SolverConstraintResultTest, ReadsEachTypeNameAndTheShortNameOfNeverDepletes) {
  // minTerminalNetWorth is still readable although no constraint reports it, and "neverDepletes"
  // maps to the same kind as the full name.
  const std::pair<const char*, SolverConstraintType> cases[] = {
      {"minSuccessRate", SolverConstraintType::minSuccessRate},
      {"minTerminalNetWorth", SolverConstraintType::minTerminalNetWorth},
      {"projectionNeverDepletes", SolverConstraintType::projectionNeverDepletes},
      {"neverDepletes", SolverConstraintType::projectionNeverDepletes},
  };
  for (const auto& [name, type] : cases) {
    // The name is streamed so that a failure tells which row of the loop it came from.
    EXPECT_EQ(SolverConstraintResult::fromJson(Json{{"type", name}}).type, type) << name;
  }
}

TEST(SolverConstraintResultTest, RefusesAMissingOrUnknownType) {
  // The first three rows are absent, null or not text, and all count as a missing type. The last
  // two are text that names no kind; "MinSuccessRate" shows that case matters.
  const std::pair<Json, const char*> cases[] = {
      {Json::object(), "solver.constraints[].type is required"},
      {Json{{"type", nullptr}}, "solver.constraints[].type is required"},
      {Json{{"type", 2}}, "solver.constraints[].type is required"},
      {Json{{"type", "MinSuccessRate"}}, "Unknown solver constraint type: MinSuccessRate"},
      {Json{{"type", "maxDrawdown"}}, "Unknown solver constraint type: maxDrawdown"},
  };
  for (const auto& [document, message] : cases) {
    // The call is wrapped in a lambda because the matcher has to invoke it itself to catch the
    // exception. It checks the exception type and the whole message together.
    EXPECT_THAT([&] { SolverConstraintResult::fromJson(document); }, ThrowsMessage<ArgumentError>(StrEq(message)))
        << document.dump();
  }
}

TEST(SolverConstraintResultTest, RefusesAValueOfTheWrongKind) {
  // Each row has a valid type, so the only thing left to refuse is the second field.
  const Json cases[] = {
      {{"type", "minSuccessRate"}, {"constraintId", 5}}, {{"type", "minSuccessRate"}, {"satisfied", "yes"}},
      {{"type", "minSuccessRate"}, {"observed", "0.9"}}, {{"type", "minSuccessRate"}, {"threshold", true}},
      {{"type", "minSuccessRate"}, {"reason", 7}},
  };
  for (const auto& document : cases) {
    // Nothing is converted: 5 does not become text, "0.9" is not parsed, and true does not count
    // as 1.
    EXPECT_THROW(SolverConstraintResult::fromJson(document), TypeError) << document.dump();
  }
}

}  // namespace
}  // namespace kestrova::engine
