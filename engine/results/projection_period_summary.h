#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/period.h"
#include "engine/plan/withdrawal_account_bucket.h"
#include "engine/results/bucket_amounts.h"
#include "engine/results/projection_period_metrics.h"
#include "engine/results/projection_tax_key.h"
#include "engine/state/entity.h"
#include "engine/state/income_type.h"
#include "engine/tax/irmaa_assessment_status.h"

namespace kestrova::engine {

// The tax bucket of the account an entity belongs to; none when no account is found.
using BucketResolver = std::function<std::optional<WithdrawalAccountBucket>(const Entity&)>;

// What `resolve` gives for the entity, taxable when it gives nothing.
WithdrawalAccountBucket bucketOrTaxable(const BucketResolver& resolve, const Entity& entity);

// The compact result of one projected period. Every map keeps the order in which its keys
// first received an amount, and writes its JSON in that order. Summaries are told apart by
// their period, so there is no operator==.
struct ProjectionPeriodSummary {
  Period period;
  // Per owner id; "shared" holds everything not owned by exactly one member.
  OrderedMap<std::string, double> networthByOwner;
  double relativeInflationIndex = 1.0;
  double networthChange = 0;
  // Dividends, interest and capital gains by account bucket.
  OrderedMap<EntityType, BucketAmounts> investmentGrowthByType;
  BucketAmounts cashInterestByBucket;
  BucketAmounts bondInterestByBucket;
  // Unrealized gains of bond holdings.
  BucketAmounts bondPriceChangeByBucket;
  BucketAmounts unrealizedCapitalGainByBucket;
  BucketAmounts realizedCapitalGainByBucket;
  OrderedMap<ExpenseType, double> expensesByType;
  // All tax amounts of the period, credits included.
  double netTaxAmount = 0;
  BucketAmounts withdrawalsByType;
  OrderedMap<IncomeType, double> incomeByType;
  OrderedMap<ProjectionTaxKey, double> taxesByType;
  std::optional<double> federalMarginalOrdinary;
  std::optional<double> federalMarginalLongTermCapitalGains;
  std::optional<double> federalAgi;
  std::optional<double> federalCapitalGainOrLossReported;
  std::optional<double> taxableSocialSecurity;
  std::optional<double> socialSecurityTax;
  double irmaaCharge = 0;
  IrmaaAssessmentStatus irmaaAssessmentStatus = IrmaaAssessmentStatus::notEligible;
  ProjectionPeriodMetrics metrics;
  double rmdIncome = 0;
  double rothConversionIncome = 0;

  double totalNetworth() const;
  // In the money of the run's start; the nominal total when the index is 0.
  double totalNetworthInflationAdjusted() const;
  double totalIncome() const;
  double totalExpenses() const;
  // Positive tax amounts only; credits such as tax withheld during the year are left out.
  double totalTaxesPaid() const;
  // Withdrawals from the taxable, tax-deferred and tax-free buckets; cash is not counted.
  double totalInvestmentWithdrawals() const;
  // The taxable bucket of each growth type, 0 when the type has none.
  OrderedMap<EntityType, double> taxableInvestmentGrowthTotalByType() const;
  // Income plus taxable dividends and interest plus the reported capital gain or loss, else the
  // taxable realized gains.
  double totalIncomeAndInvestmentReturns() const;
  std::optional<double> effectiveTaxRate() const { return effectiveTaxRateFor(totalIncomeAndInvestmentReturns()); }

  Json toJson() const;
  // Throws ArgumentError for a map key that names no value of its enum, TypeError for a scalar
  // of the wrong kind and FormatError for a date text that is not ISO-8601.
  static ProjectionPeriodSummary fromJson(const Json& json);

  // "ProjectionPeriodSummary(period: 2026, networth: $1200.00, change: $50.00)".
  std::string toString() const;

 private:
  std::optional<double> effectiveTaxRateFor(double base) const;
};

// The two parts of totalIncomeAndInvestmentReturns for a period that has no summary yet.
struct IncomeAndInvestmentReturns {
  // Incomes plus taxable dividends and interest.
  double incomeAndReturns = 0;
  // Taxable realized gains of sales.
  double realizedTaxableGains = 0;
};

IncomeAndInvestmentReturns computeIncomeAndInvestmentReturns(const std::vector<EntityPtr>& entities,
                                                             const BucketResolver& resolveBucket);

}  // namespace kestrova::engine
