#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/year_slots.h"
#include "engine/state/tax_filing_status_set.h"
#include "engine/state/user_account_context.h"
#include "engine/tax/tax_inflation.h"
#include "engine/tax/tax_year_context.h"
#include "engine/tax/us/us_tax_law.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"
#include "engine/tax/us/us_year_tax_calculator_memo.h"
#include "engine/tax/year_contributions.h"
#include "engine/tax/year_tax_calculators.h"

namespace kestrova::engine {

// The United States calculators of one set-up's tax years: each year's calculator is the set-up's
// calculator on the year's household and facts. Keeps the memos of the calculators its runs built,
// lent to one run at a time. Valid no longer than the set-up's calculator.
class UsYearTaxCalculatorSource final : public YearTaxCalculatorSource {
 public:
  explicit UsYearTaxCalculatorSource(const UsTaxRulePackCalculator& setUpCalculator)
      : setUpCalculator_(setUpCalculator) {}

  std::unique_ptr<YearTaxCalculators> forRun() const override;

 private:
  const UsTaxRulePackCalculator& setUpCalculator_;
  // Shared by the runs, which may run on several threads; each run has a memo to itself.
  mutable UsYearTaxCalculatorMemos memos_;
};

// One run's United States calculators by tax year. A year's last calculator is handed out again
// while the facts of its context are the same, so that its caches carry over; a new context takes
// the calculator an earlier run of the set-up built for the same facts, if the memo keeps one.
class UsYearTaxCalculators final : public YearTaxCalculators {
 public:
  // Takes a memo of `memos` until it goes.
  UsYearTaxCalculators(const UsTaxRulePackCalculator& setUpCalculator, UsYearTaxCalculatorMemos& memos)
      : setUpCalculator_(setUpCalculator), memo_(memos.lend()) {}

  TaxCalculatorPtr calculatorForYear(TaxYearContextFacts facts, const YearContributions* added,
                                     const std::optional<UserAccountContext>& household) override;
  std::optional<double> retirementContributionLimitFor(const std::string& userId, int64_t year,
                                                       const std::optional<UserAccountContext>& household,
                                                       const std::function<TaxYearContextFacts()>& lawFacts) override;

 private:
  // The last calculator made for a year and the facts of its context.
  struct YearCalculator {
    // Its contributions count only when the memo keeps no facts of the calculator.
    TaxYearContextFacts facts;
    // The memo's facts of the calculator, whose contributions then stand for those of `facts`.
    const TaxYearContextFacts* kept = nullptr;
    std::shared_ptr<const UsTaxRulePackCalculator> calculator;

    const std::optional<RetirementContributions>& contributions() const {
      return kept ? kept->retirementContributions : facts.retirementContributions;
    }
  };

  // The year's law when it has `inflation` and the rules of `filingStatuses`, else one that
  // becomes the year's: the law of such a calculator the memo keeps for the year, or a new one of
  // the set-up calculator's repository and shared packs for those statuses, which a run under its
  // own inflation then scales alone.
  const std::shared_ptr<const UsTaxLaw>& lawForYear(int64_t year, const TaxInflation& inflation,
                                                    TaxFilingStatusSet filingStatuses);
  // The year's household, kept in the memo: the first run of a memo to ask makes it from the
  // set-up calculator's context and `household`, the year's.
  const UsYearTaxHousehold& householdForYear(int64_t year, const std::optional<UserAccountContext>& household);
  // The sources of the set-up calculator's law, copied once for the laws this run makes.
  const std::shared_ptr<const UsTaxLaw::Sources>& lawSources();
  // Lets go of the calculators and laws of the years before `year`. A run moves on year by year
  // and only the year before the newest still settles, so a run under its own inflation holds two
  // years' laws, not every year's: with several workers each run's memory then stays within its
  // share of the processor's cache. A year asked again is built again, alike.
  void releaseYearsBefore(int64_t year);

  const UsTaxRulePackCalculator& setUpCalculator_;
  // Declared first, so that the memo goes back to the source only when this run is done with its
  // calculators.
  UsYearTaxCalculatorMemos::Lease memo_;
  YearSlots<YearCalculator> calculatorsByYear_;
  // The law each tax year last had: the year's calculators under the same inflation share it.
  YearSlots<std::shared_ptr<const UsTaxLaw>> lawsByYear_;
  std::shared_ptr<const UsTaxLaw::Sources> lawSources_;
};

}  // namespace kestrova::engine
