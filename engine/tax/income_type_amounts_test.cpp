/*
 * Exercises IncomeTypeAmounts as a map that remembers the order in which types were first added.
 * Checks on content flatten the container through entriesOf and compare the resulting list, so a
 * wrong order fails just as a wrong amount does. Each test builds its own containers, so no state
 * passes from one to the next.
 */
#include "engine/tax/income_type_amounts.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using T = IncomeType;
using Entries = std::vector<IncomeTypeAmounts::value_type>;

Entries entriesOf(const IncomeTypeAmounts& amounts) {
  return Entries(amounts.begin(), amounts.end());
}

TEST(IncomeTypeAmountsTest, TypesKeepThePlaceOfTheirFirstAmount) {
  IncomeTypeAmounts amounts;
  // Adding to a type that is not there yet starts from zero: pension goes 0 + 100, then + 25 =
  // 125. Salary's 40 is replaced by 7 without moving it.
  amounts[T::pension] += 100;
  amounts[T::salary] += 40;
  amounts[T::pension] += 25;
  amounts.insertOrAssign(T::salary, 7);
  EXPECT_EQ(entriesOf(amounts), (Entries{{T::pension, 125}, {T::salary, 7}}));
  EXPECT_EQ(amounts.at(T::pension), 125);
  EXPECT_EQ(amounts.find(T::customIncome), nullptr);
  EXPECT_THROW((void)amounts.at(T::customIncome), ArgumentError);
}

TEST(IncomeTypeAmountsTest, ErasingKeepsTheOrderOfTheRest) {
  struct Case {
    IncomeType erased;
    bool found;
    Entries left;
  };
  // The cases remove the middle, first and last entry, then a type that is absent, which must
  // report false and leave all three entries.
  for (const Case& c : {Case{T::salary, true, {{T::pension, 2}, {T::alimony, 3}}},
                        Case{T::pension, true, {{T::salary, 1}, {T::alimony, 3}}},
                        Case{T::alimony, true, {{T::salary, 1}, {T::pension, 2}}},
                        Case{T::inheritance, false, {{T::salary, 1}, {T::pension, 2}, {T::alimony, 3}}}}) {
    IncomeTypeAmounts amounts{{T::salary, 1}, {T::pension, 2}, {T::alimony, 3}};
    EXPECT_EQ(amounts.erase(c.erased), c.found) << static_cast<int>(c.erased);
    EXPECT_EQ(entriesOf(amounts), c.left) << static_cast<int>(c.erased);
    // The erased type comes back at the end.
    amounts[c.erased] += 9;
    // The old amount must be gone too: salary, erased while holding 1, comes back as 9 and not 10.
    EXPECT_EQ(entriesOf(amounts).back(), (IncomeTypeAmounts::value_type{c.erased, 9}));
  }
}

TEST(IncomeTypeAmountsTest, EveryTypeFitsOnceInTheOrderAdded) {
  // Added from the last type to the first, each twice: 14 entries of 2 * (index + 1).
  IncomeTypeAmounts amounts;
  Entries expected;
  // The index is unsigned, so it is tested before it is lowered: the body sees 13 down to 0 and
  // the loop ends without relying on a negative value.
  for (size_t i = incomeTypeNames.names.size(); i-- > 0;) {
    const auto type = static_cast<IncomeType>(i);
    amounts[type] += static_cast<double>(i + 1);
    amounts[type] += static_cast<double>(i + 1);
    expected.emplace_back(type, 2.0 * static_cast<double>(i + 1));
  }
  // A literal, so adding a name to incomeTypeNames makes this check fail until the count is
  // raised.
  EXPECT_EQ(amounts.size(), 14u);
  EXPECT_EQ(entriesOf(amounts), expected);
  amounts.clear();
  EXPECT_TRUE(amounts.empty());
  EXPECT_EQ(amounts.find(T::salary), nullptr);
}

TEST(IncomeTypeAmountsTest, EqualAmountsHoldTheSameTypesInTheSameOrder) {
  const IncomeTypeAmounts amounts{{T::salary, 1}, {T::pension, 2}};
  EXPECT_EQ(amounts, (IncomeTypeAmounts{{T::salary, 1}, {T::pension, 2}}));
  // Same types and amounts, swapped: order alone makes these unequal.
  EXPECT_FALSE(amounts == (IncomeTypeAmounts{{T::pension, 2}, {T::salary, 1}}));
  EXPECT_FALSE(amounts == (IncomeTypeAmounts{{T::salary, 1}}));
  EXPECT_FALSE(amounts == (IncomeTypeAmounts{{T::salary, 1}, {T::pension, 3}}));
}

TEST(IncomeTypeAmountsTest, ACopyTakesTheEntriesInUseAndChangesApart) {
  const IncomeTypeAmounts original{{T::salary, 1}, {T::pension, 2}};
  IncomeTypeAmounts constructed(original);
  // Assigned over more entries than the original holds: none of them may show through.
  IncomeTypeAmounts assigned{{T::alimony, 5}, {T::inheritance, 6}, {T::customIncome, 7}};
  assigned = original;
  for (IncomeTypeAmounts* copy : {&constructed, &assigned}) {
    EXPECT_EQ(entriesOf(*copy), (Entries{{T::salary, 1}, {T::pension, 2}}));
    (*copy)[T::salary] += 10;
    (*copy)[T::alimony] += 3;
    EXPECT_EQ(entriesOf(*copy), (Entries{{T::salary, 11}, {T::pension, 2}, {T::alimony, 3}}));
  }
  // Both copies have been changed by now, so storage shared with the original would show here as
  // salary 11 or an extra alimony entry.
  EXPECT_EQ(entriesOf(original), (Entries{{T::salary, 1}, {T::pension, 2}}));
}

}  // namespace
}  // namespace kestrova::engine
