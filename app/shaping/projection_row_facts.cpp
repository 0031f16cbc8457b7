/*
 * Derives the figures of one projected year and hands them out by column. ProjectionRowFacts::from
 * does the sums and bucket lookups once, and chartValue then only picks a stored figure, a value
 * of the summary or an account balance. displayMoney converts a value for the chosen money mode,
 * with a calculation of its own for the net worth change. The last two functions collect account
 * totals by year, from snapshots or from stored JSON, in the type that from accepts for its
 * optional totals.
 */
#include "app/shaping/projection_row_facts.h"

#include <string_view>
#include <utility>

#include "app/shaping/formatting.h"
#include "engine/base/date_time.h"
#include "engine/base/errors.h"
#include "engine/base/json_read.h"

namespace kestrova::app {

using engine::EntityType;
using engine::ProjectionPeriodSummary;
using engine::ProjectionTaxCategory;
using engine::WithdrawalAccountBucket;

namespace {

// Other buckets are left out: with 60 in taxDeferred and 40 in taxable the result is 40.
double taxableAmount(const engine::BucketAmounts& amounts) {
  const double* amount = amounts.find(WithdrawalAccountBucket::taxable);
  return amount != nullptr ? *amount : 0;
}

// Adds up over the keys because one category can occur several times, for instance once per state:
// 2,500 for CA and 500 for NY give 3,000.
double taxesOfCategory(const ProjectionPeriodSummary& summary, ProjectionTaxCategory category) {
  double total = 0;
  for (const auto& [key, amount] : summary.taxesByType) {
    if (key.category == category) total += amount;
  }
  return total;
}

// Compares only the start of the id, so one with a suffix, such as
// "usa_additional_medicare_tax_2030", still counts. The category is not looked at, and entries
// without an id are passed over.
double taxesWithIdPrefix(const ProjectionPeriodSummary& summary, std::string_view prefix) {
  double total = 0;
  for (const auto& [key, amount] : summary.taxesByType) {
    if (key.id && key.id->starts_with(prefix)) total += amount;
  }
  return total;
}

// What the account totals hold for the column, none without them.
template <typename Read>
std::optional<double> fromAccountTotals(const std::optional<engine::SummarySnapshot>& totals, Read read) {
  if (!totals) return std::nullopt;
  return read(*totals);
}

// Absent and null both mean none, but a value of another kind raises an error, so malformed data
// is not taken for missing data.
const engine::Json* objectOrNone(const engine::Json& element, std::string_view key) {
  const engine::Json* value = engine::jsonread::find(element, key);
  if (value == nullptr || value->is_null()) return nullptr;
  if (!value->is_object()) engine::jsonread::throwWrongKind(key, "an object", value);
  return value;
}

}  // namespace

ProjectionRowFacts ProjectionRowFacts::from(ProjectionPeriodSummary periodSummary,
                                            std::optional<engine::SummarySnapshot> accountTotals,
                                            double startInflationIndex) {
  ProjectionRowFacts facts{.summary = std::move(periodSummary),
                           .accountTotals = std::move(accountTotals),
                           .startInflationIndex = startInflationIndex};
  // Refers to the summary now held in facts. The parameter has been moved from and must not be
  // read after this point.
  const ProjectionPeriodSummary& summary = facts.summary;
  // Holds the taxable growth only: dividends of 900 in taxDeferred and 300 in taxable give 300. It
  // is computed once and serves both dividends and interest.
  const auto growth = summary.taxableInvestmentGrowthTotalByType();
  const auto growthOf = [&](EntityType type) {
    const double* amount = growth.find(type);
    return amount != nullptr ? *amount : 0;
  };
  const double* socialSecurity = summary.incomeByType.find(engine::IncomeType::socialSecurity);
  facts.incomeAndInvestmentReturns = summary.totalIncomeAndInvestmentReturns();
  facts.realizedCapitalGain = taxableAmount(summary.realizedCapitalGainByBucket);
  facts.dividends = growthOf(EntityType::dividend);
  facts.interest = growthOf(EntityType::interest);
  facts.cashInterest = taxableAmount(summary.cashInterestByBucket);
  facts.bondInterest = taxableAmount(summary.bondInterestByBucket);
  facts.bondPriceChange = taxableAmount(summary.bondPriceChangeByBucket);
  facts.investmentWithdrawals = summary.totalInvestmentWithdrawals();
  facts.federalIncomeTax = taxesOfCategory(summary, ProjectionTaxCategory::federalIncome);
  // The additional Medicare tax is found by its id, the other two by category: 4,960 + 1,160 + 90
  // = 6,210. An entry with that id filed under one of these two categories would be counted twice.
  facts.payrollTax = taxesOfCategory(summary, ProjectionTaxCategory::socialSecurity) +
                     taxesOfCategory(summary, ProjectionTaxCategory::medicare) +
                     taxesWithIdPrefix(summary, "usa_additional_medicare_tax");
  facts.longTermCapitalGainsTax = taxesOfCategory(summary, ProjectionTaxCategory::federalCapitalGains);
  facts.qualifiedDividendTax = taxesOfCategory(summary, ProjectionTaxCategory::federalQualifiedDividend);
  facts.netInvestmentIncomeTax = taxesWithIdPrefix(summary, "usa_federal_niit");
  facts.earlyWithdrawalPenalty = taxesWithIdPrefix(summary, "usa_federal_early_distribution_tax");
  facts.stateIncomeTax = taxesOfCategory(summary, ProjectionTaxCategory::stateIncome);
  facts.localIncomeTax = taxesOfCategory(summary, ProjectionTaxCategory::localIncome);
  facts.socialSecurityIncome = socialSecurity != nullptr ? *socialSecurity : 0;
  facts.irmaaCharge = summary.irmaaCharge;
  return facts;
}

double ProjectionRowFacts::displayMoney(MoneyDisplayMode mode, ProjectionColumn column, double value) const {
  // Only the net worth change in today's money needs the longer way below; every other case is a
  // plain conversion of the value.
  if (column != ProjectionColumn::netWorthChange || mode == MoneyDisplayMode::futureMoney) {
    return projectSummaryMoneyValue(mode, summary, value);
  }
  // Rebuilds the opening net worth from the closing one and compares the two in real terms. With
  // an end of 500,000, a change of 12,000 and price levels of 1.22 at the start and 1.25 at the
  // end, the start is 488,000, or 400,000 real. The end is also 400,000 real, so the change is 0.
  // Dividing 12,000 by 1.25 would show a gain of 9,600 that inflation had in fact consumed.
  const double end = summary.totalNetworth();
  const double start = end - value;
  // With an index of 0 the start is left undivided, which avoids a division by zero.
  const double startReal = startInflationIndex != 0 ? start / startInflationIndex : start;
  return projectSummaryMoneyValue(mode, summary, end) - startReal;
}

std::optional<double> ProjectionRowFacts::chartValue(ProjectionColumn column) const {
  using C = ProjectionColumn;
  const auto& metrics = summary.metrics;
  // Without a default label, compilers that check switches over enums can warn when a new column
  // has no case here.
  switch (column) {
    case C::year: return std::nullopt;
    case C::netWorth: return summary.totalNetworth();
    case C::netWorthChange: return summary.networthChange;
    // Balances come from the account totals alone. Without totals the answer is none and not 0, so
    // an unknown balance is not drawn as an empty account.
    case C::realAssetValue: return fromAccountTotals(accountTotals, [](const auto& t) { return t.assets; });
    // The sign is turned so that a debt lies below zero in a chart: loans of 100,000 give
    // -100,000.
    case C::totalLoanAmount: return fromAccountTotals(accountTotals, [](const auto& t) { return -t.loans; });
    case C::totalCashValue: return fromAccountTotals(accountTotals, [](const auto& t) { return t.savings; });
    case C::totalTaxableAccountValue: return fromAccountTotals(accountTotals, [](const auto& t) { return t.taxable; });
    case C::totalTaxDeferredAccountValue:
      return fromAccountTotals(accountTotals, [](const auto& t) { return t.taxDeferred; });
    case C::totalTaxFreeAccountValue: return fromAccountTotals(accountTotals, [](const auto& t) { return t.taxFree; });
    // This figure may be absent from the summary, and then none is passed on, unlike the derived
    // figures, which start at 0.
    case C::agi: return summary.federalAgi;
    case C::income: return incomeAndInvestmentReturns;
    case C::capitalGain: return realizedCapitalGain;
    case C::dividend: return dividends;
    case C::cashInterest: return cashInterest;
    case C::bondInterest: return bondInterest;
    case C::bondPriceChange: return bondPriceChange;
    case C::interest: return interest;
    case C::expenses: return summary.totalExpenses();
    case C::withdrawal: return investmentWithdrawals;
    case C::rmd: return summary.rmdIncome;
    case C::rothConversion: return summary.rothConversionIncome;
    case C::socialSecurityIncome: return socialSecurityIncome;
    case C::socialSecurityTax: return summary.socialSecurityTax;
    case C::irmaa: return irmaaCharge;
    case C::federalIncomeTax: return federalIncomeTax;
    case C::ficaTax: return payrollTax;
    case C::ltcgTax: return longTermCapitalGainsTax;
    case C::qualifiedDivTax: return qualifiedDividendTax;
    case C::niit: return netInvestmentIncomeTax;
    case C::earlyWithdrawalPenalty: return earlyWithdrawalPenalty;
    case C::stateIncomeTax: return stateIncomeTax;
    case C::localIncomeTax: return localIncomeTax;
    case C::totalTax: return summary.totalTaxesPaid();
    case C::effectiveTaxRate: return summary.effectiveTaxRate();
    case C::marginalOrdinaryRate: return summary.federalMarginalOrdinary;
    case C::marginalLtcgRate: return summary.federalMarginalLongTermCapitalGains;
    case C::inflationRate: return metrics.inflationAnnualRate;
    case C::capitalGrowthRate: return metrics.capitalGrowthRate;
    case C::dividendYield: return metrics.dividendYield;
    case C::bondYield: return metrics.bondYield;
    case C::bondInterestYield: return metrics.bondInterestYield;
    case C::cashInterestRate: return metrics.cashInterestRate;
  }
  // Reached only by a value that no case names.
  return std::nullopt;
}

AccountTotalsByYear accountTotalsByYearFromSnapshots(const std::vector<engine::PlanProjectionSnapshot>& snapshots) {
  AccountTotalsByYear totals;
  for (const auto& snapshot : snapshots) {
    // The last entry in the list wins, whatever its date, so the snapshots should come in time
    // order. A plain insert would keep the first one instead.
    totals.insert_or_assign(snapshot.period.start.year(),
                            engine::SummarySnapshot::fromFinancialSnapshot(snapshot.projectedSnapshot));
  }
  return totals;
}

AccountTotalsByYear accountTotalsByYearFromJson(const std::optional<std::vector<engine::Json>>& periods) {
  AccountTotalsByYear totals;
  if (!periods) return totals;
  for (const engine::Json& element : *periods) {
    const engine::Json* period = objectOrNone(element, "period");
    const std::optional<std::string> start =
        period != nullptr ? engine::jsonread::optionalString(*period, "start") : std::nullopt;
    // Read before the skip below, so a projectedSnapshot of the wrong kind raises an error even
    // when the element has no start.
    const engine::Json* projected = objectOrNone(element, "projectedSnapshot");
    if (!start || projected == nullptr) continue;
    // The start text is parsed only for elements that are kept; a malformed date in an element
    // without a projected snapshot goes unnoticed.
    totals.insert_or_assign(engine::DateTime::parse(*start).year(),
                            engine::SummarySnapshot::fromProjectedSnapshotJson(*projected));
  }
  return totals;
}

}  // namespace kestrova::app
