/*
 * Checks the JSON form of the two progress events in both directions. Written text is compared
 * exactly, and decoding runs over complete, partial and foreign messages, then over numbers of the
 * wrong kind, which must throw. A round trip ties the two directions together.
 */
#include "engine/simulation/simulation_progress.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(SimulationProgressTest, EventsWriteTheirMaps) {
  // Comparing text fixes the key order as well as the values.
  EXPECT_EQ(toJson(SimulationStartedEvent{4}).dump(), R"({"type":"started","totalRuns":4})");
  EXPECT_EQ(toJson(SimulationRunCompletedEvent{2, 4}).dump(), R"({"type":"runCompleted","completed":2,"totalRuns":4})");
}

TEST(SimulationProgressTest, DecodesTheTwoEventsAndNothingElse) {
  struct Case {
    const char* message;
    std::optional<SimulationProgressEvent> event;
  };
  // Fractions are cut, so 5.9 gives 5. A null number counts as absent, unlike the text and flag in
  // the next test, which throw.
  const Case cases[] = {
      {R"({"type": "started", "totalRuns": 5})", SimulationStartedEvent{5}},
      {R"({"type": "started", "totalRuns": 5.9})", SimulationStartedEvent{5}},
      {R"({"type": "runCompleted", "completed": 3, "totalRuns": 5})", SimulationRunCompletedEvent{3, 5}},
      {R"({"type": "runCompleted", "completed": 3.5, "totalRuns": 5.0})", SimulationRunCompletedEvent{3, 5}},
      {R"({"type": "runCompleted", "completed": 3})", std::nullopt},
      {R"({"type": "runCompleted", "totalRuns": 5})", std::nullopt},
      {R"({"type": "started", "totalRuns": null})", std::nullopt},
      {R"({"type": "started"})", std::nullopt},
      {R"({"type": "finished", "totalRuns": 5})", std::nullopt},
      {R"({"type": 1, "totalRuns": 5})", std::nullopt},
      {R"({"totalRuns": 5})", std::nullopt},
      {R"(["started", 5])", std::nullopt},
      {R"("started")", std::nullopt},
      {"1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeSimulationProgressEvent(Json::parse(c.message)), c.event) << c.message;
}

TEST(SimulationProgressTest, ANumberOfAnotherKindIsATypeError) {
  // The types are known ones on purpose: for an unknown type no number is read, and the result
  // would be none instead of an error.
  for (const char* message :
       {R"({"type": "started", "totalRuns": "5"})", R"({"type": "runCompleted", "completed": "3", "totalRuns": 5})",
        R"({"type": "runCompleted", "completed": 3, "totalRuns": true})"}) {
    EXPECT_THROW(decodeSimulationProgressEvent(Json::parse(message)), TypeError) << message;
  }
}

TEST(SimulationProgressTest, EventsReadBackAsThemselves) {
  // Wrapping each event in the variant gives the list a single element type.
  for (const SimulationProgressEvent& event : {SimulationProgressEvent{SimulationStartedEvent{100'000}},
                                               SimulationProgressEvent{SimulationRunCompletedEvent{1, 7}}}) {
    EXPECT_EQ(decodeSimulationProgressEvent(toJson(event)), event);
  }
}

TEST(SimulationProgressTest, ProgressIsEqualOnlyWithBothCountsEqual) {
  // Each unequal pair differs in one count, so leaving either count out of the comparison would
  // fail.
  EXPECT_EQ((SimulationProgress{3, 10}), (SimulationProgress{3, 10}));
  EXPECT_NE((SimulationProgress{3, 10}), (SimulationProgress{4, 10}));
  EXPECT_NE((SimulationProgress{3, 10}), (SimulationProgress{3, 11}));
}

}  // namespace
}  // namespace kestrova::engine
