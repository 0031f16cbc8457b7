/*
 * Tests a Social Security benefit, made of a user id, a start year and a yearly amount, and the
 * list that holds one plan's benefits. The tests follow a benefit into an income, through
 * validation, claim-age limits and edits by user, and out to JSON and back. Unusable input is met
 * in two ways: toIncome returns null, while validateForUserIds throws StateError and fromJson
 * throws FormatError. Clamping, renaming and removing return a new list, so one const list can
 * serve several checks in a row. The tests share no state beyond a NaN constant.
 */
#include "engine/plan/social_security_benefit.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// NaN compares unequal to itself and fails every ordered comparison, which is why it gets its own
// cases for amounts and for equality.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(SocialSecurityBenefitTest, ToIncomeBuildsAYearlyInflationAdjustedIncomeToThePlanEnd) {
  const DateTime end = DateTime::utc(2060, 12, 31);
  const DateTime base = DateTime::utc(2025, 3, 1);
  // The base date is later than January 1 of its own year on purpose: it reaches only
  // inflationBaseDate, while the income starts on January 1 of the start year.
  const auto income = SocialSecurityBenefit{"u1", 2032, 24000}.toIncome(end, base);

  ASSERT_NE(income, nullptr);
  EXPECT_EQ(income->id, "socialSecurity_u1");
  EXPECT_EQ(income->name, "Social Security");
  EXPECT_EQ(income->type, IncomeType::socialSecurity);
  EXPECT_EQ(income->frequency(), Frequency::annual);
  EXPECT_EQ(income->annualAmount, 24000);
  EXPECT_EQ(income->value, 24000);
  EXPECT_EQ(income->inflationAdjustedValue, 24000);
  EXPECT_EQ(income->startDate, DateTime::utc(2032, 1, 1));
  EXPECT_EQ(income->endDate, end);
  EXPECT_EQ(income->sourceName, "socialSecurityBenefit");
  EXPECT_EQ(income->ownerId, "u1");
  EXPECT_TRUE(income->isInflationAdjusted);
  EXPECT_EQ(income->inflationBaseDate, base);
  // The rest is left unset, so the income carries no withholding rate, growth rate or anchors of
  // its own.
  EXPECT_EQ(income->generatedFrom, nullptr);
  EXPECT_EQ(income->withholdingRate, std::nullopt);
  EXPECT_EQ(income->annualGrowthRate, std::nullopt);
  EXPECT_EQ(income->isNetInvestmentIncome, std::nullopt);
  EXPECT_EQ(income->startAnchor, std::nullopt);
  EXPECT_EQ(income->endAnchor, std::nullopt);
}

TEST(SocialSecurityBenefitTest, ToIncomeGivesNothingWithoutAPositiveAmountOrBeforeTheEnd) {
  const DateTime base = DateTime::utc(2025, 1, 1);
  const SocialSecurityBenefit benefit{"u1", 2040, 20000};
  // A 2040 benefit starts at midnight on January 1, 2040, and the end must be strictly later. The
  // smallest step past midnight is enough, while an end equal to the start gives null.
  EXPECT_NE(benefit.toIncome(DateTime::utc(2040, 1, 1, 0, 0, 0, 1), base), nullptr);
  EXPECT_EQ(benefit.toIncome(DateTime::utc(2040, 1, 1), base), nullptr);
  EXPECT_EQ(benefit.toIncome(DateTime::utc(2039, 6, 1), base), nullptr);

  const DateTime end = DateTime::utc(2060, 12, 31);
  // NaN must be turned away with zero and the negatives; a check written as amount <= 0 would let
  // it through.
  for (const double amount : {0.0, -5.0, nan}) {
    EXPECT_EQ((SocialSecurityBenefit{"u1", 2030, amount}.toIncome(end, base)), nullptr) << amount;
  }
  // A year no date can hold gives nothing rather than failing.
  EXPECT_EQ((SocialSecurityBenefit{"u1", -5'000'000, 1000}.toIncome(end, base)), nullptr);

  // "b" drops out for its zero amount and "c" because 2070 lies after the 2060 end. The others
  // keep their list order.
  const SocialSecurityBenefits benefits{{{"a", 2030, 1000}, {"b", 2030, 0}, {"c", 2070, 1000}, {"d", 2031, 500}}};
  const auto incomes = benefits.toIncomes(end, base);
  ASSERT_EQ(incomes.size(), 2u);
  EXPECT_EQ(incomes[0]->id, "socialSecurity_a");
  EXPECT_EQ(incomes[1]->id, "socialSecurity_d");
}

