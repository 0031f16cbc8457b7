/*
 * Keeps tax-year calculators by year and facts, and hands whole memos from run to run: a lease
 * takes one from the idle list and its end puts it back with all it holds.
 */
#include "engine/tax/us/us_year_tax_calculator_memo.h"

#include <utility>

namespace kestrova::engine {

std::shared_ptr<const UsTaxRulePackCalculator> UsYearTaxCalculatorMemo::find(const TaxYearContextFacts& facts) const {
  // Runs under random inflation differ in the factor: compared first, it spares comparing the
  // rest of every calculator kept for the year.
  const Kept* kept = findKept(facts.year, [&facts](const TaxYearContextFacts& keptFacts) {
    return keptFacts.taxInflationFactor == facts.taxInflationFactor && keptFacts == facts;
  });
  return kept ? kept->calculator : nullptr;
}

const UsYearTaxCalculatorMemo::Kept* UsYearTaxCalculatorMemo::keep(
    const TaxYearContextFacts& facts, std::shared_ptr<const UsTaxRulePackCalculator> calculator) {
  // The count runs over all years together, so one year with many differing facts can use up the
  // room of the others.
  if (size_ >= capacity_) return nullptr;
  ++size_;
  return &byYear_[facts.year].emplace_back(Kept{facts, std::move(calculator)});
}

UsYearTaxCalculatorMemos::Lease UsYearTaxCalculatorMemos::lend() {
  {
    const std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<UsYearTaxCalculatorMemo> memo = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(memo));
    }
  }
  // Built after the lock is released, so that other runs need not wait for it.
  return Lease(*this, std::make_unique<UsYearTaxCalculatorMemo>(capacityPerMemo_));
}

void UsYearTaxCalculatorMemos::giveBack(std::unique_ptr<UsYearTaxCalculatorMemo> memo) {
  const std::lock_guard lock(mutex_);
  idle_.push_back(std::move(memo));
}

}  // namespace kestrova::engine
