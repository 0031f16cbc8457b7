/*
 * Turns a test household and an InvestingPlan into a ready FinancialPlanRunner. The household
 * supplies accounts, users, country and withdrawal policy; the InvestingPlan supplies the
 * investments, cash policy, inflation and precision. Investments from fixedInvestment must be in
 * the InvestingPlan before the runner is built, while recordTaxableIncome works on the context of
 * a run that already exists.
 */
#pragma once

// Builders shared by the tests of automatic investment and the cash policy.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/auto_investment.h"
#include "engine/plan/cash_management_policy.h"
#include "engine/runner/loop/withdrawal_test_support.h"
#include "engine/runner/settlement/record_period_income.h"
#include "source_paths.h"

namespace kestrova::engine::testing {

// Left at its defaults, it gives a plan without automatic investments or inflation.
struct InvestingPlan {
  std::vector<AutoInvestmentPtr> autoInvestments;
  CashRangePolicy cashPolicy;
  // Yearly inflation counted from the run's start; no inflation generator without one.
  std::optional<double> inflation;
  // Value-initialised when the braces that make the struct leave it out, as makeInvestingRunner's
  // default argument does.
  PlanExecutionPrecision precision;
};

// A runner like makeWithdrawalRunner's, with the plan's automatic investments, cash policy and
// inflation.
inline TestRun makeInvestingRunner(const TestHousehold& household, const InvestingPlan& investing = {}) {
  // Cash earns no interest, so a test can work out cash balances from the flows alone.
  std::vector<AssumptionGeneratorPtr> generators = marketGenerators({.cashInterestRate = 0.0});
  // Asks whether a rate was given, not whether it is other than zero: a rate of 0.0 still adds a
  // generator.
  if (investing.inflation) {
    generators.push_back(std::make_shared<ConstantInflationGenerator>(*investing.inflation, testRunStart));
  }
  // The plan ends with 2040 whatever the test passes, so events a test relies on must fall between
  // the run's start and then.
  const FinancialPlan plan =
      FinancialPlan::empty("plan", "Plan", testRunStart, DateTime::utc(2040, 12, 31))
          .copyWith({.assumptionGenerators = generators,
                     .taxPolicy = std::make_shared<const ExpenseWithdrawalPolicy>(household.policy),
                     .autoInvestments = investing.autoInvestments,
                     .cashManagementPolicy = std::make_shared<const CashRangePolicy>(investing.cashPolicy)});
  const CurrentFinancialState state =
      CurrentFinancialState::empty(testRunStart)
          .copyWith({.cashAccounts = household.cashAccounts, .investmentAccounts = household.investmentAccounts});
  std::optional<UserAccountContext> context;
  // Without users the runner gets no account context, and the household's country code goes
  // unused. Otherwise the first user listed is the primary one, so their order matters.
  if (!household.users.empty()) {
    context = UserAccountContext{household.users, household.users.front().id, household.countryCode};
  }
  return TestRun(std::make_unique<FinancialPlanRunner>(plan, state, investing.precision, KESTROVA_RULE_PACKS, context));
}

// Id and name are fixed, so two of these in one plan share the id "invest" even when their
// accounts differ.
inline std::shared_ptr<const FixedAmountAutoInvestment> fixedInvestment(double amount,
                                                                        const std::string& sourceCashEntityId,
                                                                        const std::string& targetInvestmentAccountId,
                                                                        bool inflationAdjusted = false) {
  return std::make_shared<const FixedAmountAutoInvestment>(
      AutoInvestmentParams{.id = "invest",
                           .name = "Invest",
                           .sourceCashEntityId = sourceCashEntityId,
                           .targetInvestmentAccountId = targetInvestmentAccountId},
      FixedAmountAutoInvestment::Params{.amount = amount, .inflationAdjusted = inflationAdjusted});
}

// Taxable income of the year so far, on which the run holds back a tax reserve.
inline void recordTaxableIncome(RunContext& run, const DateTime& time, double amount) {
  // Goes straight to the tax processors, so the plan needs no salary of its own. The helper itself
  // adds no cash to the run; a test that needs the money must supply it through the household's
  // accounts. Repeated calls carry the same event and entity id.
  run.taxProcessorManager().consumeAction(RecordPeriodIncome({.eventId = "salary",
                                                              .amount = amount,
                                                              .entityId = "salary",
                                                              .name = "Salary",
                                                              .taxTreatment = TaxTreatment::taxable}),
                                          time);
}

}  // namespace kestrova::engine::testing
