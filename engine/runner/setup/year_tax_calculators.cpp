/*
 * Lets runs reuse tax calculators already made for the same year and facts. A run borrows a memo
 * with lend, looks calculators up by their facts and enters new ones with keep. A memo handed to
 * giveBack joins the idle list, which lend draws on before making another.
 */
#include "engine/runner/setup/year_tax_calculators.h"

#include <utility>

namespace kestrova::engine {

TaxCalculatorPtr YearTaxCalculatorMemo::find(const TaxYearContextFacts& facts) const {
  // Runs under random inflation differ in the factor: compared first, it spares comparing the
  // rest of every calculator kept for the year.
  const Kept* kept = findKept(facts.year, [&facts](const TaxYearContextFacts& keptFacts) {
    return keptFacts.taxInflationFactor == facts.taxInflationFactor && keptFacts == facts;
  });
  return kept ? kept->calculator : nullptr;
}

const YearTaxCalculatorMemo::Kept* YearTaxCalculatorMemo::keep(const TaxYearContextFacts& facts,
                                                               TaxCalculatorPtr calculator) {
  // A full memo stores nothing and returns null: with a capacity of 2, the third keep leaves the
  // first two in place.
  if (size_ >= capacity_) return nullptr;
  ++size_;
  return &byYear_[facts.year].emplace_back(Kept{facts, std::move(calculator)});
}

YearTaxCalculatorMemos::Lease YearTaxCalculatorMemos::lend() {
  {
    const std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<YearTaxCalculatorMemo> memo = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(memo));
    }
  }
  // Built after the lock is released, since the mutex guards only the idle list.
  return Lease(*this, std::make_unique<YearTaxCalculatorMemo>(capacityPerMemo_));
}

void YearTaxCalculatorMemos::giveBack(std::unique_ptr<YearTaxCalculatorMemo> memo) {
  const std::lock_guard lock(mutex_);
  idle_.push_back(std::move(memo));
}

}  // namespace kestrova::engine
