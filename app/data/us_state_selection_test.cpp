/*
 * Checks the order and size of the state table, then runs the state and locality normalisers over
 * lists of inputs with their expected results. Each expected result is either the exact normal
 * form or no value, so a case fails both when bad input is let through and when good input comes
 * back in another form.
 */
#include "app/data/us_state_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::app {
namespace {

using Code = std::optional<std::string>;

TEST(UsStateSelectionTest, TheFiftyStatesAndDcAreOrderedByName) {
  const auto states = usStates();
  // Stops the test on a wrong size, since front and back below need a table that is not empty.
  ASSERT_EQ(states.size(), 51u);
  EXPECT_EQ(states.front().code, "AL");
  EXPECT_EQ(states.back().code, "WY");
  const auto delaware = std::find_if(states.begin(), states.end(), [](const UsState& s) { return s.code == "DE"; });
  // Has to stop the test when DE is not found, because the next checks read the entry after it.
  ASSERT_NE(delaware, states.end());
  // By code DC would come before DE; by name District of Columbia follows Delaware.
  EXPECT_EQ((delaware + 1)->code, "DC");
  EXPECT_EQ((delaware + 1)->name, "District of Columbia");
  EXPECT_TRUE(
      std::is_sorted(states.begin(), states.end(), [](const UsState& a, const UsState& b) { return a.name < b.name; }));
  // A set drops repeats, so 51 entries also show that no code appears twice in the table.
  EXPECT_EQ(usStateCodeSet().size(), 51u);
}

TEST(UsStateSelectionTest, StateCodesAreTrimmedAndUpperCasedOrDropped) {
  struct Case {
    Code stored;
    Code normalized;
  };
  // "PR" is a real postal code but not in the table, so it is dropped just like the made-up "XX".
  for (const Case& c : std::vector<Case>{{" ca ", "CA"},
                                         {"dc", "DC"},
                                         {"WY", "WY"},
                                         {"PR", std::nullopt},
                                         {"XX", std::nullopt},
                                         {"", std::nullopt},
                                         {"C A", std::nullopt},
                                         {std::nullopt, std::nullopt}}) {
    // The input goes into the failure message because all cases share this one check.
    EXPECT_EQ(normalizeUsStateSelection(c.stored), c.normalized) << c.stored.value_or("(none)");
  }
}

TEST(UsStateSelectionTest, LocalitiesMustBeWellFormedCodesOfTheSameState) {
  struct Case {
    Code state;
    Code locality;
    Code normalized;
  };
  // The rejected rows fail at different steps: NJ with "ny-nyc" has two valid halves that do not
  // match, "NY-" has nothing after the dash, and "PR-SJ" already fails on its state.
  for (const Case& c : std::vector<Case>{{"ny", "ny-nyc", "NY-NYC"},
                                         {" NY ", " ny-yonkers_1 ", "NY-YONKERS_1"},
                                         {"NJ", "ny-nyc", std::nullopt},
                                         {"NY", "NYNYC", std::nullopt},
                                         {"NY", "NY-", std::nullopt},
                                         // Would lead out of the rule-pack folder.
                                         {"NY", "NY-../../secrets", std::nullopt},
                                         {"NY", "NY-NYC/2024", std::nullopt},
                                         {"PR", "PR-SJ", std::nullopt},
                                         {std::nullopt, "NY-NYC", std::nullopt},
                                         {"NY", std::nullopt, std::nullopt}}) {
    EXPECT_EQ(normalizeLocalitySelection(c.state, c.locality), c.normalized)
        << c.state.value_or("(none)") << " " << c.locality.value_or("(none)");
  }
}

}  // namespace
}  // namespace kestrova::app
