/*
 * Checks the federal deduction rules against hand-worked figures: netting of capital gains and
 * losses, retirement adjustments, the senior deduction, the age-65 addition to the standard
 * deduction and the cap on payroll deferrals. Rules enter as JSON packs handed to a fixture, whose
 * calculator supplies the rule pack or tax year, while gains() and member() build the incomes and
 * people. The retirement tests pass the result of netCapitalGainOrLoss into
 * computeRetirementAdjustments, so netting has to run first. Some tests depend on a rule being
 * left out of the pack.
 */
#include <gtest/gtest.h>

#include "engine/tax/us/us_calculator_test_support.h"
#include "engine/tax/us/us_federal_deductions.h"
#include "engine/tax/us/us_household_ages.h"
#include "engine/tax/us/us_payroll_deductions.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::singleFilerContext;
using testing::taxYearOf;
using testing::UsCalculatorFixture;

// Short-term gains also go into ordinaryIncome because the federal computation takes them out of
// it again before adding the netted capital result. Long-term gains belong to the preferential
// total alone.
std::shared_ptr<const UsaIncomeBreakdown> gains(double shortTerm, double longTerm, double earned = 0) {
  UsaIncomeTotals totals;
  totals.shortTermCapitalGains = shortTerm;
  totals.ordinaryIncome = shortTerm + earned;
  totals.earnedIncome = earned;
  totals.preferentialIncome = longTerm;
  return UsaIncomeBreakdown::fromTotals(totals);
}

UserProfile member(std::string id, int64_t birthYear) {
  UserProfile user;
  user.id = std::move(id);
  user.birthYear = birthYear;
  return user;
}

TEST(UsFederalDeductionsTest, CapitalLossesAreNettedShortTermFirstUpToTheLimit) {
  struct Case {
    const char* name;
    double shortTerm, longTerm;
    std::optional<CapitalLossCarryforward> carryforward;
    double netGainOrLoss, applied, longTermApplied, carryShort, carryLong, netLongTermGain;
  };
  // Case one nets 1,000 and -6,000 to -5,000: 3,000 is deducted, all of it long-term, and 2,000
  // carries forward. Case two nets -4,000 and 500 to -3,500, which leaves 500 of short-term loss.
  // Case three sets the 2,000 carried in against a gain of 5,000. Losses applied or carried are
  // positive amounts, while netCapitalGainOrLoss keeps its sign.
  const Case cases[] = {
      {"long-term loss", 1000, -6000, std::nullopt, -3000, 3000, 3000, 0, 2000, 0},
      {"short-term loss", -4000, 500, std::nullopt, -3000, 3000, 0, 500, 0, 0},
      {"carry-forward against a gain", 0, 5000, CapitalLossCarryforward{.longTerm = 2000, .shortTerm = 0}, 3000, 0, 0,
       0, 0, 3000},
  };
  // The 3,000 limit of IRC section 1211(b).
  UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(2025, {{"capital_loss_deduction_limit", 3000}})});
  const auto pack = fixture.calculator(singleFilerContext(2025))->rulePackForYear(2025);
  for (const Case& c : cases) {
    const NetCapitalResult net = netCapitalGainOrLoss(c.carryforward, *pack, *gains(c.shortTerm, c.longTerm));
    EXPECT_DOUBLE_EQ(net.netCapitalGainOrLoss, c.netGainOrLoss) << c.name;
    EXPECT_DOUBLE_EQ(net.capitalLossApplied, c.applied) << c.name;
    EXPECT_DOUBLE_EQ(net.longTermLossApplied, c.longTermApplied) << c.name;
    EXPECT_DOUBLE_EQ(net.capitalLossCarryforward.shortTerm, c.carryShort) << c.name;
    EXPECT_DOUBLE_EQ(net.capitalLossCarryforward.longTerm, c.carryLong) << c.name;
    EXPECT_DOUBLE_EQ(net.netLongTermCapitalGain, c.netLongTermGain) << c.name;
  }
}

TEST(UsFederalDeductionsTest, WithoutADeductionLimitLossesCarryForwardWhole) {
  UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(2025)});
  const auto pack = fixture.calculator(singleFilerContext(2025))->rulePackForYear(2025);
  // With no limit in the pack nothing may be deducted from other income, so the whole 5,000 moves
  // on and keeps its long-term character.
  const NetCapitalResult net = netCapitalGainOrLoss(std::nullopt, *pack, *gains(0, -5000));
  EXPECT_DOUBLE_EQ(net.capitalLossApplied, 0);
  EXPECT_DOUBLE_EQ(net.capitalLossCarryforward.longTerm, 5000);
}

