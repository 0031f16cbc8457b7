#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/tax/us/us_calculator_test_support.h"
#include "engine/tax/us/us_payroll_deductions.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::UsCalculatorFixture;

constexpr int64_t kYear = 2025;

// Rates of IRS Publication 15: 6.2 % and 1.45 %, and 0.9 % more above the Additional Medicare
// Tax thresholds of the Instructions for Form 8959 (200,000 single, 250,000 joint). The wage base
// of 100,000 is the test's own.
const Json kPayroll = {{"payroll",
                        {{"social_security", {{"rate", 0.062}, {"wage_base", 100000}}},
                         {"medicare",
                          {{"rate", 0.0145},
                           {"additional_rate", 0.009},
                           {"thresholds_by_status", {{"single", 200000}, {"married_filing_jointly", 250000}}}}}}}};

PayrollTaxDeductionRule deductionRule(const std::vector<std::string>& components, double cap = 100000) {
  return PayrollTaxDeductionRule::fromJson({{"enabled", true}, {"components", components}, {"cap_per_person", cap}});
}

// Wages by owner and income; an empty owner is wages without one. Both payroll taxes see
// the same wages.
UsaIncomeBreakdownPtr wages(const std::vector<std::tuple<std::string, std::string, double>>& incomes) {
  UsaIncomeTotals totals;
  for (const auto& [owner, income, amount] : incomes) {
    totals.earnedIncomeForSocialSecurity += amount;
    totals.earnedIncomeForMedicare += amount;
    if (owner.empty()) continue;
    totals.earnedIncomeForSocialSecurityByOwner[owner] += amount;
    totals.earnedIncomeForMedicareByOwner[owner] += amount;
    totals.earnedIncomeForSocialSecurityByOwnerAndSource[owner][income] += amount;
    totals.earnedIncomeForMedicareByOwnerAndSource[owner][income] += amount;
  }
  return UsaIncomeBreakdown::fromTotals(totals);
}

// The household "p" (primary) and "s", with the given explicit payroll taxes.
class PayrollRun {
 public:
  explicit PayrollRun(PayrollTaxContributions explicitAmounts = {}, bool household = true,
                      const Json& federalRules = kPayroll)
      : fixture_(std::vector<Json>{federalPackJson(kYear, federalRules)}) {
    TaxContext context(TaxFilingStatus::marriedFilingJointly, TaxResidency{.countryCode = "US"}, kYear);
    context.perUserPayrollTaxContributions = std::move(explicitAmounts);
    if (household) {
      context.userAccountContext = UserAccountContext{
          .users = {UserProfile{.id = "s", .birthYear = 1970}, UserProfile{.id = "p", .birthYear = 1972}},
          .primaryUserId = "p"};
    }
    calculator_ = fixture_.calculator(context);
  }

  PayrollTaxDeductionComputation deduction(const UsaIncomeBreakdown& breakdown,
                                           const PayrollTaxDeductionRule& rule) const {
    return computePayrollTaxDeduction(calculator_->context(), breakdown, *calculator_->rulePackForYear(kYear), rule);
  }

 private:
  UsCalculatorFixture fixture_;
  std::shared_ptr<UsTaxRulePackCalculator> calculator_;
};

TEST(UsPayrollDeductionsTest, WageBaseCapsEachPersonOverAllJobs) {
  const PayrollRun run;
  // "s" earns 120,000 from two jobs of 60,000: each is below the wage base of 100,000, but the
  // person is capped at it (the excess withheld comes back on the return). "p" is below it.
  const PayrollTaxDeductionComputation twoJobs =
      run.deduction(*wages({{"s", "job1", 60000}, {"s", "job2", 60000}, {"p", "job3", 60000}}),
                    deductionRule({"social_security", "medicare"}));
  EXPECT_DOUBLE_EQ(twoJobs.applied, (100000 + 60000) * 0.062 + 180000 * 0.0145);
  EXPECT_EQ(twoJobs.source, "derived_from_owner_attributed_income");
  EXPECT_FALSE(twoJobs.conservativeOwnerFallback);
}

TEST(UsPayrollDeductionsTest, AdditionalMedicareThresholdAppliesToEachIncome) {
  const PayrollRun run;
  // One income of 250,000: the wage base caps it, and 50,000 is above the single threshold
  // whatever the filing status.
  const PayrollTaxDeductionComputation oneJob =
      run.deduction(*wages({{"s", "job", 250000}}), deductionRule({"social_security", "medicare"}));
  EXPECT_DOUBLE_EQ(oneJob.applied, 100000 * 0.062 + 250000 * 0.0145 + 50000 * 0.009);
}

