#include "engine/tax/us/us_tax_law.h"

#include <utility>

#include "engine/tax/tax_code_text.h"

namespace kestrova::engine {

UsTaxLaw::UsTaxLaw(TaxRulePackRepository repository, std::shared_ptr<ProjectedTaxRulePacks> projectedPacks,
                   TaxInflation inflation)
    : UsTaxLaw(std::make_shared<const Sources>(Sources{std::move(repository), std::move(projectedPacks)}), inflation) {}

UsTaxLaw::UsTaxLaw(std::shared_ptr<const Sources> sources, TaxInflation inflation, TaxFilingStatusSet filingStatuses)
    : sources_(std::move(sources)), inflation_(inflation), filingStatuses_(filingStatuses) {}

std::shared_ptr<const TaxRulePack> UsTaxLaw::rulePackForYear(int64_t year, const std::optional<std::string>& regionCode,
                                                             const std::optional<std::string>& localityCode) const {
  const auto upper = [](const std::optional<std::string>& code) {
    return code ? std::optional<std::string>(toUpperAscii(*code)) : std::nullopt;
  };
  UsRulePackKey key{upper(regionCode), upper(localityCode), year};
  if (auto found = packs_.find(key); found != packs_.end()) return found->second;
  auto pack = sources_->projectedPacks->rulePackInYear(
      sources_->repository, year, regionCode, localityCode,
      [&](int64_t packYear) { return inflation_.factorBetween(packYear, year); }, filingStatuses_);
  return packs_.emplace(std::move(key), std::move(pack)).first->second;
}

std::optional<double> UsTaxLaw::retirementContributionLimitFor(int64_t age, int64_t year) const {
  const auto pack = rulePackForYear(year);
  if (!pack->retirement || !pack->retirement->traditional401k()) return std::nullopt;
  return pack->retirement->traditional401k()->limitForAge(age);
}

}  // namespace kestrova::engine
