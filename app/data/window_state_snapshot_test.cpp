/*
 * Runs a table of stored values through fromJson and hasValidBounds, then checks that a snapshot
 * survives being written and read back. The table keeps two outcomes apart: values that give no
 * snapshot at all, and values that are read correctly but describe a window below the minimum
 * size.
 */
#include "app/data/window_state_snapshot.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrova::app {
namespace {

using engine::Json;

TEST(WindowStateSnapshotTest, ReadsOnlyFiniteBoundsAndAValidSize) {
  struct Case {
    const char* name;
    Json stored;
    std::optional<WindowStateSnapshot> snapshot;
    bool valid;
  };
  // Needed for the "infinite" case, which is built in memory because JSON text has no way to write
  // this value.
  const double inf = std::numeric_limits<double>::infinity();
  // The sizes sit on the limits: 800 by 600 is valid, while 799 wide or 599 high is read but not
  // valid. The two small cases also leave out "isMaximized", which then reads as false.
  const Case cases[] = {
      {"exact", Json::parse(R"({"x":10,"y":20,"width":1200,"height":900,"isMaximized":false})"),
       WindowStateSnapshot{10, 20, 1200, 900, false}, true},
      {"maximised", Json::parse(R"({"x":-5.5,"y":0,"width":800,"height":600,"isMaximized":true})"),
       WindowStateSnapshot{-5.5, 0, 800, 600, true}, true},
      {"maximised only as true", Json::parse(R"({"x":0,"y":0,"width":900,"height":700,"isMaximized":"true"})"),
       WindowStateSnapshot{0, 0, 900, 700, false}, true},
      {"narrow", Json::parse(R"({"x":0,"y":0,"width":799,"height":700})"), WindowStateSnapshot{0, 0, 799, 700, false},
       false},
      {"short", Json::parse(R"({"x":0,"y":0,"width":900,"height":599})"), WindowStateSnapshot{0, 0, 900, 599, false},
       false},
      {"missing key", Json::parse(R"({"x":0,"width":900,"height":700})"), std::nullopt, false},
      {"text", Json::parse(R"({"x":"0","y":0,"width":900,"height":700})"), std::nullopt, false},
      {"infinite", Json{{"x", 0}, {"y", 0}, {"width", inf}, {"height", 700}}, std::nullopt, false},
      {"not an object", Json::array({0, 0, 900, 700}), std::nullopt, false},
  };
  for (const Case& c : cases) {
    const auto snapshot = WindowStateSnapshot::fromJson(c.stored);
    EXPECT_EQ(snapshot, c.snapshot) << c.name;
    // No snapshot counts as not valid; the left side of the test also keeps an empty optional from
    // being read.
    EXPECT_EQ(snapshot && snapshot->hasValidBounds(), c.valid) << c.name;
  }
}

TEST(WindowStateSnapshotTest, WritesItsKeysInOrderAndReadsThemBack) {
  const WindowStateSnapshot snapshot{12.5, -40, 1024, 768, true};
  // Comparing the text pins the order of the keys as well as the values. The bounds are doubles,
  // so -40 is written as -40.0.
  EXPECT_EQ(snapshot.toJson().dump(), R"({"x":12.5,"y":-40.0,"width":1024.0,"height":768.0,"isMaximized":true})");
  EXPECT_EQ(WindowStateSnapshot::fromJson(snapshot.toJson()), snapshot);
}

}  // namespace
}  // namespace kestrova::app
