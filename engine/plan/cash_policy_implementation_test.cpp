/*
 * Checks the validation messages of the cash range policy and the figures its evaluation yields.
 * Validation runs from a table of policies, each paired with the exact message expected or with
 * empty text for acceptance. Evaluation is tried with reserved cash, inflation-adjusted limits,
 * crossed limits and unusable factors. All tests use the shared instance, which holds no state
 * between them.
 */
#include "engine/plan/cash_policy_implementation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Empty text means the policy was accepted. Only ArgumentError is caught, so any other exception
// escapes and fails the test.
std::string validationMessage(const CashRangePolicy& policy) {
  try {
    CashRangePolicyImplementation::shared()->validate(policy);
    return "";
  } catch (const ArgumentError& error) {
    return error.what();
  }
}

// The shortfall action stays at its default, retainIncome, so a minimum alone needs no sale
// accounts or cash destination.
CashRangePolicy withMinimum(double minimum) {
  CashRangePolicy policy;
  policy.minimum = minimum;
  return policy;
}

TEST(CashPolicyImplementationTest, ValidationChecksInOrderWithExactMessages) {
  const std::string boundaries = "Cash boundaries must be finite and nonnegative";
  const std::string sale = "Cash policy sale accounts must be nonempty and unique";
  const std::string order = "Cash minimum must not exceed maximum";
  const std::string restoration = "Cash restoration requires sale accounts and a cash destination";
  const std::string surplus = "Cash surplus investment requires source and destination";

  // The policy is stored by value, so the blocks below can go on changing one local policy after
  // adding it to the table.
  struct Case {
    const char* label;
    CashRangePolicy policy;
    std::string expected;
  };
  std::vector<Case> cases;
  cases.push_back({"default", {}, ""});
  {
    CashRangePolicy p = withMinimum(-1);
    cases.push_back({"negative minimum", p, boundaries});
    // Clears the negative minimum, which would otherwise cause the same message and hide whether
    // the maximum is checked.
    p = {};
    p.maximum = std::numeric_limits<double>::infinity();
    cases.push_back({"infinite maximum", p, boundaries});
    p.maximum = std::nan("");
    cases.push_back({"NaN maximum", p, boundaries});
  }
  {
    CashRangePolicy p;
    // Ids are compared untrimmed, so these two are distinct.
    p.sellAccountIds = {"a", " a"};
    cases.push_back({"ids differing by blanks", p, ""});
    p.sellAccountIds = {"a", "a"};
    cases.push_back({"repeated id", p, sale});
    p.sellAccountIds = {" "};
    cases.push_back({"blank id", p, sale});
    // Sale accounts are checked before the boundaries' order.
    p.minimum = 5;
    p.maximum = 4;
    cases.push_back({"blank id and crossed limits", p, sale});
  }
  {
    CashRangePolicy p = withMinimum(5);
    p.maximum = 4;
    cases.push_back({"crossed limits", p, order});
    // The order rule refuses only a minimum above the maximum; a band of zero width is allowed.
    p.maximum = 5;
    cases.push_back({"equal limits", p, ""});
  }
  {
    // Zero is a set minimum, not a missing one, so the sale route is still required.
    CashRangePolicy p = withMinimum(0);
    p.shortfallAction = CashShortfallAction::sellInvestments;
    p.cashEntityId = "cash";
    cases.push_back({"sale without accounts", p, restoration});
    p.sellAccountIds = {"a"};
    // With an account now present, the blank destination is the only thing left to fail.
    p.cashEntityId = "  ";
    cases.push_back({"sale with blank destination", p, restoration});
    p.cashEntityId = "cash";
    cases.push_back({"complete sale route", p, ""});
    // Without a minimum the sale action is idle, so an empty route is accepted.
    p.minimum.reset();
    p.sellAccountIds.clear();
    p.cashEntityId.reset();
    cases.push_back({"sale without a minimum", p, ""});
  }
  {
    CashRangePolicy p;
    p.maximum = 100;
    p.surplusAction = CashSurplusAction::invest;
    p.cashEntityId = "cash";
    cases.push_back({"investment without destination", p, surplus});
    p.investmentAccountId = "brokerage";
    cases.push_back({"complete investment route", p, ""});
    // The same holds for surplus: with no maximum, the missing cash source no longer matters.
    p.maximum.reset();
    p.cashEntityId.reset();
    cases.push_back({"investment without a maximum", p, ""});
  }
  // The label names the failing row.
  for (const auto& c : cases) EXPECT_EQ(validationMessage(c.policy), c.expected) << c.label;
}

