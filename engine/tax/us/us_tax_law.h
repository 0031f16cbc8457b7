#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/state/tax_filing_status_set.h"
#include "engine/tax/rules/projected_tax_rule_packs.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_inflation.h"
#include "engine/tax/tax_rule_pack_repository.h"

namespace kestrova::engine {

// The law the United States calculators read under one inflation: a repository's packs, each
// carried into its year at that inflation on first use and kept. What a pack becomes depends on
// nothing else, so every calculator of one run under the same inflation, whatever its household
// or contributions, may share one law, if it reads the rules of no other filing statuses than
// the law's; a law and its calculators belong to one thread at a time.
class UsTaxLaw {
 public:
  // Where a law's packs come from. Laws of other runs and inflations may share the sources, or
  // only their projected packs.
  struct Sources {
    TaxRulePackRepository repository;
    std::shared_ptr<ProjectedTaxRulePacks> projectedPacks;
  };

  UsTaxLaw(TaxRulePackRepository repository, std::shared_ptr<ProjectedTaxRulePacks> projectedPacks,
           TaxInflation inflation);
  // A run makes a law each year: sharing one copy of the sources copies no folder name and
  // writes no reference count of the projected packs, which every worker's laws hold. Its
  // readers read the rules of `filingStatuses` only: a pack carried for this law alone may hold
  // no others.
  UsTaxLaw(std::shared_ptr<const Sources> sources, TaxInflation inflation,
           TaxFilingStatusSet filingStatuses = TaxFilingStatusSet::all());

  const std::shared_ptr<const Sources>& sources() const { return sources_; }
  const TaxRulePackRepository& repository() const { return sources_->repository; }
  const std::shared_ptr<ProjectedTaxRulePacks>& projectedPacks() const { return sources_->projectedPacks; }
  const TaxInflation& inflation() const { return inflation_; }
  TaxFilingStatusSet filingStatuses() const { return filingStatuses_; }

  // The pack of a jurisdiction and year, carried into the year when it is older.
  std::shared_ptr<const TaxRulePack> rulePackForYear(
      int64_t year, const std::optional<std::string>& regionCode = std::nullopt,
      const std::optional<std::string>& localityCode = std::nullopt) const;
  // The traditional 401(k) limit of someone `age` at the end of `year`; none when the year's
  // federal pack sets none.
  std::optional<double> retirementContributionLimitFor(int64_t age, int64_t year) const;

 private:
  std::shared_ptr<const Sources> sources_;
  TaxInflation inflation_;
  TaxFilingStatusSet filingStatuses_;
  // A pack carried into its year, with the codes it was first asked by.
  struct CarriedPack {
    int64_t year;
    std::optional<std::string> regionCode;
    std::optional<std::string> localityCode;
    std::shared_ptr<const TaxRulePack> pack;
  };
  // Entries are added and never removed. A law carries a pack or two for each of its one or two
  // years: a list searched in place spares a map's node and upper-cased copies of the codes.
  mutable std::vector<CarriedPack> packs_;
};

}  // namespace kestrova::engine
