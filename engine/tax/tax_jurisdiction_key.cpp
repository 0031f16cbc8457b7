#include "engine/tax/tax_jurisdiction_key.h"

#include <utility>

#include "engine/tax/locality_code.h"
#include "engine/tax/tax_code_text.h"

namespace kestrova::engine {

TaxJurisdictionKey::TaxJurisdictionKey(std::string country, std::optional<std::string> region,
                                       std::optional<std::string> locality)
    : country_(std::move(country)), region_(std::move(region)), locality_(std::move(locality)) {}

TaxJurisdictionKey TaxJurisdictionKey::normalized(std::string_view country, const std::optional<std::string>& region,
                                                  const std::optional<std::string>& locality) {
  return TaxJurisdictionKey(normalizedCode(country), normalizedOptionalCode(region), nonEmptyNormalizedCode(locality));
}

std::string TaxJurisdictionKey::storageKey() const {
  if (!region_ || region_->empty()) return country_;
  if (!locality_) return country_ + "-" + *region_;
  return country_ + "-" + *region_ + "-" + *locality_;
}

std::optional<std::string> TaxJurisdictionKey::qualifiedLocalityCode() const {
  if (!region_ || !locality_) return std::nullopt;
  return LocalityCode::format(*region_, *locality_);
}

}  // namespace kestrova::engine
