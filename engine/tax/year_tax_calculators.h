#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/state/user_account_context.h"
#include "engine/tax/tax_calculator.h"
#include "engine/tax/tax_year_context.h"
#include "engine/tax/year_contributions.h"

namespace kestrova::engine {

// The calculators of a household's tax years, as one run asks for them: each year's calculator on
// that year's context, and the contribution limits of the year's law. Belongs to one run.
class YearTaxCalculators {
 public:
  virtual ~YearTaxCalculators() = default;

  // The calculator of the year of `facts`, whose contributions are left empty: the run added
  // `added` in the year (null: nothing), and `household` is the year's household. The run gets
  // the same calculator back while the facts hold, so that its caches carry over. Valid no longer
  // than the source of this run's calculators.
  virtual TaxCalculatorPtr calculatorForYear(TaxYearContextFacts facts, const YearContributions* added,
                                             const std::optional<UserAccountContext>& household) = 0;
  // The traditional 401(k) limit of the member `userId` in the year of `household`, from the
  // year's law as the year's calculator would read it under the facts `lawFacts` gives, asked
  // only when the member is in the household; none for someone not in it or when the law sets none.
  virtual std::optional<double> retirementContributionLimitFor(
      const std::string& userId, int64_t year, const std::optional<UserAccountContext>& household,
      const std::function<TaxYearContextFacts()>& lawFacts) = 0;
};

// Where the runs of one set-up take their YearTaxCalculators: each run its own, which may take
// what earlier runs of the set-up built. Runs on several threads may ask at once.
class YearTaxCalculatorSource {
 public:
  virtual ~YearTaxCalculatorSource() = default;

  // The calculators of one run, which ends before the source goes.
  virtual std::unique_ptr<YearTaxCalculators> forRun() const = 0;
};

}  // namespace kestrova::engine
