#pragma once

// Builders shared by the tests of the handlers that move money between holdings.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/constant_assumption_generators.h"
#include "engine/runner/loop/run_test_support.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/basic_entity.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine::testing {

// Constant yearly rates; an absent one has no generator.
struct TestMarket {
  std::optional<double> capitalGrowthRate = 0.06;
  std::optional<double> dividendYield = 0.02;
  std::optional<double> cashInterestRate = 0.03;
  std::optional<double> bondYield = 0.04;
  std::optional<double> bondInterestYield = 0.03;
};

inline const DateTime testRunStart = DateTime::utc(2025, 1, 1);

inline std::vector<AssumptionGeneratorPtr> marketGenerators(const TestMarket& market) {
  std::vector<AssumptionGeneratorPtr> generators;
  if (market.capitalGrowthRate) {
    generators.push_back(std::make_shared<ConstantCapitalGrowthRateGenerator>(*market.capitalGrowthRate));
  }
  if (market.dividendYield)
    generators.push_back(std::make_shared<ConstantDividendYieldGenerator>(*market.dividendYield));
  if (market.cashInterestRate) {
    generators.push_back(std::make_shared<ConstantCashInterestRateGenerator>(*market.cashInterestRate));
  }
  if (market.bondYield) generators.push_back(std::make_shared<ConstantBondYieldGenerator>(*market.bondYield));
  if (market.bondInterestYield) {
    generators.push_back(std::make_shared<ConstantBondInterestYieldGenerator>(*market.bondInterestYield));
  }
  return generators;
}

// A run of a plan that starts on January 1, 2025 (today) and runs ten years.
inline TestRun makeTestRunner(const TestMarket& market, std::vector<SavingAccountPtr> cashAccounts,
                              std::vector<InvestmentAccountPtr> investmentAccounts) {
  const FinancialPlan plan = FinancialPlan::empty("plan", "Plan", testRunStart, DateTime::utc(2034, 12, 31))
                                 .copyWith({.assumptionGenerators = marketGenerators(market)});
  const CurrentFinancialState state =
      CurrentFinancialState::empty(testRunStart)
          .copyWith({.cashAccounts = std::move(cashAccounts), .investmentAccounts = std::move(investmentAccounts)});
  return TestRun(
      std::make_unique<FinancialPlanRunner>(plan, state, PlanExecutionPrecision{}, std::nullopt, std::nullopt));
}

// An investment account split by `allocation`: holdings "<id>_<kind>_<position>".
inline InvestmentAccountPtr summaryAccount(const std::string& id, InvestmentAccountType type,
                                           OrderedMap<EntityType, double> allocation, double balance,
                                           bool reinvestDividends = true) {
  return std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .type = type,
      .allocation = EntityAllocation(std::move(allocation)),
      .id = id,
      .name = id,
      .totalBalance = balance,
      .reinvestDividends = reinvestDividends,
  });
}

// A cash account with its one holding "<id>_cash".
inline SavingAccountPtr cashAccount(const std::string& id, double balance) {
  return std::make_shared<const SavingAccount>(id, id, balance);
}

inline EntityPtr holding(EntityType type, const std::string& id, double value,
                         Frequency frequency = Frequency::quarterly, EntityPtr generatedFrom = nullptr) {
  return std::make_shared<const BasicEntity>(type, id, id, value, frequency, std::move(generatedFrom));
}

// The run's entities seeded with the start snapshot's holdings, as a run starts, numbered as the
// set-up numbers them; a fixture may number more ids.
inline RunState seededRunState(const RunContext& run, bool keepDetail) {
  RunState state{.entities = RunEntities(*run.setup().entityHandles())};
  state.keepDetail = keepDetail;
  for (const EntityPtr& entity : collectSnapshotEntities(run.setup().startSnapshot())) {
    enterById(state.entities, entity->id, entity);
  }
  return state;
}

}  // namespace kestrova::engine::testing
