/*
 * Checks how a year's tax context is put together from a base context, the year's facts and an
 * optional household, and that the shortcuts agree with the full build. taxContextForYear is the
 * reference: the inflation and filing-status look-ups must give what a context made from the same
 * inputs gives. isWithContributionsAdded is held to withContributionsAdded in the same way,
 * accepting its results and rejecting near misses. Each test builds its own base, so the order in
 * which they run does not matter.
 */
#include "engine/tax/tax_year_context.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

// Ids run member0, member1 and so on, so members stay distinct; the tests here depend on how many
// there are, and 0 gives a household with no users.
UserAccountContext householdOf(int members) {
  UserAccountContext household;
  for (int i = 0; i < members; ++i) household.users.push_back({.id = "member" + std::to_string(i), .birthYear = 1960});
  return household;
}

TEST(TaxYearContextTest, OnlyAOneMemberHouseholdFilesAloneInsteadOfJointly) {
  struct Case {
    std::optional<UserAccountContext> household;
    TaxFilingStatus status;
    TaxFilingStatus expected;
  };
  // The joint status gives way for one member but not for two. Head of household stays even for
  // one member, and without a household there is no count to go by, so the joint status stays too.
  const Case cases[] = {
      {householdOf(1), TaxFilingStatus::marriedFilingJointly, TaxFilingStatus::single},
      {householdOf(2), TaxFilingStatus::marriedFilingJointly, TaxFilingStatus::marriedFilingJointly},
      {householdOf(1), TaxFilingStatus::headOfHousehold, TaxFilingStatus::headOfHousehold},
      {std::nullopt, TaxFilingStatus::marriedFilingJointly, TaxFilingStatus::marriedFilingJointly},
  };
  for (const Case& c : cases) {
    // The count is printed as 0 when there is no household, since the optional may not be
    // dereferenced then.
    EXPECT_EQ(filingStatusForHousehold(c.household, c.status), c.expected)
        << (c.household ? c.household->users.size() : 0) << " members, " << configKey(c.status);
  }
}

TEST(TaxYearContextTest, TheYearsFactsReplaceTheBaseOnlyWhereGivenButTheLookBackAlways) {
  TaxContext base = TaxContext::fromUserAccountContext(householdOf(2));
  // Lower case and padding on purpose: the upper-case, trimmed codes expected below can come only
  // from the residency being normalized on the way.
  base.residency = {" us ", " ny ", " ny-nyc "};
  base.irmaaLookback = IrmaaLookback{TaxFilingStatus::marriedFilingJointly, 300000, 2020};
  base.capitalLossCarryforward = CapitalLossCarryforward{.longTerm = 500, .shortTerm = 0};
  base.taxInflationRate = 0.04;

  // Facts with nothing but a year show what is inherited: the carryforward and the rate come
  // through from the base.
  const TaxContext bare = taxContextForYear(base, {.year = 2026});
  EXPECT_EQ(bare.taxYear, 2026);
  EXPECT_EQ(bare.residency.countryCode, "US");
  EXPECT_EQ(bare.residency.regionCode, "NY");
  EXPECT_EQ(bare.residency.localityCode, "NY-NYC");
  EXPECT_EQ(bare.filingStatus, TaxFilingStatus::marriedFilingJointly);
  // The base has a look-back, but the facts give none, and an absent look-back clears it instead
  // of falling back as the other fields do.
  EXPECT_FALSE(bare.irmaaLookback);
  // ASSERT stops the test here, because the next line dereferences the optional.
  ASSERT_TRUE(bare.capitalLossCarryforward);
  EXPECT_EQ(bare.capitalLossCarryforward->longTerm, 500);
  EXPECT_EQ(bare.taxInflationRate, 0.04);

  // The year's household has lost a member, so the couple's status gives way.
  const TaxContext full =
      taxContextForYear(base,
                        {.year = 2027,
                         .irmaaLookback = IrmaaLookback{TaxFilingStatus::single, 90000, 2025},
                         .capitalLossCarryforward = CapitalLossCarryforward{.longTerm = 0, .shortTerm = 200},
                         .taxInflationRate = 0.02,
                         .taxInflationFactor = 1.1,
                         .taxInflationBaseYear = 2025},
                        householdOf(1));
  // The base was made for two members and files jointly; the one-member household passed in turns
  // that into single.
  EXPECT_EQ(full.filingStatus, TaxFilingStatus::single);
  ASSERT_TRUE(full.userAccountContext);
  EXPECT_EQ(full.userAccountContext->users.size(), 1u);
  ASSERT_TRUE(full.irmaaLookback);
  EXPECT_EQ(full.irmaaLookback->magi, 90000);
  // The carryforward is replaced whole, not added to the base's 500 of long-term loss.
  EXPECT_EQ(full.capitalLossCarryforward->shortTerm, 200);
  EXPECT_EQ(full.taxInflationRate, 0.02);
  EXPECT_EQ(full.taxInflationFactor, 1.1);
  EXPECT_EQ(full.taxInflationBaseYear, 2025);
}

