/*
 * Sorts a tax year's flows by entity type into one UsaIncomeTotals and turns that into the
 * breakdown at the end. ofYear drives the whole path: the loose sums, then the bucket sums, go
 * through add, and finish moves the totals out, so a fold is spent after it. The fold keeps
 * references to the two id sets, which must outlive it.
 */
#include "engine/tax/us/usa_income_record_fold.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "engine/state/income_meta.h"

namespace kestrova::engine {

void UsaIncomeRecordFold::add(const TaxableRecord& record) {
  // The lambda puts off copying the record's id until the other overload asks for it.
  add(TaxableFlow::of(record), [&record] { return record.id; });
}

void UsaIncomeRecordFold::add(const TaxableFlow& flow, FunctionRef<std::string()> id) {
  const double amount = flow.amount;
  if (!flow.counts() || passesOver(amount)) return;
  switch (flow.entityType) {
    case EntityType::dividend: {
      // With both sets empty no id could match, so none is asked for; sums that have no id can be
      // folded this way.
      if (nonQualifiedDividendIds_.empty() && section199aDividendIds_.empty()) {
        totals_.addDividend(amount, false, false);
        return;
      }
      const std::string dividendId = id();
      const bool nonQualified = nonQualifiedDividendIds_.contains(dividendId);
      totals_.addDividend(amount, nonQualified, !nonQualified && section199aDividendIds_.contains(dividendId));
      return;
    }
    case EntityType::interest: totals_.addInterest(amount); return;
    case EntityType::capitalGain:
      if (flow.isRealizedSale) totals_.addRealizedGain(amount, flow.isShortTerm);
      return;
    case EntityType::income: {
      // A type name that does not parse is counted as custom income rather than dropped.
      const IncomeType type = parseIncomeType(flow.typeName).value_or(IncomeType::customIncome);
      // Only earned incomes are told apart by their source; the id is built only when the flow
      // names no source.
      const IncomeMeta& meta = IncomeMetaRegistry::getMeta(type);
      // Owns the text that `source` may view, so it has to live until addIncome has returned.
      std::string builtSource;
      std::string_view source;
      if (meta.isSocialSecurityEarnedIncome || meta.isMedicareEarnedIncome) {
        if (flow.socialSecuritySource) {
          source = *flow.socialSecuritySource;
        } else {
          builtSource = id();
          source = builtSource;
        }
      }
      totals_.addIncome(type, amount, source, flow.owner, flow.netInvestmentIncome);
      return;
    }
    default: return;
  }
}

void UsaIncomeRecordFold::addUnnamedDividends(double amount) {
  totals_.addDividend(amount, false, false);
}

UsaIncomeBreakdownPtr UsaIncomeRecordFold::finish(double retirementDistributions, double earlyDistributionIncome) && {
  totals_.retirementDistributions = retirementDistributions;
  totals_.earlyDistributionIncome = earlyDistributionIncome;
  return UsaIncomeBreakdown::fromTotals(std::move(totals_));
}

UsaIncomeBreakdownPtr UsaIncomeRecordFold::ofYear(const TaxYearRecords& records,
                                                  const EntityIdSet& nonQualifiedDividendIds,
                                                  const EntityIdSet& section199aDividendIds) {
  UsaIncomeRecordFold fold(nonQualifiedDividendIds, section199aDividendIds);
  const bool namesDividends = !nonQualifiedDividendIds.empty() || !section199aDividendIds.empty();
  for (size_t place = 0; place < records.looseSums.size(); ++place) {
    const TaxableSum& sum = records.looseSums[place];
    // The loose sum at this place is skipped even when hasFoldedDividends is false, so its own
    // amount is not counted on this path.
    if (place == records.foldedDividendsPlace && !namesDividends) {
      if (records.hasFoldedDividends) fold.addUnnamedDividends(records.foldedDividends);
      continue;
    }
    // A calculator that names dividends asks the folded sum for its id, which it has not.
    fold.add(sum.flow(), [&sum] { return sum.id(); });
  }
  for (const TaxableSum& sum : records.bucketSums) fold.add(sum.flow(), [&sum] { return sum.id(); });
  return std::move(fold).finish(records.retirementDistributions, records.earlyDistributions);
}

}  // namespace kestrova::engine
