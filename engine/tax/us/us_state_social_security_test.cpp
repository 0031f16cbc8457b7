/*
 * Checks the state adjustment for Social Security benefits method by method, with federal figures
 * given directly instead of computed from income. SocialSecurityRun holds a calculator only for
 * its context and federal pack; each run wraps a rule in a state pack and calls the function under
 * test. Most expected values are worked out by hand from a taxable 10,000 and benefits of 20,000,
 * where half the benefits equals the taxable part and provisional income therefore equals AGI. The
 * later tests add household members and benefit owners for the methods that depend on age.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/tax/us/us_calculator_test_support.h"
#include "engine/tax/us/us_state_social_security.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::statePackJson;
using testing::UsCalculatorFixture;

constexpr int64_t kYear = 2025;

UserProfile member(std::string id, int64_t birthYear, int64_t birthMonth = 1) {
  return UserProfile{.id = std::move(id), .name = std::nullopt, .birthYear = birthYear, .birthMonth = birthMonth};
}

// The state adjustment for given federal figures, on a household of `users`.
class SocialSecurityRun {
 public:
  // An empty list leaves the user context unset, so runs without members also cover the case of no
  // household.
  explicit SocialSecurityRun(std::vector<UserProfile> users = {}) {
    TaxContext context(TaxFilingStatus::single, TaxResidency{.countryCode = "US", .regionCode = "CO"}, kYear);
    if (!users.empty()) context.userAccountContext = UserAccountContext{.users = std::move(users)};
    calculator_ = fixture_.calculator(context);
  }

  // `year` reaches only the function under test, where it decides ages; the federal pack stays
  // that of kYear, so a test can move the year without needing another pack. `benefits` and
  // `benefitsByOwner` are set separately and need not agree, since the owners' amounts serve only
  // as proportions.
  StateSocialSecurityAdjustment run(const TaxRulePack& statePack, double agi, double taxable, double benefits,
                                    const UsaAmountsById& benefitsByOwner = {}, int64_t year = kYear) const {
    UsaIncomeTotals totals;
    totals.incomeTypeAmounts = {{IncomeType::socialSecurity, benefits}};
    totals.socialSecurityBenefitsByOwner = benefitsByOwner;
    const FederalTaxComputation federal{.federalAgi = agi, .taxableSocialSecurity = taxable};
    return computeStateSocialSecurityAdjustment(calculator_->context(), *UsaIncomeBreakdown::fromTotals(totals),
                                                federal, *calculator_->rulePackForYear(kYear), statePack, year);
  }
  StateSocialSecurityAdjustment run(const Json& rule, double agi, double taxable, double benefits,
                                    const UsaAmountsById& benefitsByOwner = {}, int64_t year = kYear) const {
    return run(packWith(rule), agi, taxable, benefits, benefitsByOwner, year);
  }

  // The region is CO for every rule, as the method string alone picks the calculation. It is
  // public and static so that a test can alter the pack before running it.
  static TaxRulePack packWith(const Json& rule) {
    return TaxRulePack::fromJson(statePackJson("CO", kYear, {{"state_social_security", rule}}));
  }

 private:
  // The federal tiers of IRS Publication 915.
  UsCalculatorFixture fixture_{
      std::vector<Json>{federalPackJson(kYear, {{"social_security_taxability",
                                                 {{"tier1_thresholds_by_status", {{"single", 25000}}},
                                                  {"tier2_thresholds_by_status", {{"single", 34000}}},
                                                  {"tier1_inclusion_rate", 0.5},
                                                  {"tier2_inclusion_rate", 0.85}}}})}};
  std::shared_ptr<UsTaxRulePackCalculator> calculator_;
};

// An amount by filing status for single, the status of every run here. It also serves for
// phase-out ends and alternate maximums.
Json threshold(double amount) {
  return {{"single", amount}};
}

TEST(UsStateSocialSecurityTest, IncomeMethodsSubtractByAgi) {
  struct Case {
    const char* name;
    Json rule;
    double agi;
    double expected;  // of a taxable 10,000 with 20,000 of benefits
  };
  // At 80,000 the AGI is 5,000 into a range of 25,000, so 20,000 / 25,000 of the taxable 10,000
  // remains: 8,000.
  const Json linear = {{"method", "linear_phaseout"},
                       {"thresholds_by_status", threshold(75000)},
                       {"phaseout_end_by_status", threshold(100000)}};
  // The two AGIs used with this rule let each side of the maximum win once. At 63,000 the excess
  // of 13,000 is 3.25 steps, rounded up to 4.
  const Json minnesota = {{"method", "minnesota_greater_of"},
                          {"thresholds_by_status", threshold(50000)},
                          {"simplified_phaseout_step", 4000},
                          {"simplified_phaseout_rate", 0.1},
                          {"alternate_thresholds_by_status", threshold(50000)},
                          {"alternate_maximums_by_status", threshold(8000)},
                          {"alternate_reduction_rate", 0.1}};
  const Json connecticut = {{"method", "connecticut_worksheet"}, {"thresholds_by_status", threshold(75000)}};
  // The pairs at 50,000 and 50,001 and at 75,000 and 75,001 fix that the threshold itself still
  // subtracts everything, with a plain threshold and with a phase-out lacking its end.
  const Case cases[] = {
      {"agi at the threshold", {{"method", "agi_threshold"}, {"thresholds_by_status", threshold(50000)}}, 50000, 10000},
      {"agi above the threshold", {{"method", "agi_threshold"}, {"thresholds_by_status", threshold(50000)}}, 50001, 0},
      {"a fifth into the phase-out", linear, 80000, 8000},
      {"no phase-out end", {{"method", "linear_phaseout"}, {"thresholds_by_status", threshold(75000)}}, 75000, 10000},
      {"no phase-out end, above",
       {{"method", "linear_phaseout"}, {"thresholds_by_status", threshold(75000)}},
       75001,
       0},
      // 5,000 above the threshold is 2 steps of 4,000: 80 %. The alternate is 8,000 less 10 %
      // of the provisional income (AGI - 10,000 + 10,000) above 50,000: 7,500.
      {"simplified beats alternate", minnesota, 55000, 8000},
      // 4 steps leave 60 %; the alternate is 8,000 - 1,300.
      {"alternate beats simplified", minnesota, 63000, 6700},
      {"worksheet below the threshold", connecticut, 74999, 10000},
      // Provisional 80,000 is 55,000 above the federal 25,000: a quarter of the 20,000 of
      // benefits comes back.
      {"worksheet above the threshold", connecticut, 80000, 5000},
  };
  SocialSecurityRun run;
  for (const Case& c : cases) {
    const StateSocialSecurityAdjustment adjustment = run.run(c.rule, c.agi, 10000, 20000);
    EXPECT_DOUBLE_EQ(adjustment.subtraction, c.expected) << c.name;
    // None of these methods may give a credit as well, or the benefits would be relieved twice.
    EXPECT_DOUBLE_EQ(adjustment.credit, 0) << c.name;
  }
}

TEST(UsStateSocialSecurityTest, CreditMethodGivesOnlyACredit) {
  const Json utah = {{"method", "utah_credit"},
                     {"thresholds_by_status", threshold(30000)},
                     {"credit_rate", 0.1},
                     {"credit_phaseout_rate", 0.05}};
  const StateSocialSecurityAdjustment adjustment = SocialSecurityRun().run(utah, 40000, 10000, 20000);
  EXPECT_DOUBLE_EQ(adjustment.subtraction, 0);
  // The credit is 10 % of the taxable 10,000, less 5 % of the 10,000 of AGI above 30,000.
  EXPECT_DOUBLE_EQ(adjustment.credit, 1000 - 500);
  // Here the reduction is 5 % of 70,000, or 3,500. That exceeds the 1,000 of credit, which stops
  // at 0 instead of going negative.
  EXPECT_DOUBLE_EQ(SocialSecurityRun().run(utah, 100000, 10000, 20000).credit, 0);
}

TEST(UsStateSocialSecurityTest, NoRuleNoTaxableBenefitsOrAnUnknownMethodFallBack) {
  SocialSecurityRun run;
  // This pack has a rate and no rule, so a quarter of the taxable 10,000 comes off whatever the
  // AGI.
  const TaxRulePack excluding =
      TaxRulePack::fromJson(statePackJson("CO", kYear, {{"state_social_security_exclusion_rate", 0.25}}));
  EXPECT_DOUBLE_EQ(run.run(excluding, 50000, 10000, 20000).subtraction, 2500);

  // The threshold is far above the AGI, so a matched method would subtract the whole taxable
  // amount; a result of 0 must have another cause.
  const Json everything = {{"method", "agi_threshold"}, {"thresholds_by_status", threshold(1e9)}};
  EXPECT_DOUBLE_EQ(run.run(everything, 50000, 0, 20000).subtraction, 0);

  TaxRulePack unknown = SocialSecurityRun::packWith(everything);
  // The pack points to const rules, so the method is changed on copies that then replace both
  // pointers.
  UnindexedTaxRules rules = *unknown.unindexed;
  StateSocialSecurityRule rule = *rules.stateSocialSecurity;
  rule.method = "flat_exclusion";
  rules.stateSocialSecurity = std::make_shared<const StateSocialSecurityRule>(rule);
  unknown.unindexed = std::make_shared<const UnindexedTaxRules>(std::move(rules));
  const StateSocialSecurityAdjustment adjustment = run.run(unknown, 50000, 10000, 20000);
  EXPECT_DOUBLE_EQ(adjustment.subtraction, 0);
  EXPECT_DOUBLE_EQ(adjustment.credit, 0);
}

TEST(UsStateSocialSecurityTest, AgeBasedMethodWeighsEachOwnersShare) {
  // At the end of 2025: 65, 60 and 54; "ghost" is no member.
  SocialSecurityRun run({member("old", 1960), member("mid", 1965), member("young", 1971)});
  // The ghost counts in the total, which makes each share a quarter, but its own share is dropped
  // and not spread over the members.
  const UsaAmountsById byOwner{{"old", 5000.0}, {"mid", 5000.0}, {"young", 5000.0}, {"ghost", 5000.0}};
  const auto colorado = [](std::optional<double> cap) {
    Json rule = {{"method", "colorado_age_based"}, {"thresholds_by_status", threshold(20000)}};
    if (cap) rule["cap_above_threshold"] = *cap;
    return rule;
  };
  // A taxable 8,000 is 2,000 for each of the four owners.
  EXPECT_DOUBLE_EQ(run.run(colorado(std::nullopt), 10000, 8000, 20000, byOwner).subtraction, 4000);
  // Above the threshold the share of "mid" is capped, and a rule without a cap allows 0, so only
  // the 2,000 of "old" remains.
  EXPECT_DOUBLE_EQ(run.run(colorado(std::nullopt), 50000, 8000, 20000, byOwner).subtraction, 2000);
  // The 2,000 of "old" plus the share of "mid" cut from 2,000 to 500.
  EXPECT_DOUBLE_EQ(run.run(colorado(500.0), 50000, 8000, 20000, byOwner).subtraction, 2500);
}

TEST(UsStateSocialSecurityTest, FullRetirementAgeCountsFromItsDecember) {
  // March 1959 plus 802 months is January 2026, and December 1954 plus 792 months is December
  // 2020, the last month that still counts for that year.
  SocialSecurityRun run({member("march59", 1959, 3), member("december54", 1954, 12)});
  const Json rhodeIsland = {{"method", "rhode_island_fra"}, {"thresholds_by_status", threshold(100000)}};
  const auto subtraction = [&](const std::string& owner, int64_t year, double agi = 50000) {
    // A sole owner gets the whole taxable 6,000 whatever the benefit amount, so the result is all
    // or nothing.
    return run.run(rhodeIsland, agi, 6000, 20000, {{owner, 1000.0}}, year).subtraction;
  };
  EXPECT_DOUBLE_EQ(subtraction("march59", 2025), 0);
  EXPECT_DOUBLE_EQ(subtraction("march59", 2026), 6000);
  EXPECT_DOUBLE_EQ(subtraction("december54", 2019), 0);
  EXPECT_DOUBLE_EQ(subtraction("december54", 2020), 6000);
  // The age is reached, but an AGI equal to the threshold already rules out the subtraction.
  EXPECT_DOUBLE_EQ(subtraction("december54", 2020, 100000), 0);
}

TEST(UsStateSocialSecurityTest, TaxableBenefitsAreSharedByOwnedBenefits) {
  UsaIncomeTotals totals;
  // The benefits total 4,000, so the taxable 800 is a fifth of each owner's amount.
  totals.socialSecurityBenefitsByOwner = {{"b", 3000.0}, {"a", 1000.0}};
  const UsaAmountsById shares = taxableSocialSecurityByOwner(*UsaIncomeBreakdown::fromTotals(totals), 800);
  EXPECT_EQ(shares, (UsaAmountsById{{"b", 600.0}, {"a", 200.0}}));
  // No owners means a total of 0, which must give an empty map and not a division by zero.
  EXPECT_TRUE(taxableSocialSecurityByOwner(*UsaIncomeBreakdown::fromTotals({}), 800).empty());
}

}  // namespace
}  // namespace kestrova::engine