// The IRA limit of 7,000 and the range of 77,000 to 87,000 for a single filer covered at work:
// Notice 2023-75 (2024).
TEST(UsFederalDeductionsTest, IraDeductionPhasesOutOverTheIncomeRange) {
  const Json pack = federalPackJson(
      2025, {{"retirement", {{"traditional_401k", {{"limit", 23500}}}, {"traditional_ira", {{"limit", 7000}}}}},
             {"ira_deduction_phaseouts", {{"single", {77000, 87000}}}}});
  UsCalculatorFixture fixture(std::vector<Json>{pack});
  struct Case {
    double wages, deduction;
  };
  // The 401(k) deferral of 1,000 lowers the phase-out income below the wages by that much.
  for (const Case& c :
       {Case{81000, 4900}, Case{81005, 4900}, Case{86000, 1400}, Case{87990, 200}, Case{88000, 0}, Case{70000, 7000}}) {
    // Wages of 81,000 give a phase-out income of 80,000, three tenths into the range, so 7,000
    // falls to 4,900. At 81,005 the plain result of 4,896.50 is expected as 4,900, and at 87,990
    // the plain result of 7 is expected as 200. Wages of 88,000 land exactly on the upper end,
    // where nothing is left.
    TaxContext context = singleFilerContext(2025);
    context.perUserRetirementContributions = {{"u1",
                                               {{RetirementContributionType::traditional401k, 1000.0},
                                                {RetirementContributionType::traditionalIra, 7000.0}}}};
    const UsTaxYear taxYear = taxYearOf(*fixture.calculator(context), 2025);
    const auto breakdown = gains(0, 0, c.wages);
    const double adjustments = computeRetirementAdjustments(
        context, taxYear, *breakdown,
        netCapitalGainOrLoss(context.capitalLossCarryforward, *taxYear.federalPack, *breakdown));
    // The deferral of 1,000 is an adjustment in its own right and does not phase out, hence the
    // constant term.
    EXPECT_DOUBLE_EQ(adjustments, 1000 + c.deduction) << c.wages;
  }
}

TEST(UsFederalDeductionsTest, IraDeductionIsCappedByEarnedIncomeAndSpousalRangeNeedsJointFiling) {
  const Json pack = federalPackJson(
      2025, {{"retirement", {{"traditional_401k", {{"limit", 23500}}}, {"traditional_ira", {{"limit", 7000}}}}},
             {"spousal_ira_deduction_phaseout", {100, 200}}});
  UsCalculatorFixture fixture(std::vector<Json>{pack});
  // Member a has only an IRA and b only a 401(k) deferral, which makes a the spouse who is not
  // covered at work.
  const RetirementContributions couple = {{"a", {{RetirementContributionType::traditionalIra, 7000.0}}},
                                          {"b", {{RetirementContributionType::traditional401k, 2000.0}}}};

  const auto adjustmentsOf = [&](const TaxContext& context, const UsaIncomeBreakdown& breakdown) {
    const UsTaxYear taxYear = taxYearOf(*fixture.calculator(context), 2025);
    return computeRetirementAdjustments(
        context, taxYear, breakdown,
        netCapitalGainOrLoss(context.capitalLossCarryforward, *taxYear.federalPack, breakdown));
  };

  // The spousal range of 100 to 200 must be ignored for this status: applied to an income of 5,000
  // it would wipe out the IRA deduction. The expected 5,000 is the capped 3,000 plus the deferral
  // of 2,000.
  TaxContext single = singleFilerContext(2025);
  single.perUserRetirementContributions = couple;
  // Earned income 5,000 less the 2,000 deferral caps the IRA deduction at 3,000.
  EXPECT_DOUBLE_EQ(adjustmentsOf(single, *gains(0, 0, 5000)), 5000);

  // The contributions carry over unchanged. Once the spousal range applies, the IRA part drops to
  // zero and only b's deferral of 2,000 remains.
  TaxContext joint = single.copyWith({.filingStatus = TaxFilingStatus::marriedFilingJointly});
  // The spouse is covered at work and the household is far above the spousal range.
  EXPECT_DOUBLE_EQ(adjustmentsOf(joint, *gains(0, 0, 50000)), 2000);
}