TEST(SocialSecurityBenefitTest, ValidateForUserIdsReportsTheFirstFailure) {
  const std::vector<std::string> members{"u1", "u2"};
  // The second and last rows also hold a duplicate user, yet the message is about the first
  // entry's own fault. A search of the whole list for duplicates must therefore not run ahead of
  // the checks on each entry.
  const struct {
    SocialSecurityBenefits benefits;
    const char* message;
  } failures[] = {
      {{{{"u1", 2030, 1000}, {"u1", 2031, 2000}}}, R"(Duplicate Social Security benefit for user "u1".)"},
      {{{{"x", 2030, 1000}, {"x", 2031, 2000}}}, R"(Social Security benefit references unknown user "x".)"},
      {{{{"u2", 2030, 0}}}, R"(Social Security benefit for "u2" must be finite and greater than zero.)"},
      {{{{"u2", 2030, std::numeric_limits<double>::infinity()}}},
       R"(Social Security benefit for "u2" must be finite and greater than zero.)"},
      {{{{"u1", 2030, nan}, {"u1", 2030, 1}}},
       R"(Social Security benefit for "u1" must be finite and greater than zero.)"},
  };
  for (const auto& c : failures) {
    try {
      c.benefits.validateForUserIds(members);
      // Reached only when nothing was thrown. It records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << c.message;
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  EXPECT_NO_THROW((SocialSecurityBenefits{{{"u1", 2030, 1000}, {"u2", 2031, 1}}}.validateForUserIds(members)));
}

TEST(SocialSecurityBenefitTest, ClaimAgesAreClampedForMembersWithABirthYear) {
  // Someone born in 1960 may claim from 2022 (age 62) to 2030 (age 70). So 2020 rises to 2022,
  // 2035 falls to 2030 and 2025 stays, while "c" has no birth year in the map and keeps 2010.
  const SocialSecurityBenefits benefits{{{"a", 2020, 1000}, {"b", 2035, 1000}, {"c", 2010, 1000}, {"d", 2025, 1}}};
  const auto clamped = benefits.withClaimAgesInRange({{"a", 1960}, {"b", 1960}, {"d", 1960}});
  EXPECT_EQ(clamped,
            (SocialSecurityBenefits{{{"a", 2022, 1000}, {"b", 2030, 1000}, {"c", 2010, 1000}, {"d", 2025, 1}}}));
  // Clamping again changes nothing, and members left out of the map keep the years they have.
  EXPECT_EQ(clamped.withClaimAgesInRange({{"a", 1960}}), clamped);

  // Both limits are themselves allowed start years.
  EXPECT_EQ(SocialSecurityBenefit::clampStartYear(2022, 1960), 2022);
  EXPECT_EQ(SocialSecurityBenefit::clampStartYear(2030, 1960), 2030);
  // Birth years near the end of the range must not overflow.
  const int64_t last = std::numeric_limits<int64_t>::max();
  // The lower limit is last - 65 + 62 = last - 3, but adding 70 would pass the largest int64_t by
  // 5. The upper limit must be held within range, so that a start in the year last is kept.
  EXPECT_EQ(SocialSecurityBenefit::clampStartYear(2030, last - 65), last - 3);
  EXPECT_EQ(SocialSecurityBenefit::clampStartYear(last, last - 65), last);
}

TEST(SocialSecurityBenefitTest, RenameAndRemoveTouchOnlyThatMember) {
  // User "a" appears twice, which validateForUserIds would refuse. Renaming and removing must
  // still reach both entries, whereas forUser returns the first.
  const SocialSecurityBenefits benefits{{{"a", 2030, 1}, {"b", 2031, 2}, {"a", 2032, 3}}};
  EXPECT_EQ(benefits.renameUser("a", "z"), (SocialSecurityBenefits{{{"z", 2030, 1}, {"b", 2031, 2}, {"z", 2032, 3}}}));
  // Renaming a user to the same id, or renaming an unknown one, gives back an equal list.
  EXPECT_EQ(benefits.renameUser("a", "a"), benefits);
  EXPECT_EQ(benefits.renameUser("q", "z"), benefits);
  EXPECT_EQ(benefits.removeUser("a"), (SocialSecurityBenefits{{{"b", 2031, 2}}}));
  EXPECT_EQ(benefits.removeUser("q"), benefits);

  EXPECT_EQ(benefits.forUser("a"), (SocialSecurityBenefit{"a", 2030, 1}));
  EXPECT_EQ(benefits.forUser("q"), std::nullopt);
  // copyWith replaces the fields that are named and keeps the others.
  EXPECT_EQ((SocialSecurityBenefit{"a", 2030, 1}.copyWith({.userId = "b"})), (SocialSecurityBenefit{"b", 2030, 1}));
  EXPECT_EQ((SocialSecurityBenefit{"a", 2030, 1}.copyWith({.startYear = 2040})), (SocialSecurityBenefit{"a", 2040, 1}));
}

TEST(SocialSecurityBenefitTest, EqualityComparesAmountsAsNumbers) {
  EXPECT_NE((SocialSecurityBenefit{"a", 2030, nan}), (SocialSecurityBenefit{"a", 2030, nan}));
  EXPECT_EQ((SocialSecurityBenefit{"a", 2030, 0.0}), (SocialSecurityBenefit{"a", 2030, -0.0}));
  // Equal benefits must hash alike. 0.0 and -0.0 are equal but differ in their sign bit, so a hash
  // of the raw bytes would break this.
  EXPECT_EQ(std::hash<SocialSecurityBenefit>{}({"a", 2030, 0.0}),
            std::hash<SocialSecurityBenefit>{}({"a", 2030, -0.0}));
  EXPECT_NE((SocialSecurityBenefit{"a", 2030, 1}), (SocialSecurityBenefit{"a", 2031, 1}));

  const SocialSecurityBenefits withNan{{{"a", 2030, nan}}};
  // A list equals itself even with a NaN inside, but not a second list built from the same values.
  // Comparing entry by entry alone would make the first check fail.
  EXPECT_EQ(withNan, withNan);
  EXPECT_NE(withNan, (SocialSecurityBenefits{{{"a", 2030, nan}}}));
  // A list that is merely the beginning of another is not equal to it.
  EXPECT_NE((SocialSecurityBenefits{{{"a", 2030, 1}}}), (SocialSecurityBenefits{{{"a", 2030, 1}, {"b", 2030, 1}}}));
}

TEST(SocialSecurityBenefitTest, JsonWritesTheFlagAndReadsBack) {
  const SocialSecurityBenefits benefits{{{"u1", 2030, 24000}, {"u2", 2032, 1234.5}}};
  // Comparing the dumped text fixes the key order and the 24000.0 form as well as the values. The
  // flag is written as true although a benefit is built without one.
  EXPECT_EQ(benefits.toJson().dump(),
            R"({"users":[{"userId":"u1","startYear":2030,"annualAmount":24000.0,"isInflationAdjusted":true},)"
            R"({"userId":"u2","startYear":2032,"annualAmount":1234.5,"isInflationAdjusted":true}]})");
  for (const auto& benefit : benefits.users) EXPECT_EQ(SocialSecurityBenefit::fromJson(benefit.toJson()), benefit);

  // Reading is more lenient than writing: blanks around the id are trimmed, 2030.0 passes as a
  // whole year, an integer serves as the amount, and a false flag has no effect on the result.
  EXPECT_EQ(SocialSecurityBenefit::fromJson(Json::parse(
                R"({"userId": "  u1 ", "startYear": 2030.0, "annualAmount": 100, "isInflationAdjusted": false})")),
            (SocialSecurityBenefit{"u1", 2030, 100}));
}

TEST(SocialSecurityBenefitTest, FromJsonChecksIdThenYearThenAmount) {
  const char* idMessage = "socialSecurity.userId must be a non-empty string.";
  const char* yearMessage = "socialSecurity.startYear must be a finite whole year.";
  const char* amountMessage = "socialSecurity.annualAmount must be finite and greater than zero.";
  // Rows with several faults fix the order of the checks: the first is wrong in all three fields
  // and reports the id, the fourth is wrong in year and amount and reports the year. 1e300 is a
  // whole number but far beyond int64_t, so it is refused as a year. An array has no userId and
  // fails at the first check.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"userId": "  ", "startYear": 2030.5, "annualAmount": 0})", idMessage},
      {R"({"userId": 7, "startYear": 2030, "annualAmount": 1})", idMessage},
      {R"({"startYear": 2030, "annualAmount": 1})", idMessage},
      {R"({"userId": "u", "startYear": 2030.5, "annualAmount": 0})", yearMessage},
      {R"({"userId": "u", "startYear": "2030", "annualAmount": 1})", yearMessage},
      {R"({"userId": "u", "startYear": 1e300, "annualAmount": 1})", yearMessage},
      {R"({"userId": "u", "annualAmount": 1})", yearMessage},
      {R"({"userId": "u", "startYear": 2030, "annualAmount": 0})", amountMessage},
      {R"({"userId": "u", "startYear": 2030, "annualAmount": "100"})", amountMessage},
      {R"({"userId": "u", "startYear": 2030})", amountMessage},
      {R"([1, 2])", idMessage},
  };
  for (const auto& c : cases) {
    try {
      SocialSecurityBenefit::fromJson(Json::parse(c.json));
      ADD_FAILURE() << c.json;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.json;
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