// The inflation a year's context will carry, worked out without making the context: each of
// rate, factor and base year comes from the facts when they give it, else from the base.
TEST(TaxYearContextTest, TheYearsInflationIsTheOneItsContextCarries) {
  // The base sets all three inflation values, so a value missing from the facts has something to
  // fall back to.
  TaxContext base = TaxContext::fromUserAccountContext(householdOf(2));
  base.taxInflationRate = 0.04;
  base.taxInflationFactor = 1.5;
  base.taxInflationBaseYear = 2024;
  struct Case {
    TaxYearContextFacts facts;
    TaxInflation expected;
  };
  // The rows give none, one, all three and then only the last of the values, which shows that each
  // falls back on its own. In the second row the rate becomes 0.02 while 1.5 and 2024 stay the
  // base's.
  const Case cases[] = {
      {{.year = 2030}, {.rate = 0.04, .factor = 1.5, .baseYear = 2024}},
      {{.year = 2030, .taxInflationRate = 0.02}, {.rate = 0.02, .factor = 1.5, .baseYear = 2024}},
      {{.year = 2030, .taxInflationRate = 0.02, .taxInflationFactor = 1.25, .taxInflationBaseYear = 2026},
       {.rate = 0.02, .factor = 1.25, .baseYear = 2026}},
      {{.year = 2030, .taxInflationBaseYear = 2026}, {.rate = 0.04, .factor = 1.5, .baseYear = 2026}},
  };
  for (const Case& c : cases) {
    const TaxInflation inflation = taxInflationForYear(base, c.facts);
    EXPECT_EQ(inflation, c.expected) << inflation.rate;
    // The same facts go through the full context too, so the shortcut cannot drift from it
    // unnoticed.
    EXPECT_EQ(inflation, taxContextForYear(base, c.facts).taxInflation()) << inflation.rate;
  }
}

// A run picks the law of a year by the statuses its calculators will read: a survivor's year reads
// the survivor's status and the couple's look-back.
TEST(TaxYearContextTest, TheStatusesReadInAYearAreThoseItsContextReads) {
  // Sets of one status; the rows that expect two statuses extend them by with().
  const TaxFilingStatusSet single(TaxFilingStatus::single);
  const TaxFilingStatusSet joint(TaxFilingStatus::marriedFilingJointly);
  const IrmaaLookback jointLookback{TaxFilingStatus::marriedFilingJointly, 250000, 2028};
  const IrmaaLookback singleLookback{TaxFilingStatus::single, 90000, 2028};
  struct Case {
    const char* name;
    TaxFilingStatus baseStatus;
    std::optional<UserAccountContext> household;
    std::optional<IrmaaLookback> lookback;
    TaxFilingStatusSet expected;
  };
  // In the year of a death, one member turns the joint status into single, while the look-back
  // still names the joint one, so both are read. With no household the base's joint status stays,
  // and the single look-back adds the second status. Where status and look-back agree, the set
  // holds just that one.
  const Case cases[] = {
      {"a couple", TaxFilingStatus::marriedFilingJointly, householdOf(2), jointLookback, joint},
      {"the year of a death", TaxFilingStatus::marriedFilingJointly, householdOf(1), jointLookback,
       single.with(TaxFilingStatus::marriedFilingJointly)},
      {"a survivor without a look-back", TaxFilingStatus::marriedFilingJointly, householdOf(1), std::nullopt, single},
      {"the base's household", TaxFilingStatus::marriedFilingJointly, std::nullopt, singleLookback,
       joint.with(TaxFilingStatus::single)},
      {"a head of household", TaxFilingStatus::headOfHousehold, householdOf(1), std::nullopt,
       TaxFilingStatusSet(TaxFilingStatus::headOfHousehold)},
  };
  for (const Case& c : cases) {
    TaxContext base = TaxContext::fromUserAccountContext(householdOf(2));
    // Set after construction, so that the row decides the status and not the two-member household
    // the base is made from.
    base.filingStatus = c.baseStatus;
    const TaxYearContextFacts facts{.year = 2030, .irmaaLookback = c.lookback};
    EXPECT_EQ(filingStatusesReadInYear(base, facts, c.household), c.expected) << c.name;
    // Runs the long way round, making the context and reading its statuses, and must reach the
    // same set.
    EXPECT_EQ(filingStatusesReadBy(taxContextForYear(base, facts, c.household)), c.expected) << c.name;
  }
}

