#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/plan/assumption_marshaller.h"
#include "engine/plan/auto_investment.h"
#include "engine/plan/cash_management_policy.h"
#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/plan/financial_assumption.h"
#include "engine/plan/income_deposit_policy.h"
#include "engine/plan/irmaa_magi_history_entry.h"
#include "engine/plan/plan_decode_warning.h"
#include "engine/plan/plan_execution_precision.h"
#include "engine/plan/plan_milestones.h"
#include "engine/plan/projection_view_settings.h"
#include "engine/plan/roth_conversion_strategy.h"
#include "engine/plan/social_security_benefit.h"
#include "engine/plan/time_span.h"
#include "engine/plan/withdrawal_rule.h"
#include "engine/state/expense.h"
#include "engine/state/financial_snapshot.h"
#include "engine/state/income.h"

namespace kestrova::engine {

struct FinancialPlan;
using FinancialPlanPtr = std::shared_ptr<const FinancialPlan>;
using IncomePtr = std::shared_ptr<const Income>;
using ExpensePtr = std::shared_ptr<const Expense>;
using AutoInvestmentPtr = std::shared_ptr<const AutoInvestment>;
using RothConversionStrategyPtr = std::shared_ptr<const RothConversionStrategy>;

// The fields a plan copy may replace; an omitted one is kept.
struct FinancialPlanPatch {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
  std::optional<std::vector<AssumptionGeneratorPtr>> assumptionGenerators;
  std::shared_ptr<const ExpenseWithdrawalPolicy> taxPolicy;
  std::optional<std::vector<IncomePtr>> incomes;
  std::optional<std::vector<ExpensePtr>> expenses;
  std::optional<std::vector<AutoInvestmentPtr>> autoInvestments;
  std::shared_ptr<const CashManagementPolicy> cashManagementPolicy;
  std::optional<std::vector<RothConversionStrategyPtr>> rothConversionStrategies;
  std::optional<PlanMilestones> milestones;
  std::optional<SocialSecurityBenefits> socialSecurityBenefits;
  std::optional<std::vector<IrmaaMagiHistoryEntry>> irmaaMagiHistory;
  std::optional<ProjectionViewSettings> projectionViewSettings;
};

// Values a caller knows from outside a stored document; a usable value in the document wins.
struct PlanDecodeRecovery {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
};

struct FinancialPlanDecodeResult;

// One plan of the household: everything a projection needs apart from today's financial
// state and the household. Built once and changed only by copying; shared as FinancialPlanPtr.
// Two plans are equal when their ids are; compare canonical JSON to compare content.
// Every generator's value at `date` over `timeSpan`, in generator order, into `values`, which is
// cleared first and keeps its storage.
void generateAssumptionsInto(std::span<const AssumptionGeneratorPtr> generators, const DateTime& date,
                             const TimeSpan& timeSpan, std::vector<FinancialAssumption>& values);

struct FinancialPlan {
  std::string id;
  std::string name;
  DateTime startDate;
  DateTime endDate;
  // Carried with the plan, never written or read.
  std::optional<FinancialSnapshot> initialSnapshot;
  std::vector<AssumptionGeneratorPtr> assumptionGenerators;
  std::shared_ptr<const ExpenseWithdrawalPolicy> taxPolicy;
  std::shared_ptr<const WithdrawalRule> rmdWithdrawalRule;  // null when none
  std::shared_ptr<const IncomeDepositPolicy> incomePolicy;
  PlanExecutionPrecision precision;
  std::vector<IncomePtr> incomes;
  std::vector<ExpensePtr> expenses;
  std::vector<AutoInvestmentPtr> autoInvestments;
  std::shared_ptr<const CashManagementPolicy> cashManagementPolicy;
  std::vector<RothConversionStrategyPtr> rothConversionStrategies;
  PlanMilestones milestones;
  SocialSecurityBenefits socialSecurityBenefits;
  std::vector<IrmaaMagiHistoryEntry> irmaaMagiHistory;
  std::optional<ProjectionViewSettings> projectionViewSettings;

  // A plan over [startDate, endDate] with the components of an empty plan.
  static FinancialPlan empty(std::string id, std::string name, DateTime startDate, DateTime endDate);

  // The rmd rule, income policy, precision and start snapshot are always carried over.
  FinancialPlan copyWith(const FinancialPlanPatch& patch) const;

  // The canonical document. Throws StateError for a blank or repeated Roth conversion id and
  // ArgumentError for an invalid precision.
  Json toJson() const;

  // The plan's incomes followed by one per Social Security benefit.
  std::vector<IncomePtr> effectiveIncomes() const;
  // The carried snapshot, or an empty one dated at the start.
  FinancialSnapshot startSnapshot() const;
  // Every generator's value at `date` over `timeSpan`, in generator order.
  std::vector<FinancialAssumption> generateAssumptions(const DateTime& date, const TimeSpan& timeSpan) const;
  // generateAssumptions into `values`, which is cleared first and keeps its storage.
  void generateAssumptionsInto(const DateTime& date, const TimeSpan& timeSpan,
                               std::vector<FinancialAssumption>& values) const;

  // Reads any JSON object into a plan, repairing what it must and recording each repair;
  // never throws.
  static FinancialPlanDecodeResult decode(const Json& document, const PlanDecodeRecovery& recovery = {});

  std::string toString() const;
  bool operator==(const FinancialPlan& other) const { return this == &other || id == other.id; }
};

struct FinancialPlanDecodeResult {
  FinancialPlan plan;
  std::vector<PlanDecodeWarning> warnings;
};

// The key under which the plan document stores assumptions of `kind`; none for kinds it does
// not store (the dividend reinvestment flag).
std::optional<std::string_view> planAssumptionKey(AssumptionKind kind);

}  // namespace kestrova::engine
