#include "engine/tax/us/us_tax_law.h"

#include <utility>

#include "engine/base/text.h"

namespace kestrova::engine {
namespace {

// Whether two codes name one jurisdiction as the repository reads them: absent alike, or equal
// once upper-cased.
bool sameCode(const std::optional<std::string>& code, const std::optional<std::string>& other) {
  if (!code || !other) return code.has_value() == other.has_value();
  return equalsIgnoringAsciiCase(*code, *other);
}

}  // namespace

UsTaxLaw::UsTaxLaw(TaxRulePackRepository repository, std::shared_ptr<ProjectedTaxRulePacks> projectedPacks,
                   TaxInflation inflation)
    : UsTaxLaw(std::make_shared<const Sources>(Sources{std::move(repository), std::move(projectedPacks)}), inflation) {}

UsTaxLaw::UsTaxLaw(std::shared_ptr<const Sources> sources, TaxInflation inflation, TaxFilingStatusSet filingStatuses)
    : sources_(std::move(sources)), inflation_(inflation), filingStatuses_(filingStatuses) {}

std::shared_ptr<const TaxRulePack> UsTaxLaw::rulePackForYear(int64_t year, const std::optional<std::string>& regionCode,
                                                             const std::optional<std::string>& localityCode) const {
  for (const CarriedPack& carried : packs_) {
    if (carried.year == year && sameCode(carried.regionCode, regionCode) &&
        sameCode(carried.localityCode, localityCode)) {
      return carried.pack;
    }
  }
  auto pack = sources_->projectedPacks->rulePackInYear(
      sources_->repository, year, regionCode, localityCode,
      [&](int64_t packYear) { return inflation_.factorBetween(packYear, year); }, filingStatuses_);
  // Room for the federal, state and local pack of a run's year at once.
  if (packs_.empty()) packs_.reserve(3);
  return packs_.emplace_back(CarriedPack{year, regionCode, localityCode, std::move(pack)}).pack;
}

std::optional<double> UsTaxLaw::retirementContributionLimitFor(int64_t age, int64_t year) const {
  const auto pack = rulePackForYear(year);
  if (!pack->retirement) return std::nullopt;
  const std::optional<RetirementContributionLimit>& limit = pack->retirement->traditional401k();
  if (!limit) return std::nullopt;
  return limit->limitForAge(age);
}

}  // namespace kestrova::engine
