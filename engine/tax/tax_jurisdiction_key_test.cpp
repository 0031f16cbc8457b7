#include "engine/tax/tax_jurisdiction_key.h"

#include <gtest/gtest.h>

#include "engine/tax/tax_residency.h"

namespace kestrova::engine {
namespace {

using OptionalText = std::optional<std::string>;

TEST(TaxJurisdictionKeyTest, NormalizesComponentsAndStorageKey) {
  const struct {
    std::string country;
    OptionalText region;
    OptionalText locality;
    OptionalText expectedRegion;
    OptionalText expectedLocality;
    std::string storageKey;
  } cases[] = {
      {" us ", "\tca ", std::nullopt, "CA", std::nullopt, "US-CA"},
      {"US", "NY", " ", "NY", std::nullopt, "US-NY"},
      {"us", " ny ", " nyc ", "NY", "NYC", "US-NY-NYC"},
      // An empty region is the federal level even with a locality.
      {"US", " ", "NYC", "", "NYC", "US"},
      {"US", std::nullopt, "NYC", std::nullopt, "NYC", "US"},
  };
  for (const auto& c : cases) {
    const auto key = TaxJurisdictionKey::normalized(c.country, c.region, c.locality);
    EXPECT_EQ(key.country(), "US") << c.storageKey;
    EXPECT_EQ(key.region(), c.expectedRegion) << c.storageKey;
    EXPECT_EQ(key.locality(), c.expectedLocality) << c.storageKey;
    EXPECT_EQ(key.storageKey(), c.storageKey);
  }
}

TEST(TaxJurisdictionKeyTest, EqualityComparesNormalizedComponents) {
  EXPECT_EQ(TaxJurisdictionKey::normalized("us", "ca"), TaxJurisdictionKey::normalized("US", "CA"));
  EXPECT_NE(TaxJurisdictionKey::normalized("US", std::nullopt), TaxJurisdictionKey::normalized("US", ""));
  EXPECT_NE(TaxJurisdictionKey::normalized("US", "NY"), TaxJurisdictionKey::normalized("US", "NY", "NYC"));
}

TEST(TaxResidencyTest, NormalizedTrimsUpperCasesAndDropsBlankLocality) {
  const auto full = TaxResidency{" usa ", " ny ", " ny-nyc "}.normalized();
  EXPECT_EQ(full.countryCode, "USA");
  EXPECT_EQ(full.regionCode, "NY");
  EXPECT_EQ(full.localityCode, "NY-NYC");

  const auto blank = TaxResidency{"us", "  ", "  "}.normalized();
  EXPECT_EQ(blank.regionCode, "");
  EXPECT_EQ(blank.localityCode, std::nullopt);

  const auto absent = TaxResidency{"us", std::nullopt, std::nullopt}.normalized();
  EXPECT_EQ(absent.regionCode, std::nullopt);
}

}  // namespace
}  // namespace kestrova::engine
