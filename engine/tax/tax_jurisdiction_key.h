#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::engine {

// The normalized name of one tax jurisdiction: a country's federal level, a state, or a
// locality inside a state. Built only through normalized(), so no component carries
// surrounding white space or lower-case letters.
class TaxJurisdictionKey {
 public:
  // The region is absent when absent; a blank region becomes the empty text, which storageKey
  // treats as the federal level. A blank locality becomes absent. `locality` is the locality
  // alone ("NYC"), not a full locality code.
  static TaxJurisdictionKey normalized(std::string_view country, const std::optional<std::string>& region,
                                       const std::optional<std::string>& locality = std::nullopt);

  const std::string& country() const { return country_; }
  const std::optional<std::string>& region() const { return region_; }
  const std::optional<std::string>& locality() const { return locality_; }

  // "US" for the federal level, "US-CA" for a state, "US-NY-NYC" for a locality.
  std::string storageKey() const;
  // "NY-NYC" when both region and locality are present.
  std::optional<std::string> qualifiedLocalityCode() const;

  // Codes end up in rule-pack paths: a region must be two letters A-Z (or absent or empty, the
  // federal level) and a locality letters A-Z, digits and underscores.
  bool hasValidCodes() const;
  // UnsupportedTaxJurisdictionError naming the storage key unless hasValidCodes().
  void requireValidCodes() const;
  // The error of a jurisdiction that no calculator serves.
  std::string unsupportedMessage() const;

  // An absent component equals only an absent component.
  bool operator==(const TaxJurisdictionKey& other) const = default;

 private:
  TaxJurisdictionKey(std::string country, std::optional<std::string> region, std::optional<std::string> locality);

  std::string country_;
  std::optional<std::string> region_;
  std::optional<std::string> locality_;
};

}  // namespace kestrova::engine
