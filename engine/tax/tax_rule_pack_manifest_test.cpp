/*
 * Checks how manifest JSON is read, both the values produced and the errors raised. Each test
 * parses literal JSON text and passes it to TaxRulePackManifest::fromJson, so no files on disk are
 * needed. Successful reads are compared through normalized keys and serialized entries, failures
 * through the exception type and, for format errors, the exact message.
 */
#include "engine/tax/tax_rule_pack_manifest.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(TaxRulePackManifestTest, ReadsJurisdictionsAndTrimmedLocalEntries) {
  // The input mixes odd but accepted forms: a fractional year, an unknown key, a null region,
  // mixed case and stray spaces.
  const auto manifest = TaxRulePackManifest::fromJson(Json::parse(R"({
    "current_year": 2025.9, "other": 1,
    "jurisdictions": [{"country": "US", "region": null}, {"country": "us", "region": " ca "}, {"country": " "}],
    "local_jurisdictions": [
      {"country": " us", "region": "ny ", "locality": " nyc ", "name": " New York City ", "locality_type": " City "}]
  })"));
  // The fraction is cut off, not rounded: 2025.9 would round to 2026.
  EXPECT_EQ(manifest.currentYear, 2025);
  ASSERT_EQ(manifest.jurisdictions.size(), 3u);
  EXPECT_EQ(manifest.jurisdictions[0], TaxJurisdictionKey::normalized("US", std::nullopt));
  // Spaces and case are normalized, so "us" with " ca " becomes "US-CA".
  EXPECT_EQ(manifest.jurisdictions[1].storageKey(), "US-CA");
  // A blank country is text that is not empty, so it passes.
  EXPECT_EQ(manifest.jurisdictions[2].country(), "");
  ASSERT_EQ(manifest.localJurisdictions.size(), 1u);
  // The dump shows the difference between codes and labels: "nyc" is put in upper case, while the
  // name and locality type are only trimmed.
  EXPECT_EQ(manifest.localJurisdictions[0].toJson().dump(),
            R"({"country":"US","region":"NY","locality":"NYC","name":"New York City","locality_type":"City"})");
}

TEST(TaxRulePackManifestTest, AbsentOrNullLocalJurisdictionsMeanNone) {
  // The first text leaves the key out and the second sets it to null. Both also show that an empty
  // jurisdictions list is accepted.
  for (const char* text : {R"({"current_year": 2025, "jurisdictions": []})",
                           R"({"current_year": 2025, "jurisdictions": [], "local_jurisdictions": null})"}) {
    EXPECT_TRUE(TaxRulePackManifest::fromJson(Json::parse(text)).localJurisdictions.empty()) << text;
  }
}

TEST(TaxRulePackManifestTest, FormatErrorsNameTheFirstBadValue) {
  // An unfinished document that already holds a valid country. The cases that use it append the
  // remaining fields and the closing brackets, so that just one field is bad.
  const std::string locals =
      R"({"current_year": 2025, "jurisdictions": [], "local_jurisdictions": [{"country": "US", )";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {R"({"jurisdictions": []})", "Tax rule pack manifest missing current_year"},
      {R"({"current_year": "2025", "jurisdictions": []})", "Tax rule pack manifest missing current_year"},
      {R"({"current_year": 2025})", "Tax rule pack manifest missing jurisdictions"},
      {R"({"current_year": 2025, "jurisdictions": {}})", "Tax rule pack manifest missing jurisdictions"},
      {R"({"current_year": 2025, "jurisdictions": ["US"]})", "Manifest jurisdiction entry must be a map"},
      {R"({"current_year": 2025, "jurisdictions": [{"country": ""}]})", "Manifest jurisdiction entry missing country"},
      {R"({"current_year": 2025, "jurisdictions": [{"country": 1}]})", "Manifest jurisdiction entry missing country"},
      {R"({"current_year": 2025, "jurisdictions": [], "local_jurisdictions": {}})",
       "Manifest local_jurisdictions must be a list"},
      {R"({"current_year": 2025, "jurisdictions": [], "local_jurisdictions": [1]})",
       "Manifest local jurisdiction entry must be a map"},
      {R"({"current_year": 2025, "jurisdictions": [], "local_jurisdictions": [{"region": " "}]})",
       "Manifest local jurisdiction entry missing country"},
      {R"({"current_year": 2025, "jurisdictions": [], "local_jurisdictions": [{"country": "US", "region": " "}]})",
       "Manifest local jurisdiction entry missing region"},
      {locals + R"("region": "NY", "locality": "NYC", "name": " ", "locality_type": "city"}]})",
       "Manifest local jurisdiction entry missing name"},
      {locals + R"("region": "NY", "locality": "NYC", "name": "NYC", "locality_type": 3}]})",
       "Manifest local jurisdiction entry missing locality_type"},
      {locals + R"("region": "NY", "name": "NYC", "locality_type": "city"}]})",
       "Manifest local jurisdiction entry missing locality"},
  };
  // When several fields are bad, the expected message names the earliest in reading order: an
  // entry holding only a blank region is reported for its missing country.
  for (const auto& c : cases) {
    try {
      TaxRulePackManifest::fromJson(Json::parse(c.text));
      // Reached only when the read succeeds, which would otherwise let a bad input pass unnoticed.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message.c_str()) << c.text;
    }
  }
}

// These inputs raise TypeError, which the reader keeps for a region that is not text and for a top
// level that is not an object.
TEST(TaxRulePackManifestTest, RegionOfWrongKindAndNonObjectAreNotFormatErrors) {
  EXPECT_THROW(TaxRulePackManifest::fromJson(
                   Json::parse(R"({"current_year": 1, "jurisdictions": [{"country": "US", "region": 5}]})")),
               TypeError);
  EXPECT_THROW(TaxRulePackManifest::fromJson(Json::parse("[]")), TypeError);
}

}  // namespace
}  // namespace kestrova::engine
