#pragma once

#include <string>

#include "engine/base/function_ref.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_year_records.h"
#include "engine/tax/taxable_flow.h"
#include "engine/tax/taxable_record.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// Folds a tax year's records into the breakdown the US calculator consumes. Records that count
// for nothing, and amounts within 1e-9 of 0, are passed over; a dividend in both id sets counts
// as non-qualified only.
class UsaIncomeRecordFold {
 public:
  UsaIncomeRecordFold(const EntityIdSet& nonQualifiedDividendIds, const EntityIdSet& section199aDividendIds)
      : nonQualifiedDividendIds_(nonQualifiedDividendIds), section199aDividendIds_(section199aDividendIds) {}

  // Throws ArgumentError for an income type without metadata.
  void add(const TaxableRecord& record);
  // Folds the flow as add() folds its record, whose id `id` gives; asked only for a dividend when
  // an id set names any, and for an earned income without a Social Security source.
  void add(const TaxableFlow& flow, FunctionRef<std::string()> id);
  // Adds dividends no id set names, summed in the order add() would have met them, of those it
  // would not have passed over.
  void addUnnamedDividends(double amount);
  // Whether add() passes over a counting flow of `amount`.
  static bool passesOver(double amount) { return isNegligibleTaxAmount(amount); }
  // The distributions out of tax-deferred accounts are the year's running totals, not the records'.
  UsaIncomeBreakdownPtr finish(double retirementDistributions, double earlyDistributionIncome) &&;
  // The breakdown of a year's records, its dividends named by the two id sets.
  static UsaIncomeBreakdownPtr ofYear(const TaxYearRecords& records, const EntityIdSet& nonQualifiedDividendIds,
                                      const EntityIdSet& section199aDividendIds);

 private:
  const EntityIdSet& nonQualifiedDividendIds_;
  const EntityIdSet& section199aDividendIds_;
  UsaIncomeTotals totals_;
};

}  // namespace kestrova::engine
