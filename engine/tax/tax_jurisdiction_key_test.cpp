#include "engine/tax/tax_jurisdiction_key.h"

#include <gtest/gtest.h>

#include <vector>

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

// Codes already in their normal form are kept as they are; each case below differs from that
// form in one place only, which the normalization must still see.
TEST(TaxResidencyTest, NormalizedSeesEveryCodeThatIsNotInNormalForm) {
  struct Case {
    const char* name;
    TaxResidency residency;
    TaxResidency expected;
  };
  const std::vector<Case> cases{
      {"already normal", {"US", "NY", "NY-NYC"}, {"US", "NY", "NY-NYC"}},
      {"no region nor locality", {"USA", std::nullopt, std::nullopt}, {"USA", std::nullopt, std::nullopt}},
      {"empty region stays empty", {"US", "", std::nullopt}, {"US", "", std::nullopt}},
      {"lower case in the country only", {"Us", "CA", std::nullopt}, {"US", "CA", std::nullopt}},
      {"lower case in the region only", {"US", "cA", std::nullopt}, {"US", "CA", std::nullopt}},
      {"lower case at the locality's end", {"US", "NY", "NY-NYc"}, {"US", "NY", "NY-NYC"}},
      {"empty locality is dropped", {"US", "NY", ""}, {"US", "NY", std::nullopt}},
      {"trailing blank in the region", {"US", "CA ", std::nullopt}, {"US", "CA", std::nullopt}},
      {"leading tab in the country", {"\tUS", "CA", std::nullopt}, {"US", "CA", std::nullopt}},
      {"no-break space after the locality", {"US", "NY", "NY-NYC\u00A0"}, {"US", "NY", "NY-NYC"}},
      {"ideographic space before the region", {"US", "\u3000CA", std::nullopt}, {"US", "CA", std::nullopt}},
  };
  for (const Case& c : cases) {
    const TaxResidency normalized = c.residency.normalized();
    EXPECT_EQ(normalized.countryCode, c.expected.countryCode) << c.name;
    EXPECT_EQ(normalized.regionCode, c.expected.regionCode) << c.name;
    EXPECT_EQ(normalized.localityCode, c.expected.localityCode) << c.name;
  }
}

}  // namespace
}  // namespace kestrova::engine
