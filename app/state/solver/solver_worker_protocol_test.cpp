/*
 * Checks the JSON forms exchanged with the solver worker, in both directions. The first test
 * writes each kind of message, parses the text and reads it back; the second feeds in incomplete
 * and foreign messages to separate those that take defaults, those that are ignored and the one
 * that throws.
 */
#include "app/state/solver/solver_worker_protocol.h"

#include <gtest/gtest.h>

namespace kestrova::app {
namespace {

using engine::Json;

// Fills in a status and a warning besides the answer, so the round trip carries more than one
// number.
engine::SolverResult answerOf(double monthlySpending) {
  engine::SolverResult result;
  result.status = engine::SolverStatus::budgetExhausted;
  result.answer = monthlySpending;
  result.warnings = {"stopped early"};
  return result;
}

TEST(SolverWorkerProtocolTest, EveryMessageKeepsItsJsonFormAndReadsBackAsItself) {
  engine::SolverProgressEvent progress{.stage = engine::SolverStage::bisect,
                                       .evaluationIndex = 4,
                                       .candidate = 3200,
                                       .feasible = true,
                                       .bestFeasible = 3100,
                                       .remainingGridSteps = 2};
  progress.metrics.insertOrAssign("successRate", 0.92);
  struct Case {
    const char* name;
    SolverWorkerMessage message;
    std::string json;  // empty: checked by the round trip alone
  };
  const std::vector<Case> cases{
      {"control ready", SolverControlReadyMessage{7}, R"({"type":"solverControlReady","port":7})"},
      {"progress", progress,
       R"({"type":"solverProgress","stage":"bisect","evaluationIndex":4,"candidate":3200.0,"feasible":true,)"
       R"("metrics":{"successRate":0.92},"bestFeasible":3100.0,"remainingGridSteps":2,"provisional":false})"},
      {"error", SolverErrorMessage{"Plan has no cash account", "#0 solve"},
       R"({"type":"solverError","error":"Plan has no cash account","stackTrace":"#0 solve"})"},
      {"done", SolverDoneMessage{answerOf(2400)}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json written = toJson(c.message);
    if (!c.json.empty()) {
      // Compares the dumped text, so the order of the keys and the form of numbers, such as
      // 3200.0, are part of the expectation.
      EXPECT_EQ(written.dump(), c.json);
    }
    // Reads from parsed text rather than from the Json in memory, as a message that had been sent
    // as text would be.
    const std::optional<SolverWorkerMessage> read = decodeSolverWorkerMessage(Json::parse(written.dump()));
    ASSERT_TRUE(read.has_value());
    // The index shows that the same alternative came back; comparing the JSON again then covers
    // its contents without needing equality on the message types.
    EXPECT_EQ(read->index(), c.message.index());
    EXPECT_EQ(toJson(*read).dump(), written.dump());
  }
  // The done case above has no expected text, so its answer is also checked directly: a field lost
  // in both writing and reading would pass the round trip.
  EXPECT_EQ(
      std::get<SolverDoneMessage>(*decodeSolverWorkerMessage(toJson(SolverDoneMessage{answerOf(2400)}))).result.answer,
      2400);
  EXPECT_EQ(solverCancelMessage, "cancel");
  EXPECT_EQ(solverExitGrace, std::chrono::milliseconds(10));
}

TEST(SolverWorkerProtocolTest, MissingTextsTakeTheirDefaultsAndOtherMapsAreIgnored) {
  const auto bare = decodeSolverWorkerMessage(Json{{"type", "solverError"}});
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(std::get<SolverErrorMessage>(*bare).error, "Solver failed");
  EXPECT_EQ(std::get<SolverErrorMessage>(*bare).stackTrace, "");

  // In turn: a bare string, an unknown type, a progress event with an unknown stage, and a ready
  // message without its port.
  for (const Json& ignored : {Json("cancel"), Json{{"type", "started"}, {"totalRuns", 3}},
                              Json{{"type", "solverProgress"}, {"stage", "guess"}, {"candidate", 1.0}},
                              Json{{"type", "solverControlReady"}}}) {
    SCOPED_TRACE(ignored.dump());
    EXPECT_FALSE(decodeSolverWorkerMessage(ignored).has_value());
  }

  // Caught by hand because the message text is checked as well as the type; FAIL reports the case
  // where nothing is thrown.
  try {
    decodeSolverWorkerMessage(Json{{"type", "solverDone"}, {"result", 3}});
    FAIL() << "a result that is no object was read";
  } catch (const engine::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Expected an object, got 3");
  }
}

}  // namespace
}  // namespace kestrova::app
