#pragma once

// A household with pre-tax and Roth accounts, for the tests of Roth conversions.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/plan/roth_conversion_strategy.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/runner/loop/withdrawal_test_support.h"
#include "engine/runner/settlement/record_period_income.h"

namespace kestrova::engine::testing {

// The year's conversion event, just before its tax event.
inline const DateTime conversionTime2025 = DateTime::utc(2025, 12, 31, 23, 59, 59, 880);

// A run from 2025 with 3 % inflation and cash that earns nothing, whose plan holds `strategies`,
// which its set-up routes: a run converts by its plan's strategies only. Alex, the only member, is
// 35 unless born earlier: the early-withdrawal gate keeps the retirement accounts closed to
// expenses and tax payments. Alex lives in Canada, taxed by the flat 10 % calculator, or, with
// `usPackFolder`, in the United States under that folder's packs.
inline TestRun conversionRun(std::vector<InvestmentAccountPtr> accounts,
                             std::vector<RothConversionStrategyPtr> strategies = {}, double bankCash = 100'000,
                             std::optional<std::string> usPackFolder = std::nullopt, int64_t birthYear = 1990) {
  const CurrentFinancialState state =
      CurrentFinancialState::empty(testRunStart)
          .copyWith({.cashAccounts = std::vector<SavingAccountPtr>{cashAccount("bank", bankCash)},
                     .investmentAccounts = std::move(accounts)});
  UserAccountContext household{.users = {{.id = "alex", .birthYear = birthYear}},
                               .primaryUserId = "alex",
                               .countryCode = usPackFolder ? "USA" : "CA"};
  const FinancialPlan plan = planOf(2025, 2034).copyWith({.rothConversionStrategies = std::move(strategies)});
  return TestRun(std::make_unique<FinancialPlanRunner>(plan, state, PlanExecutionPrecision{}, std::move(usPackFolder),
                                                       std::move(household)));
}

// Holdings "<id>_stock_0" and "<id>_bond_1" (for a non-zero bond share).
inline InvestmentAccountPtr alexAccount(const std::string& id, InvestmentAccountType type, double balance,
                                        double bondShare = 0) {
  OrderedMap<EntityType, double> allocation;
  allocation.insertOrAssign(EntityType::stock, 1 - bondShare);
  if (bondShare > 0) allocation.insertOrAssign(EntityType::bond, bondShare);
  return ownedAccount(id, type, std::move(allocation), balance, {"alex"});
}

inline RothConversionParams conversionParams(std::vector<std::string> sources, std::string destination = "roth") {
  return RothConversionParams{.strategyId = "r1",
                              .name = "Conversion",
                              .sourceAccountIds = std::move(sources),
                              .destinationAccountId = std::move(destination)};
}

inline std::shared_ptr<const ScheduledRothConversion> scheduled(RothConversionParams params,
                                                                std::vector<RothConversionScheduleEntry> schedule) {
  return std::make_shared<const ScheduledRothConversion>(std::move(params), std::move(schedule));
}

// A custom income the year's tax counts, reported as an income event would.
inline void recordTaxedWage(RunContext& run, double amount) {
  Json details = Json::object();
  details["incomeType"] = "customIncome";
  run.taxProcessorManager().consumeAction(RecordPeriodIncome({.eventId = "wage",
                                                              .category = PlanActionCategory::income,
                                                              .amount = amount,
                                                              .details = std::move(details),
                                                              .entityId = "wage",
                                                              .name = "Wage",
                                                              .entityType = EntityType::income,
                                                              .taxTreatment = TaxTreatment::taxable}),
                                          conversionTime2025);
}

}  // namespace kestrova::engine::testing