TEST(CashPolicyImplementationTest, ShortfallAgainstAvailableCash) {
  CashRangePolicy policy = withMinimum(10000);
  policy.sellAccountIds = {"brokerage"};
  policy.cashEntityId = "checking";
  policy.strictMinimum = true;
  // The factor of 7 must have no effect, because the policy is not inflation-adjusted. Available
  // cash is 12000 - 3000 = 9000, giving a shortfall of 1000, while the restore target is the full
  // minimum and not the gap.
  const CashPolicyEvaluation evaluation = CashRangePolicyImplementation::shared()->evaluate(
      policy, {.totalCash = 12000, .inflationFactor = 7, .reservedCash = 3000});
  EXPECT_EQ(evaluation, (CashPolicyEvaluation{.effectiveMinimum = 10000.0,
                                              .effectiveMaximum = std::nullopt,
                                              .shortfall = 1000,
                                              .surplus = 0,
                                              .restoreTarget = 10000,
                                              .shortfallAction = CashShortfallAction::retainIncome,
                                              .surplusAction = CashSurplusAction::doNothing,
                                              .strictMinimum = true}));

  // Turning the action off keeps the measured shortfall but drops the restore target to 0.
  policy.shortfallAction = CashShortfallAction::doNothing;
  const CashPolicyEvaluation idle =
      CashRangePolicyImplementation::shared()->evaluate(policy, {.totalCash = 12000, .reservedCash = 3000});
  EXPECT_EQ(idle.shortfall, 1000);
  EXPECT_EQ(idle.restoreTarget, 0);
}

TEST(CashPolicyImplementationTest, InflationAdjustedLimitsAndSurplus) {
  CashRangePolicy policy = withMinimum(10000);
  policy.maximum = 20000;
  policy.isInflationAdjusted = true;
  // The factor turns the band 10000 to 20000 into 15000 to 30000, so 40000 leaves a surplus of
  // 10000. It is reported although the surplus action is still doNothing.
  const CashPolicyEvaluation evaluation =
      CashRangePolicyImplementation::shared()->evaluate(policy, {.totalCash = 40000, .inflationFactor = 1.5});
  EXPECT_EQ(evaluation.effectiveMinimum, 15000.0);
  EXPECT_EQ(evaluation.effectiveMaximum, 30000.0);
  EXPECT_EQ(evaluation.shortfall, 0);
  EXPECT_EQ(evaluation.surplus, 10000);
  EXPECT_EQ(evaluation.restoreTarget, 15000);
}

TEST(CashPolicyImplementationTest, CrossedLimitsShowShortfallAndSurplusAtOnce) {
  // validate would refuse this policy, but evaluate measures each side on its own: 100 - 70 = 30
  // short and 70 - 50 = 20 over.
  CashRangePolicy policy = withMinimum(100);
  policy.maximum = 50;
  const auto evaluation = CashRangePolicyImplementation::shared()->evaluate(policy, {.totalCash = 70});
  EXPECT_EQ(evaluation.shortfall, 30);
  EXPECT_EQ(evaluation.surplus, 20);
}

TEST(CashPolicyImplementationTest, FactorIsCheckedOnlyWhenInflationAdjusted) {
  CashRangePolicy policy = withMinimum(100);
  // The reference outlives the temporary pointer because the static inside shared() keeps the
  // object alive.
  const auto& implementation = *CashRangePolicyImplementation::shared();
  EXPECT_EQ(implementation.evaluate(policy, {.totalCash = 0, .inflationFactor = 0}).effectiveMinimum, 100.0);
  policy.isInflationAdjusted = true;
  // Zero and -1 fail the positive test; NaN and infinity fail the finite test.
  for (const double factor : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    try {
      implementation.evaluate(policy, {.totalCash = 0, .inflationFactor = factor});
      // Reached only if evaluate did not throw, so an accepted factor is recorded as a failure and
      // the loop goes on.
      ADD_FAILURE() << factor;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "Invalid cash policy inflation factor");
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
