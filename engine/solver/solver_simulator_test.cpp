/*
 * Checks how a JSON value becomes a simulator, on both outcomes. An accepted name must come back
 * as its enumerator, and a refused value must raise ArgumentError with the exact text. The field
 * name passed in is part of that text, so both tests share one constant for it.
 */
#include "engine/solver/solver_simulator.h"

#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr std::string_view field = "solverResult.resolvedSimulator";

TEST(ParseSolverSimulatorTest, ReadsEveryNameInfersIncluded) {
  const std::pair<const char*, SolverSimulator> cases[] = {
      {"infer", SolverSimulator::infer},
      {"deterministic", SolverSimulator::deterministic},
      {"randomAnnualRate", SolverSimulator::randomAnnualRate},
      {"historicalBlockBootstrap", SolverSimulator::historicalBlockBootstrap},
  };
  for (const auto& [name, simulator] : cases) EXPECT_EQ(parseSolverSimulator(Json(name), field), simulator) << name;
}

TEST(ParseSolverSimulatorTest, RefusesAValueThatIsNoTextOrNamesNoSimulator) {
  // The first three rows fail on their JSON kind, so the message quotes no value. The last two are
  // texts and are quoted back; "Deterministic" shows that matching is case-sensitive.
  const std::pair<Json, const char*> cases[] = {
      {Json(nullptr), "solverResult.resolvedSimulator must be a string"},
      {Json(1), "solverResult.resolvedSimulator must be a string"},
      {Json::object(), "solverResult.resolvedSimulator must be a string"},
      {Json("monteCarlo"), "Unknown solverResult.resolvedSimulator: monteCarlo"},
      {Json("Deterministic"), "Unknown solverResult.resolvedSimulator: Deterministic"},
  };
  for (const auto& [value, message] : cases) {
    EXPECT_THAT([&] { parseSolverSimulator(value, field); }, ThrowsMessage<ArgumentError>(StrEq(message)))
        << value.dump();
  }
}

}  // namespace
}  // namespace kestrova::engine
