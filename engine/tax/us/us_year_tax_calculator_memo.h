#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/tax/tax_context.h"
#include "engine/tax/tax_year_context.h"
#include "engine/tax/us/us_federal_surtaxes.h"
#include "engine/tax/us/us_household_year.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"

namespace kestrova::engine {

// Where every calculator of one tax year starts, alike in all runs of a set-up: the context of
// the year's household before the run's facts, and that household's figures.
struct UsYearTaxHousehold {
  TaxContext context;
  std::shared_ptr<const UsHouseholdYear> figures;
};

// Tax-year calculators by the facts of their context, kept from one run of a set-up to the next:
// a run that meets the facts of an earlier run takes that calculator, caches and all, instead of
// building the year's law again. The facts need not name the household: the set-up fixes it for
// each year, alike for all its runs. A calculator's caches grow as it is used, so one run at a time
// uses a memo. It keeps at most `capacity` calculators, so that runs whose facts differ each time
// (random markets) build the rest themselves and memory stays bounded. Those runs' calculators
// share the Medicare coverage it keeps, which is the household's by year as well.
class UsYearTaxCalculatorMemo {
 public:
  // A calculator and the facts it was kept for, which stay where they are while the memo lives.
  struct Kept {
    TaxYearContextFacts facts;
    std::shared_ptr<const UsTaxRulePackCalculator> calculator;
  };

  explicit UsYearTaxCalculatorMemo(size_t capacity) : capacity_(capacity) {}

  // The calculator kept for exactly these facts, or null.
  std::shared_ptr<const UsTaxRulePackCalculator> find(const TaxYearContextFacts& facts) const;
  // The first kept for `year` whose facts `hold`, or null.
  template <typename Hold>
  const Kept* findKept(int64_t year, Hold hold) const {
    const auto found = byYear_.find(year);
    if (found == byYear_.end()) return nullptr;
    for (const Kept& kept : found->second) {
      if (hold(kept.facts)) return &kept;
    }
    return nullptr;
  }
  // Keeps `calculator` for `facts` while there is room; null when there is none.
  const Kept* keep(const TaxYearContextFacts& facts, std::shared_ptr<const UsTaxRulePackCalculator> calculator);
  // The first calculator kept for `year` that `matches`, or null.
  template <typename Matches>
  std::shared_ptr<const UsTaxRulePackCalculator> findForYear(int64_t year, Matches matches) const {
    const auto found = byYear_.find(year);
    if (found == byYear_.end()) return nullptr;
    for (const Kept& kept : found->second) {
      if (matches(*kept.calculator)) return kept.calculator;
    }
    return nullptr;
  }
  // The coverage for the calculators the runs using this memo make.
  const std::shared_ptr<IrmaaCoverages>& irmaaCoverages() const { return irmaaCoverages_; }
  // The household of `year`, which `make` gives the first time: kept for every year, apart from
  // the calculators, so that a run under its own inflation copies the year's household only once.
  template <typename Make>
  const UsYearTaxHousehold& householdForYear(int64_t year, Make make) {
    auto found = households_.find(year);
    if (found == households_.end()) found = households_.emplace(year, make()).first;
    return found->second;
  }

 private:
  size_t capacity_;
  size_t size_ = 0;
  std::shared_ptr<IrmaaCoverages> irmaaCoverages_ = std::make_shared<IrmaaCoverages>();
  // A deque, so that what it keeps stays in place as it grows.
  std::unordered_map<int64_t, std::deque<Kept>> byYear_;
  std::unordered_map<int64_t, UsYearTaxHousehold> households_;
};

// The memos of one set-up, lent to its runs one each, so that runs on several threads never
// share one. Only lending and giving back take the lock; a run uses its memo alone.
class UsYearTaxCalculatorMemos {
 public:
  // A memo lent to one run, given back when the lease ends.
  class Lease {
   public:
    Lease(UsYearTaxCalculatorMemos& owner, std::unique_ptr<UsYearTaxCalculatorMemo> memo)
        : owner_(&owner), memo_(std::move(memo)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { owner_->giveBack(std::move(memo_)); }

    UsYearTaxCalculatorMemo& memo() const { return *memo_; }

   private:
    UsYearTaxCalculatorMemos* owner_;
    std::unique_ptr<UsYearTaxCalculatorMemo> memo_;
  };

  explicit UsYearTaxCalculatorMemos(size_t capacityPerMemo = 256) : capacityPerMemo_(capacityPerMemo) {}

  // An idle memo, or a new empty one when every memo is lent.
  Lease lend();

 private:
  void giveBack(std::unique_ptr<UsYearTaxCalculatorMemo> memo);

  size_t capacityPerMemo_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<UsYearTaxCalculatorMemo>> idle_;
};

}  // namespace kestrova::engine