// A year's contributions are the base's with the run's of the year added: an amount of a kind the
// member has joins it, a kind or member new to the base comes after the others, and a member the
// run gave nothing stays out.
TEST(TaxYearContextTest, TheRunsContributionsJoinTheBasesMemberByMemberAndKindByKind) {
  using enum RetirementContributionType;
  // Two members with one kind each, so a case can add to a kind, add a kind or add a member. The
  // order counts in the comparisons: alex comes before sam.
  const RetirementContributions base{{"alex", {{traditional401k, 1000}}}, {"sam", {{traditionalIra, 500}}}};
  struct Case {
    const char* name;
    RetirementContributions added;
    RetirementContributions expected;
  };
  // In the third row kim arrives before alex in what is added, yet ends up after sam, because alex
  // already has a place in the base: 1000 + 1 stays first. In the last row kim has no kinds, so
  // the inner loop never runs and no entry is made for her.
  const Case cases[] = {
      {"more of a kind",
       {{"alex", {{traditional401k, 250}}}},
       {{"alex", {{traditional401k, 1250}}}, {"sam", {{traditionalIra, 500}}}}},
      {"a kind new to the member",
       {{"sam", {{traditional401k, 300}}}},
       {{"alex", {{traditional401k, 1000}}}, {"sam", {{traditionalIra, 500}, {traditional401k, 300}}}}},
      {"a new member after the base's",
       {{"kim", {{traditionalIra, 700}}}, {"alex", {{traditional401k, 1}}}},
       {{"alex", {{traditional401k, 1001}}}, {"sam", {{traditionalIra, 500}}}, {"kim", {{traditionalIra, 700}}}}},
      {"a member given nothing", {{"kim", {}}}, base},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withContributionsAdded(base, c.added), c.expected) << c.name;
    // The check must accept the expected value without building the sum, including the row where
    // it has to skip the member with no kinds.
    EXPECT_TRUE(isWithContributionsAdded(c.expected, base, c.added)) << c.name;
  }
}

