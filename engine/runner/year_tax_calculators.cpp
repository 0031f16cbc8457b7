/*
 * Keeps tax calculators under their year and the facts they were stored with, so an equal request
 * can reuse one. A pool lends whole memos: a lent memo leaves the idle list, so the mutex covers
 * that list and not the lookups. A memo given back keeps its contents for the next borrower.
 */
#include "engine/runner/year_tax_calculators.h"

#include <utility>

namespace kestrova::engine {

TaxCalculatorPtr YearTaxCalculatorMemo::find(const TaxYearContextFacts& facts) const {
  const auto year = byYear_.find(facts.year);
  if (year == byYear_.end()) return nullptr;
  for (const Kept& kept : year->second) {
    // Runs under random inflation differ in the factor: compared first, it spares comparing the
    // rest of every calculator kept for the year.
    if (kept.facts.taxInflationFactor == facts.taxInflationFactor && kept.facts == facts) return kept.calculator;
  }
  return nullptr;
}

void YearTaxCalculatorMemo::keep(const TaxYearContextFacts& facts, TaxCalculatorPtr calculator) {
  // The capacity counts all years together; once it is reached, new calculators are dropped and
  // nothing is evicted.
  if (size_ >= capacity_) return;
  byYear_[facts.year].push_back({facts, std::move(calculator)});
  ++size_;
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
  return Lease(*this, std::make_unique<YearTaxCalculatorMemo>(capacityPerMemo_));
}

void YearTaxCalculatorMemos::giveBack(std::unique_ptr<YearTaxCalculatorMemo> memo) {
  const std::lock_guard lock(mutex_);
  idle_.push_back(std::move(memo));
}

}  // namespace kestrova::engine
