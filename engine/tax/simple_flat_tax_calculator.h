#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/tax/tax_calculator.h"
#include "engine/tax/taxable_flow.h"

namespace kestrova::engine {

// The fallback for households not taxed in the United States, or unknown: a flat share of the
// year's taxable income, charged as one yearly expense.
class SimpleFlatTaxCalculator : public TaxCalculator {
 public:
  static constexpr double rate = 0.1;

  // The one instance every run shares.
  static const std::shared_ptr<const SimpleFlatTaxCalculator>& shared();

  // Nothing when the taxable income is 0 or less. Throws the income metadata's ArgumentError for
  // an income type without metadata.
  std::vector<EntityPtr> calculate(const DateTime& time, const std::vector<EntityPtr>& entities) const override;
  bool readsRecordTexts() const override { return false; }
  // The liability on the records' taxable income, kept in the year's memory, with the trial's
  // additions counted as their records would be.
  TaxSettlementQuote quoteSettlement(const TaxSettlementRequest& request) const override;
  std::vector<EntityPtr> settlementEntities(const TaxSettlementQuote& quote, const DateTime& time,
                                            bool withDetails) const override;

  // Whether calculate() would count the entity of the record of `flow` (TaxableRecord::toEntity),
  // judged on the flow itself, so that a year's flows can be summed without becoming entities. The
  // flow's tax treatment is the caller's to check.
  static bool countsAsTaxableIncome(const TaxableFlow& flow);
  // What calculate() gives for a year whose counted entities add up to `taxableIncome`.
  static std::vector<EntityPtr> taxOn(const DateTime& time, double taxableIncome);
  // The sum of taxOn()'s entities.
  static double liabilityOn(double taxableIncome) { return taxableIncome <= 0 ? 0 : taxableIncome * rate; }

 private:
  // The one expense of a year taxed `tax` at `time`, which is above 0.
  static EntityPtr taxExpense(const DateTime& time, double tax);
  // "tax_flat_10_2030".
  static std::string composeId(const DateTime& time);
  // "Flat Tax 10% for 2030".
  static std::string composeName(const DateTime& time);
};

}  // namespace kestrova::engine