TEST(UsFederalDeductionsTest, SeniorDeductionPhasesOutAndCountsAtMostTheFilersOnTheReturn) {
  // 6,000 per person aged 65 or more, less 6 % of income above 75,000 (150,000 joint), 2025 to
  // 2028: Public Law 119-21.
  const Json senior = {{"senior_deduction",
                        {{"amount_per_eligible_person", 6000},
                         {"phaseout_rate", 0.06},
                         {"phaseout_thresholds_by_status", {{"single", 75000}, {"married_filing_jointly", 150000}}},
                         {"applicable_tax_years", {{"first", 2025}, {"last", 2028}}}}}};
  // The 2029 pack carries the same senior rule, so the zero expected for that year comes from the
  // range of applicable years and not from an absent rule.
  UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(2025, senior), federalPackJson(2029, senior)});
  UserAccountContext household;
  household.users = {member("a", 1950), member("b", 1955)};

  TaxContext joint(TaxFilingStatus::marriedFilingJointly, TaxResidency{"US"}, 2025);
  joint.userAccountContext = household;
  const auto seniorDeduction = [&](const TaxContext& context, int64_t year, double agi) {
    return seniorDeductionFor(taxYearOf(*fixture.calculator(context), year).seniorDeduction, agi);
  };
  // Income is 25,000 over the joint threshold, and 6 % of that is 1,500. The reduction hits each
  // person's amount: 2 x (6,000 - 1,500) = 9,000, where a single reduction of the total would give
  // 10,500.
  EXPECT_DOUBLE_EQ(seniorDeduction(joint, 2025, 175000), 9000);
  EXPECT_DOUBLE_EQ(seniorDeduction(joint, 2029, 175000), 0);

  // The household still has two members over 65, but a single return counts one of them. At 50,000
  // the income is below the threshold, so the full 6,000 stands.
  TaxContext single = joint.copyWith({.filingStatus = TaxFilingStatus::single});
  EXPECT_DOUBLE_EQ(seniorDeduction(single, 2025, 50000), 6000);
}

TEST(UsFederalDeductionsTest, AgeCountsAndTheAge65StandardDeductionAddition) {
  UserAccountContext household;
  household.users = {member("old", 1955), member("young", 1985)};
  // Ages are the tax year less the birth year: 70 and 40 in 2025. Each count includes the age
  // asked for, so 40 still finds both members and 41 only the older one.
  const AgeCountsAtLeast counts = countAgesAtLeast(household, 2025);
  EXPECT_EQ(counts.at(0), 2.0);
  EXPECT_EQ(counts.at(40), 2.0);
  EXPECT_EQ(counts.at(41), 1.0);
  EXPECT_EQ(counts.at(70), 1.0);
  // A count of zero is still a count, whereas ages outside the supported range, such as 151 and -1
  // below, give no value.
  EXPECT_EQ(counts.at(71), 0.0);
  EXPECT_FALSE(counts.at(151));
  EXPECT_FALSE(counts.at(-1));

  TaxFilingStatusRule rule;
  // Single filer, 2025: Rev. Proc. 2024-40.
  rule.standardDeductionAmount = 15000;
  rule.additionalStandardDeductionAge65 = 2000;
  // One member is 65 or older, so the addition is counted once: 15,000 + 2,000.
  EXPECT_DOUBLE_EQ(standardDeductionFor(rule, counts), 17000);
  rule.additionalStandardDeductionAge65 = 0;
  EXPECT_DOUBLE_EQ(standardDeductionFor(rule, counts), 15000);

  EXPECT_TRUE(countAgesAtLeast(singleFilerContext(2025).userAccountContext, 2025).empty());
}

// 23,000 with a catch-up of 7,500 from age 50: Notice 2023-75 (2024).
TEST(UsFederalDeductionsTest, PayrollDeferralIsCappedPerMemberByAge) {
  const Json pack = federalPackJson(
      2025, {{"retirement",
              {{"traditional_401k",
                {{"limit", 23000}, {"catch_up_rules", {{{"min_age", 50}, {"additional_limit", 7500}}}}}}}}});
  UsCalculatorFixture fixture(std::vector<Json>{pack});
  TaxContext context = singleFilerContext(2025);
  UserAccountContext household;
  household.users = {member("young", 1980), member("older", 1970)};
  context.userAccountContext = household;
  context.perUserRetirementContributions = {{"young", {{RetirementContributionType::traditional401k, 30000.0}}},
                                            {"older", {{RetirementContributionType::traditional401k, 30000.0}}},
                                            {"unknown", {{RetirementContributionType::traditional401k, 30000.0}}}};
  // In 2025 the members are 45 and 55. The first is held to 23,000; the second may defer up to
  // 30,500, so the 30,000 passes whole. The id "unknown" matches no member and gets the limit
  // without catch-up.
  EXPECT_DOUBLE_EQ(payrollDeferral(context, *fixture.calculator(context)->rulePackForYear(2025), 2025),
                   23000 + 30000 + 23000);
}

}  // namespace
}  // namespace kestrova::engine
