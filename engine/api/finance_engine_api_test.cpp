#include "engine/api/finance_engine_api.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "engine/tax/tax_configuration_error.h"
#include "engine/tax/temp_rule_pack_folder.h"

namespace kestrova::engine {
namespace {

TEST(FinanceEngineApiTest, ListsLocalJurisdictionsByRegionThenName) {
  const TempRulePackFolder folder;
  folder.writeManifest(R"({"current_year": 2025, "jurisdictions": [{"country": "US"}], "local_jurisdictions": [
    {"country": "US", "region": "md", "locality": "BAL", "name": "Baltimore City", "locality_type": "city"},
    {"country": "US", "region": "MD", "locality": "ALL", "name": "Allegany", "locality_type": "county"},
    {"country": "US", "region": "DE", "locality": "WIL", "name": "Wilmington", "locality_type": "city"},
    {"country": "US", "region": "MD", "locality": "ann", "name": "anne Arundel", "locality_type": "county"}]})");
  const auto entries = FinanceEngineApi::listLocalTaxJurisdictions(folder.path());
  static_assert(std::is_const_v<decltype(FinanceEngineApi::listLocalTaxJurisdictions(folder.path()))>);
  ASSERT_EQ(entries.size(), 4u);
  // Byte order: upper-case names before lower-case ones.
  EXPECT_EQ(entries[0].name, "Wilmington");
  EXPECT_EQ(entries[1].name, "Allegany");
  EXPECT_EQ(entries[2].name, "Baltimore City");
  EXPECT_EQ(entries[2].key.storageKey(), "US-MD-BAL");
  EXPECT_EQ(entries[3].name, "anne Arundel");
}

TEST(FinanceEngineApiTest, ListingPassesOnManifestErrors) {
  const TempRulePackFolder folder;
  EXPECT_THROW(FinanceEngineApi::listLocalTaxJurisdictions(folder.path()), MissingTaxRulePackError);
  folder.writeManifest(R"({"current_year": 2025, "jurisdictions": [], "local_jurisdictions": [{"country": "US"}]})");
  try {
    FinanceEngineApi::listLocalTaxJurisdictions(folder.path());
    ADD_FAILURE() << "no error for a local entry without region";
  } catch (const TaxConfigurationError& error) {
    EXPECT_STREQ(error.what(), "Invalid tax rule pack manifest: Manifest local jurisdiction entry missing region");
  }
}

}  // namespace
}  // namespace kestrova::engine
