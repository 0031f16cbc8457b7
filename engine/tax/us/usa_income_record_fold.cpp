#include "engine/tax/us/usa_income_record_fold.h"

#include <cmath>
#include <utility>

namespace kestrova::engine {

void UsaIncomeRecordFold::add(const TaxableRecord& record) {
  const double amount = record.amount;
  if (!record.counts() || amount == 0 || std::abs(amount) < 1e-9) return;
  switch (record.entityType) {
    case EntityType::dividend: {
      const bool nonQualified = nonQualifiedDividendIds_.contains(record.id);
      totals_.addDividend(amount, nonQualified, !nonQualified && section199aDividendIds_.contains(record.id));
      return;
    }
    case EntityType::interest: totals_.addInterest(amount); return;
    case EntityType::capitalGain:
      if (isRealizedSaleGainId(record.id)) totals_.addRealizedGain(amount, record.id.ends_with("short_term"));
      return;
    case EntityType::income: {
      totals_.addIncome(record.incomeType(), amount, record.metadataText("socialSecuritySourceId").value_or(record.id),
                        record.metadataText("ownerId").value_or(""), record.metadataFlag("isNetInvestmentIncome"));
      return;
    }
    default: return;
  }
}

UsaIncomeBreakdownPtr UsaIncomeRecordFold::finish(double retirementDistributions, double earlyDistributionIncome) && {
  totals_.retirementDistributions = retirementDistributions;
  totals_.earlyDistributionIncome = earlyDistributionIncome;
  return UsaIncomeBreakdown::fromTotals(std::move(totals_));
}

}  // namespace kestrova::engine