// A year's calculator is handed out again only while its contributions are still the base's with
// the run's added: any other amount, order, kind or member is not.
TEST(TaxYearContextTest, ContributionsThatDifferInAnyWayAreNotTheBasesWithTheRunsAdded) {
  using enum RetirementContributionType;
  const RetirementContributions base{{"alex", {{traditional401k, 1000}}}, {"sam", {{traditionalIra, 500}}}};
  const RetirementContributions added{{"kim", {{traditionalIra, 700}}}, {"alex", {{traditional401k, 250}}}};
  // The right answer has to pass first; otherwise a check that refused everything would satisfy
  // all the cases below.
  ASSERT_TRUE(isWithContributionsAdded(
      {{"alex", {{traditional401k, 1250}}}, {"sam", {{traditionalIra, 500}}}, {"kim", {{traditionalIra, 700}}}}, base,
      added));
  struct Case {
    const char* name;
    RetirementContributions contributions;
  };
  // Each row spoils the accepted value in one respect, except the first, which adds nothing at
  // all. With the new member missing, the walk runs out of entries when it looks for kim; with kim
  // first, it meets her where the base has alex. An added kind of amount 0 still counts as a
  // difference, and lee is caught because an entry is left over after the walk.
  const Case cases[] = {
      {"the base's alone", base},
      {"an amount not added",
       {{"alex", {{traditional401k, 1000}}}, {"sam", {{traditionalIra, 500}}}, {"kim", {{traditionalIra, 700}}}}},
      {"the new member missing", {{"alex", {{traditional401k, 1250}}}, {"sam", {{traditionalIra, 500}}}}},
      {"the new member first",
       {{"kim", {{traditionalIra, 700}}}, {"alex", {{traditional401k, 1250}}}, {"sam", {{traditionalIra, 500}}}}},
      {"a kind of none",
       {{"alex", {{traditional401k, 1250}}},
        {"sam", {{traditionalIra, 500}, {traditional401k, 0}}},
        {"kim", {{traditionalIra, 700}}}}},
      {"another kind for the new member",
       {{"alex", {{traditional401k, 1250}}}, {"sam", {{traditionalIra, 500}}}, {"kim", {{traditional401k, 700}}}}},
      {"a member more",
       {{"alex", {{traditional401k, 1250}}},
        {"sam", {{traditionalIra, 500}}},
        {"kim", {{traditionalIra, 700}}},
        {"lee", {}}}},
  };
  for (const Case& c : cases) EXPECT_FALSE(isWithContributionsAdded(c.contributions, base, added)) << c.name;
}

// A run compares a year's facts apart from their contributions before it makes those: every
// other fact still counts.
TEST(TaxYearContextTest, FactsThatDifferInAnyFactButTheirContributionsAreNotTheSame) {
  // Every fact but the contributions is filled in, so each case below has a value to change or
  // remove.
  const TaxYearContextFacts facts{.year = 2030,
                                  .irmaaLookback = IrmaaLookback{TaxFilingStatus::single, 90000, 2028},
                                  .capitalLossCarryforward = CapitalLossCarryforward{.longTerm = 100},
                                  .stateCapitalLossCarryforward = StateCapitalLossCarryforward{.longTerm = 50},
                                  .taxInflationRate = 0.03,
                                  .taxInflationFactor = 1.2,
                                  .taxInflationBaseYear = 2026};
  TaxYearContextFacts contributed = facts;
  // Contributions are present on one side and absent on the other, and the two must still compare
  // as the same.
  contributed.retirementContributions = RetirementContributions{{"alex", {}}};
  EXPECT_TRUE(sameApartFromContributions(facts, contributed));
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*change)(TaxYearContextFacts&);
  };
  // A new field in TaxYearContextFacts needs a row here, or a comparison that overlooks it would
  // go unnoticed.
  const Case cases[] = {
      {"year", [](TaxYearContextFacts& f) { f.year = 2031; }},
      {"look-back", [](TaxYearContextFacts& f) { f.irmaaLookback->magi = 90001; }},
      {"carryforward", [](TaxYearContextFacts& f) { f.capitalLossCarryforward->shortTerm = 1; }},
      {"state carryforward", [](TaxYearContextFacts& f) { f.stateCapitalLossCarryforward->regionCode = "CA"; }},
      {"rate", [](TaxYearContextFacts& f) { f.taxInflationRate = 0.02; }},
      {"factor", [](TaxYearContextFacts& f) { f.taxInflationFactor.reset(); }},
      {"base year", [](TaxYearContextFacts& f) { f.taxInflationBaseYear = 2025; }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row, so that exactly one fact differs and earlier changes do not pile
    // up.
    TaxYearContextFacts changed = facts;
    c.change(changed);
    EXPECT_FALSE(sameApartFromContributions(facts, changed)) << c.name;
    // Asked in both directions, which matters for the factor row, where only one side has a value.
    EXPECT_FALSE(sameApartFromContributions(changed, facts)) << c.name;
  }
}

}  // namespace
}  // namespace kestrova::engine
