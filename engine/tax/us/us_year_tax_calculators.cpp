/*
 * Hands one simulation run a tax calculator for each year it asks about, building as little as
 * possible. A request tries the calculator the run last had for the year, then the memo the run
 * has on loan, and builds a new one last. A new calculator needs the year's household, then the
 * law for that household's inflation and filing statuses. The contribution limit query takes the
 * same household and law without making a calculator. The memo outlasts the run, while the slots
 * by year belong to the run alone.
 */
#include "engine/tax/us/us_year_tax_calculators.h"

#include <utility>

namespace kestrova::engine {

// The run refers to this source's memos and to the set-up's calculator, so both must outlive it.
std::unique_ptr<YearTaxCalculators> UsYearTaxCalculatorSource::forRun() const {
  return std::make_unique<UsYearTaxCalculators>(setUpCalculator_, memos_);
}

TaxCalculatorPtr UsYearTaxCalculators::calculatorForYear(TaxYearContextFacts facts, const YearContributions* added,
                                                         const std::optional<UserAccountContext>& household) {
  const TaxContext& base = setUpCalculator_.context();
  const int64_t year = facts.year;
  const std::optional<int64_t> latestYear = calculatorsByYear_.latestYear();
  // Only a year newer than all before it releases anything: with 2029 the latest, asking for 2030
  // drops 2028 and older and keeps 2029.
  if (!latestYear || year > *latestYear) releaseYearsBefore(year - 1);
  // The facts are checked before their contributions are made, which takes allocations.
  const auto hold = [&](const TaxYearContextFacts& others,
                        const std::optional<RetirementContributions>& contributions) {
    return sameApartFromContributions(others, facts) &&
           contributionsHold(contributions, base.perUserRetirementContributions, added);
  };
  YearCalculator& last = calculatorsByYear_[year];
  if (last.calculator && hold(last.facts, last.contributions())) return last.calculator;
  UsYearTaxCalculatorMemo& memo = memo_.memo();
  const UsYearTaxCalculatorMemo::Kept* kept = memo.findKept(year, [&hold](const TaxYearContextFacts& keptFacts) {
    return hold(keptFacts, keptFacts.retirementContributions);
  });
  // A hit leaves the added contributions out of `facts`, so `last.kept` must be set below for the
  // next comparison to see them.
  if (kept) {
    last.calculator = kept->calculator;
  } else {
    if (added) facts.retirementContributions = withContributionsAdded(base.perUserRetirementContributions, *added);
    const UsYearTaxHousehold& yearHousehold = householdForYear(year, household);
    // This copies the pointer out of the year's slot, so the move into the calculator leaves the
    // slot's law in place for later calls.
    std::shared_ptr<const UsTaxLaw> law = lawForYear(year, taxInflationForYear(yearHousehold.context, facts),
                                                     filingStatusesReadInYear(yearHousehold.context, facts));
    last.calculator = std::make_shared<const UsTaxRulePackCalculator>(yearHousehold.context, facts, std::move(law),
                                                                      yearHousehold.figures, memo.irmaaCoverages());
    // A full memo keeps nothing and gives null; the contributions in `last.facts` then count.
    // `facts` is moved away only below, because the memo still reads it here.
    kept = memo.keep(facts, last.calculator);
  }
  last.kept = kept ? &kept->facts : nullptr;
  last.facts = std::move(facts);
  return last.calculator;
}

std::optional<double> UsYearTaxCalculators::retirementContributionLimitFor(
    const std::string& userId, int64_t year, const std::optional<UserAccountContext>& household,
    const std::function<TaxYearContextFacts()>& lawFacts) {
  const TaxContext& yearContext = householdForYear(year, household).context;
  const std::optional<UserAccountContext>& members = yearContext.userAccountContext;
  if (!members) return std::nullopt;
  const UserProfile* owner = members->byIdIn(userId);
  if (owner == nullptr) return std::nullopt;
  // Asked for only once the owner is found, as working out the facts is left to the caller's
  // function.
  const TaxYearContextFacts facts = lawFacts();
  const std::shared_ptr<const UsTaxLaw>& law =
      lawForYear(year, taxInflationForYear(yearContext, facts), filingStatusesReadInYear(yearContext, facts));
  return law->retirementContributionLimitFor(owner->ageAtYearEnd(year), year);
}

const UsYearTaxHousehold& UsYearTaxCalculators::householdForYear(int64_t year,
                                                                 const std::optional<UserAccountContext>& household) {
  // The function runs only when the memo has no household for the year, so callers must pass the
  // same household for a year each time.
  return memo_.memo().householdForYear(year, [&] {
    // The figures are the household's own; without one the calculator works out those of its
    // context's household.
    return UsYearTaxHousehold{.context = householdContextForYear(setUpCalculator_.context(), household),
                              .figures = household ? UsHouseholdYear::of(household, year) : nullptr};
  });
}

void UsYearTaxCalculators::releaseYearsBefore(int64_t year) {
  // Calculators already handed out live on through their shared pointers, and so do the laws they
  // hold.
  calculatorsByYear_.eraseBefore(year);
  lawsByYear_.eraseBefore(year);
}

const std::shared_ptr<const UsTaxLaw>& UsYearTaxCalculators::lawForYear(int64_t year, const TaxInflation& inflation,
                                                                        TaxFilingStatusSet filingStatuses) {
  // The inflation must be equal, but more statuses than needed will do: a law for single and joint
  // filers serves a request for joint alone.
  const auto serves = [&](const UsTaxLaw& law) {
    return law.inflation() == inflation && law.filingStatuses().containsAll(filingStatuses);
  };
  // The result refers to this slot, so a later call for the year with other inflation or statuses
  // can change what the caller sees.
  std::shared_ptr<const UsTaxLaw>& law = lawsByYear_[year];
  if (law && serves(*law)) return law;
  // An earlier run's calculator of the year under the same inflation has carried its packs.
  const auto servingLaw = [&serves](const UsTaxRulePackCalculator& calculator) { return serves(*calculator.law()); };
  if (const std::shared_ptr<const UsTaxRulePackCalculator> kept = memo_.memo().findForYear(year, servingLaw)) {
    law = kept->law();
  } else {
    law = std::make_shared<const UsTaxLaw>(lawSources(), inflation, filingStatuses);
  }
  return law;
}

const std::shared_ptr<const UsTaxLaw::Sources>& UsYearTaxCalculators::lawSources() {
  // Copied at first need, so a run whose laws all come from the memo makes no copy.
  if (!lawSources_) lawSources_ = std::make_shared<const UsTaxLaw::Sources>(*setUpCalculator_.law()->sources());
  return lawSources_;
}

}  // namespace kestrova::engine
