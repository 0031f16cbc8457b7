/*
 * Checks how run parameters are read from a JSON document: which key each accessor reads, what
 * counts as a number, and when an unreadable number fails. The cases also read through copies and
 * compare the kept document with the one given.
 */
#include "engine/simulation/simulation_run_params.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using Read = std::function<std::optional<int64_t>(const SimulationRunParams&)>;

// Each row pairs a document with the accessor to call on it, held as a std::function made from a
// member pointer, so one loop covers every accessor.
TEST(SimulationRunParamsTest, ReadsEachWholeNumberAsARunReadsItsKey) {
  struct Case {
    const char* name;
    Json document;
    Read read;
    std::optional<int64_t> expected;
  };
  const Case cases[] = {
      {"first month", {{"datasetMinMonthIndex", 24012}}, &SimulationRunParams::datasetMinMonthIndex, 24012},
      {"months", {{"datasetMonths", 12}}, &SimulationRunParams::datasetMonths, 12},
      {"version", {{"bootstrapVersion", 2}}, &SimulationRunParams::bootstrapVersion, 2},
      {"block", {{"meanBlockMonths", 6}}, &SimulationRunParams::meanBlockMonths, 6},
      {"prehistory", {{"prehistoryMonths", 0}}, &SimulationRunParams::prehistoryMonths, 0},
      {"a fraction is cut to its whole part", {{"datasetMonths", 12.9}}, &SimulationRunParams::datasetMonths, 12},
      {"another key's number is not read",
       {{"datasetMonths", 12}},
       &SimulationRunParams::meanBlockMonths,
       std::nullopt},
      {"text is no number", {{"bootstrapVersion", "2"}}, &SimulationRunParams::bootstrapVersion, std::nullopt},
      {"null is no number", {{"datasetMonths", nullptr}}, &SimulationRunParams::datasetMonths, std::nullopt},
      {"a document that is no object", Json::array({1, 2}), &SimulationRunParams::datasetMonths, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parentheses choose the constructor that takes a document; braces would prefer the one that
    // takes an initializer list.
    const SimulationRunParams params(c.document);
    EXPECT_EQ(c.read(params), c.expected);
    // A copy must give the same answer as the params it was made from.
    EXPECT_EQ(c.read(SimulationRunParams(params)), c.expected);
    // The document stays as it came even where the number read differs: 12.9 is read as 12 but
    // still echoed as 12.9.
    EXPECT_EQ(params.toJson(), c.document);
  }
}

// A number out of range fails only where its key is read, every time it is read.
TEST(SimulationRunParamsTest, ANumberOutOfRangeFailsWhereItIsRead) {
  // 1e30 is far above the largest int64_t, about 9.2e18. Construction must still succeed, and
  // datasetMonths beside it must stay readable.
  const SimulationRunParams params(Json{{"datasetMonths", 12}, {"prehistoryMonths", 1e30}});
  EXPECT_EQ(params.datasetMonths(), 12);
  EXPECT_THROW(params.prehistoryMonths(), FormatError);
  // The kept error travels with a copy and is thrown there too.
  EXPECT_THROW(SimulationRunParams(params).prehistoryMonths(), FormatError);
}

TEST(SimulationRunParamsTest, BracesReadAsTheObjectTheyWrite) {
  const SimulationRunParams params = {{"datasetMonths", 12}, {"bootstrapVersion", 1}};
  // The expected text holds the keys in the order written, not sorted: "datasetMonths" stands
  // before "bootstrapVersion".
  EXPECT_EQ(params.toJson().dump(), R"({"datasetMonths":12,"bootstrapVersion":1})");
  EXPECT_EQ(params.bootstrapVersion(), 1);
  EXPECT_TRUE(SimulationRunParams().empty());
  EXPECT_EQ(SimulationRunParams().toJson(), Json::object());
}

}  // namespace
}  // namespace kestrova::engine
