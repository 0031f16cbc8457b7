/*
 * Checks the book of contributions by year: storage reused from an earlier book shows nothing of
 * its years, owners or kinds, years added out of order are found without moving the ones already
 * there, owners keep their places within a year, and at() throws for a year without contributions.
 */
#include "engine/runner/state/contributions_by_year.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/tax/tax_context.h"

namespace kestrova::engine {
namespace {

using Type = RetirementContributionType;
using Amounts = std::vector<std::pair<std::string, double>>;

// The year's owners in order, with what each put into a traditional 401(k).
Amounts traditional401kOf(const YearContributions& year) {
  Amounts amounts;
  for (const auto& [owner, byType] : year) amounts.emplace_back(owner, contributionOf(byType, Type::traditional401k));
  return amounts;
}

TEST(ContributionsByYearTest, ARunAfterAnotherOnTheThreadSeesNoneOfItsYearsOwnersOrKinds) {
  // Holding whatever the thread kept, so that the later book gets the earlier one's storage.
  const ContributionsByYear holders[2];
  {
    ContributionsByYear earlier;
    earlier[2026]["ann"][Type::traditional401k] += 100;
    earlier[2026]["bob"][Type::traditionalIra] += 50;
    earlier[2025]["bob"][Type::traditional401k] += 30;
    earlier[2025]["bob"][Type::traditionalIra] += 20;
  }
  ContributionsByYear later;
  EXPECT_FALSE(later.contains(2025));
  EXPECT_FALSE(later.contains(2026));

  // Bob had both kinds in the earlier 2026 and 2025 slots taken together, and ann was in 2026 too,
  // so a slot cleared only in part would show up below.
  later[2026]["bob"][Type::traditional401k] += 10;

  EXPECT_FALSE(later.contains(2025));
  EXPECT_EQ(traditional401kOf(later.at(2026)), (Amounts{{"bob", 10}}));
  EXPECT_EQ(later.at(2026).find("bob")->size(), 1u) << "no traditional IRA left from the earlier run";
  EXPECT_EQ(later.at(2026).find("ann"), nullptr);
}

TEST(ContributionsByYearTest, EachYearKeepsItsOwnContributionsWhereverItIsAdded) {
  // Years added out of order: each lands in its place and the ones added before stay put.
  ContributionsByYear book;
  // Held across the five additions that follow, which shift the slot of 2027 and may reallocate
  // the vector; only the contributions behind the pointer must not move.
  YearContributions* const first = &book[2027];
  const std::vector<std::pair<int64_t, double>> added = {{2030, 1}, {2024, 2}, {2028, 3}, {2026, 4}, {2031, 5}};
  for (const auto& [year, amount] : added) book[year]["ann"][Type::traditional401k] += amount;
  (*first)["ann"][Type::traditional401k] += 6;

  EXPECT_EQ(&book[2027], first);
  for (const auto& [year, amount] : added) {
    SCOPED_TRACE(year);
    EXPECT_EQ(traditional401kOf(book.at(year)), (Amounts{{"ann", amount}}));
  }
  EXPECT_EQ(traditional401kOf(book.at(2027)), (Amounts{{"ann", 6}}));
  // One year before the first, two in gaps between used years and one after the last, so the
  // search ends at each kind of place.
  for (const int64_t absent : {2023, 2025, 2029, 2032}) EXPECT_FALSE(book.contains(absent)) << absent;
}

TEST(ContributionsByYearTest, OwnersKeepTheirPlacesInTheOrderTheyFirstContributed) {
  ContributionsByYear book;
  YearContributions& year = book[2025];
  // Asking for the place already gives bob one, before any amount is booked, so ann comes second
  // although she contributes first.
  EXPECT_EQ(year.placeOf("bob"), 0u);
  year["ann"][Type::traditional401k] += 200;
  year.atPlace(year.placeOf("bob"))[Type::traditional401k] += 300;
  year["ann"][Type::traditional401k] += 50;

  EXPECT_EQ(year.placeOf("bob"), 0u);
  EXPECT_EQ(year.placeOf("ann"), 1u);
  // Ann's 200 and 50 add up under one entry, and the order is that of the places, not of the
  // names.
  EXPECT_EQ(traditional401kOf(year), (Amounts{{"bob", 300}, {"ann", 250}}));
}

TEST(ContributionsByYearTest, AYearWithoutContributionsIsAnError) {
  ContributionsByYear book;
  book[2025]["ann"][Type::traditional401k] += 1;
  try {
    book.at(2026);
    // Reached only when at() does not throw; without it the test would then pass unnoticed.
    ADD_FAILURE() << "a year without contributions was found";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "No contributions in the year");
    EXPECT_EQ(error.name(), "year");
  }
}

}  // namespace
}  // namespace kestrova::engine
