/*
 * Checks the JSON form of progress events and the three outcomes of decoding: an event, none for a
 * message of another shape, and an exception for a bad value inside an event. The failure tests
 * start from a small valid message and spoil it in one place, so a failure points at one rule.
 */
#include "engine/solver/solver_progress_event.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/json_document_test_support.h"

namespace kestrova::engine {
namespace {

// Every field differs from its default, so one that is lost in writing or reading cannot go
// unnoticed in the tests that use this event.
const SolverProgressEvent everyField{.stage = SolverStage::expand,
                                     .evaluationIndex = 4,
                                     .candidate = 5250.5,
                                     .feasible = true,
                                     .metrics = {{"successRate", 0.92}, {"medianFinalNetWorth", 310000}},
                                     .bestFeasible = 5000,
                                     .firstInfeasible = 6000,
                                     .remainingGridSteps = 7,
                                     .provisional = true};

TEST(SolverProgressEventTest, WritesEveryKeyInOrder) {
  // Metrics and bracket ends given as whole numbers are stored as doubles and come out with a
  // decimal part, while the two counts stay integers.
  EXPECT_EQ(everyField.toJson().dump(),
            R"({"type":"solverProgress","stage":"expand","evaluationIndex":4,"candidate":5250.5,"feasible":true,)"
            R"("metrics":{"successRate":0.92,"medianFinalNetWorth":310000.0},"bestFeasible":5000.0,)"
            R"("firstInfeasible":6000.0,"remainingGridSteps":7,"provisional":true})");
}

TEST(SolverProgressEventTest, LeavesOutEmptyMetricsAndUnknownBracketEnds) {
  // With both bracket ends unset, their keys must be missing, not null.
  const SolverProgressEvent event{.stage = SolverStage::preSolve, .candidate = 1000};
  EXPECT_EQ(event.toJson().dump(),
            R"({"type":"solverProgress","stage":"preSolve","evaluationIndex":0,"candidate":1000.0,"feasible":false,)"
            R"("remainingGridSteps":0,"provisional":false})");
}

TEST(SolverProgressEventTest, DecodesWhatItWrites) {
  // The comparison covers all fields, and an empty result would be unequal to the event.
  EXPECT_EQ(decodeSolverProgressEvent(everyField.toJson()), everyField);
}

TEST(SolverProgressEventTest, DecodesAMinimalEventWithDefaults) {
  // Only the three deciding keys are present. The candidate is an integer in the JSON, which
  // counts as a number and is read as 3.0.
  const auto event = decodeSolverProgressEvent(Json{{"type", "solverProgress"}, {"stage", "verify"}, {"candidate", 3}});
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(*event, (SolverProgressEvent{.stage = SolverStage::verify, .candidate = 3.0}));
  EXPECT_TRUE(event->metrics.empty());
  EXPECT_FALSE(event->bestFeasible.has_value());
  EXPECT_FALSE(event->firstInfeasible.has_value());
  EXPECT_EQ(event->remainingGridSteps, 0);
  EXPECT_FALSE(event->provisional);
}

TEST(SolverProgressEventTest, GivesNothingForAMessageOfAnotherShape) {
  // This message would decode as it stands, so each changed case below fails for its one change.
  const Json event = {{"type", "solverProgress"}, {"stage", "bisect"}, {"candidate", 1500}};
  // Works on a copy, which keeps the cases independent of each other.
  const auto changed = [&event](const char* key, const Json& value) {
    Json message = event;
    message[key] = value;
    return message;
  };
  const auto without = [&event](const char* key) {
    Json message = event;
    message.erase(key);
    return message;
  };
  // The first three are not objects, among them an array holding a valid event. The others break
  // type, stage or candidate, each by a wrong value, a wrong kind or its absence; none of them may
  // throw.
  const Json cases[] = {
      Json("solverProgress"),
      Json::array({event}),
      Json(nullptr),
      changed("type", "solverDone"),
      changed("type", Json::array({"solverProgress"})),
      without("type"),
      changed("stage", "search"),
      changed("stage", 3),
      without("stage"),
      changed("candidate", "1500"),
      changed("candidate", nullptr),
      without("candidate"),
  };
  for (const auto& message : cases) EXPECT_FALSE(decodeSolverProgressEvent(message).has_value()) << message.dump();
}

TEST(SolverProgressEventTest, CutsWholeNumbersAndIgnoresMetricsThatAreNoObject) {
  // Unlike the deciding keys, these fields are read leniently: 6.7 becomes 6, 2.2 becomes 2, and
  // an array of numbers in place of metrics gives an empty map, not an exception.
  const auto event = decodeSolverProgressEvent(Json{{"type", "solverProgress"},
                                                    {"stage", "bisect"},
                                                    {"candidate", 1500},
                                                    {"evaluationIndex", 6.7},
                                                    {"metrics", Json::array({0.9})},
                                                    {"remainingGridSteps", 2.2}});
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->evaluationIndex, 6);
  EXPECT_EQ(event->remainingGridSteps, 2);
  EXPECT_TRUE(event->metrics.empty());
}

TEST(SolverProgressEventTest, RefusesAValueOfTheWrongKindInsideAnEvent) {
  const Json event = {{"type", "solverProgress"}, {"stage", "bisect"}, {"candidate", 1500}};
  // Kinds are not converted into each other: 1 is no bool, true is no number and "5000" is no
  // real. The metrics case has a proper object whose entry is null, which is refused although a
  // null metrics would count as absent.
  const std::pair<const char*, Json> cases[] = {
      {"evaluationIndex", "1"}, {"feasible", 1},           {"metrics", {{"successRate", nullptr}}},
      {"bestFeasible", "5000"}, {"firstInfeasible", true}, {"remainingGridSteps", Json::array()},
      {"provisional", "no"},
  };
  // The deciding keys stay valid, so the decoder gets past the point where it would return none.
  for (const auto& [key, value] : cases) {
    Json message = event;
    message[key] = value;
    EXPECT_THROW(decodeSolverProgressEvent(message), TypeError) << key;
  }
}

TEST(SolverProgressEventTest, RefusesAnEventNestedTooDeeplyWithoutExhaustingAWorkersStack) {
  // Valid in its three deciding keys, so that decoding reaches the nesting check.
  Json message = {{"type", "solverProgress"}, {"stage", "bisect"}, {"candidate", 1500}};
  // Moved in: copying a value this deep would itself recurse through every level.
  message["metrics"]["successRate"] = testing::nestedArrays(100'000);
  // FormatError shows that the nesting check refused the message. Without that check,
  // readDoubleMap would find an array where a number belongs and throw a TypeError whose text
  // shows the whole nested value.
  EXPECT_THROW(testing::runOnWorkerStack([&] { decodeSolverProgressEvent(message); }), FormatError);
}

}  // namespace
}  // namespace kestrova::engine
