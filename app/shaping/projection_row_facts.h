#pragma once

#include <map>
#include <optional>
#include <vector>

#include "app/shaping/money_display_mode.h"
#include "app/shaping/projection_column.h"
#include "engine/base/json.h"
#include "engine/results/plan_projection_snapshot.h"
#include "engine/results/projection_period_summary.h"
#include "engine/results/summary_snapshot.h"

namespace kestrova::app {

// The figures of one projected year that the table and the charts show, derived once from its
// period summary, with the account totals of the same year when the caller has them.
struct ProjectionRowFacts {
  engine::ProjectionPeriodSummary summary;
  double incomeAndInvestmentReturns = 0;
  // The taxable bucket's figures; 0 when the bucket has none.
  double realizedCapitalGain = 0;
  double dividends = 0;
  double interest = 0;
  double cashInterest = 0;
  double bondInterest = 0;
  double bondPriceChange = 0;
  double investmentWithdrawals = 0;
  double federalIncomeTax = 0;
  // Social Security and Medicare taxes with the additional Medicare tax.
  double payrollTax = 0;
  double longTermCapitalGainsTax = 0;
  double qualifiedDividendTax = 0;
  double netInvestmentIncomeTax = 0;
  double earlyWithdrawalPenalty = 0;
  double stateIncomeTax = 0;
  double localIncomeTax = 0;
  double socialSecurityIncome = 0;
  double irmaaCharge = 0;
  std::optional<engine::SummarySnapshot> accountTotals;
  // The price level at the period's start against the run's start: the previous period's
  // ending level, 1 for the first period.
  double startInflationIndex = 1;

  static ProjectionRowFacts from(engine::ProjectionPeriodSummary summary,
                                 std::optional<engine::SummarySnapshot> accountTotals, double startInflationIndex = 1);

  // A money value of `column` as the display mode shows it. In today's money it is divided by
  // the year's price level, and the net worth change is the change of the real net worth: the
  // start's net worth is taken at the start's price level.
  double displayMoney(MoneyDisplayMode mode, ProjectionColumn column, double value) const;

  // The column's number for charts: money in dollars, rates as fractions, loans below zero;
  // none for the year column and for figures the year does not have.
  std::optional<double> chartValue(ProjectionColumn column) const;
};

using AccountTotalsByYear = std::map<int64_t, engine::SummarySnapshot>;

// The account totals of a deterministic run, by the year of each period's start; a later
// period of the same year replaces an earlier one.
AccountTotalsByYear accountTotalsByYearFromSnapshots(const std::vector<engine::PlanProjectionSnapshot>& snapshots);
// The same from a simulation run's stored periods; an element without a start text or a
// projected snapshot is skipped. TypeError for a "period" or "projectedSnapshot" that is not an
// object or a "start" that is not a text, FormatError for a start that is not a date.
AccountTotalsByYear accountTotalsByYearFromJson(const std::optional<std::vector<engine::Json>>& periods);

}  // namespace kestrova::app