TEST(UsPayrollDeductionsTest, WithoutASingleThresholdTheSmallestApplies) {
  Json rules = kPayroll;
  rules["payroll"]["medicare"]["thresholds_by_status"] = {{"married_filing_jointly", 250000},
                                                          {"head_of_household", 200000}};
  const PayrollTaxDeductionComputation result =
      PayrollRun({}, true, rules).deduction(*wages({{"s", "job", 250000}}), deductionRule({"medicare"}));
  EXPECT_DOUBLE_EQ(result.applied, 250000 * 0.0145 + 50000 * 0.009);
}

TEST(UsPayrollDeductionsTest, WagesWithoutAnOwnerFallToThePrimaryUser) {
  const auto breakdown = wages({{"", "job", 10000}, {"s", "job2", 10000}});
  const PayrollTaxDeductionRule rule = deductionRule({"social_security"}, 700);

  // Each member's 620 fits under the cap of 700.
  const PayrollTaxDeductionComputation charged = PayrollRun().deduction(*breakdown, rule);
  EXPECT_DOUBLE_EQ(charged.applied, 1240);
  EXPECT_TRUE(charged.conservativeOwnerFallback);

  const PayrollTaxDeductionComputation unowned = PayrollRun({}, false).deduction(*breakdown, rule);
  EXPECT_DOUBLE_EQ(unowned.applied, 620);
  EXPECT_FALSE(unowned.conservativeOwnerFallback);
}

TEST(UsPayrollDeductionsTest, OnlyTheTaxWhoseWagesLackAnOwnerChargesThePrimaryUser) {
  // Social Security wages of 10,000, all of "s"; Medicare wages of 15,000, of which 5,000 have no
  // owner. "s" pays 620 + 145; the primary user "p" only the Medicare tax on the 5,000, 72.50.
  UsaIncomeTotals totals;
  totals.earnedIncomeForSocialSecurity = 10000;
  totals.earnedIncomeForSocialSecurityByOwner = {{"s", 10000.0}};
  totals.earnedIncomeForSocialSecurityByOwnerAndSource = {{"s", {{"job", 10000.0}}}};
  totals.earnedIncomeForMedicare = 15000;
  totals.earnedIncomeForMedicareByOwner = {{"s", 10000.0}};
  totals.earnedIncomeForMedicareByOwnerAndSource = {{"s", {{"job", 10000.0}}}};
  const auto breakdown = UsaIncomeBreakdown::fromTotals(totals);
  const PayrollTaxDeductionComputation result =
      PayrollRun().deduction(*breakdown, deductionRule({"social_security", "medicare"}));
  EXPECT_DOUBLE_EQ(result.applied, 620 + 145 + 72.5);
  EXPECT_TRUE(result.conservativeOwnerFallback);
  // The breakdown's own maps are left as they were.
  EXPECT_EQ(breakdown->earnedIncomeForMedicareByOwnerAndSource().size(), 1u);
}

TEST(UsPayrollDeductionsTest, ExplicitFiguresReplaceAMembersDerivedAmount) {
  const PayrollTaxContributions explicitAmounts = {
      {"s", {{PayrollTaxContributionType::socialSecurity, 1000.0}, {PayrollTaxContributionType::medicare, 300.0}}}};
  const PayrollRun run(explicitAmounts);
  const PayrollTaxDeductionRule medicareOnly = deductionRule({"medicare"});

  // "s" counts only the listed component of its explicit figures; "p" is derived.
  const PayrollTaxDeductionComputation mixed =
      run.deduction(*wages({{"s", "job", 50000}, {"p", "job2", 10000}}), medicareOnly);
  EXPECT_DOUBLE_EQ(mixed.applied, 300 + 10000 * 0.0145);
  EXPECT_EQ(mixed.source, "mixed_explicit_and_derived_payroll_tax_contributions");

  const PayrollTaxDeductionComputation explicitOnly = run.deduction(*wages({}), deductionRule({"social_security"}));
  EXPECT_DOUBLE_EQ(explicitOnly.applied, 1000);
  EXPECT_EQ(explicitOnly.source, "explicit_per_user_payroll_tax_contributions");

  EXPECT_DOUBLE_EQ(run.deduction(*wages({{"p", "job", 50000}}), deductionRule({"medicare"}, 0)).applied, 0);
}

TEST(UsPayrollDeductionsTest, AFederalPackWithoutPayrollRulesDerivesNothing) {
  const PayrollTaxDeductionComputation result =
      PayrollRun({}, true, Json::object()).deduction(*wages({{"s", "job", 50000}}), deductionRule({"medicare"}));
  EXPECT_DOUBLE_EQ(result.applied, 0);
  EXPECT_EQ(result.source, "derived_from_owner_attributed_income");
}

}  // namespace
}  // namespace kestrova::engine
