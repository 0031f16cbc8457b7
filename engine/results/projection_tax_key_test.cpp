/*
 * Checks tax keys from two sides: their JSON text, written and read back, and the mapping of tax
 * entity ids to keys in ProjectionPeriodSummaryBuilder. Most cases sit in tables that pair an
 * input with the expected key. Keys are compared with their own equality, so category, code and id
 * must all agree, and a code that is missing differs from one that is empty.
 */
#include "engine/results/projection_tax_key.h"

#include <gtest/gtest.h>

#include "engine/results/projection_period_summary_builder.h"

namespace kestrova::engine {
namespace {

using Category = ProjectionTaxCategory;

TEST(ProjectionTaxKeyTest, JsonKeysReadBackToEqualKeys) {
  struct Case {
    ProjectionTaxKey key;
    const char* jsonKey;
  };
  // The bare "state" and "local" rows have no code and must come back without one. The
  // "PA-PHILA_CITY" row shows that the underscore survives both changes of case.
  const Case cases[] = {
      {{Category::federalIncome}, "federalIncome"},
      {{Category::federalCapitalGains}, "federalCapitalGains"},
      {{Category::federalQualifiedDividend}, "federalQualifiedDividend"},
      {{Category::socialSecurity}, "socialSecurity"},
      {{Category::medicare}, "medicare"},
      {{Category::withholding}, "withholding"},
      {{Category::stateIncome, "CA"}, "stateCa"},
      {{Category::stateIncome}, "state"},
      {{Category::localIncome, "NY-NYC"}, "localNy-nyc"},
      {{Category::localIncome, "PA-PHILA_CITY"}, "localPa-phila_city"},
      {{Category::localIncome}, "local"},
      {{Category::other, std::nullopt, "usa_federal_niit_2026"}, "usa_federal_niit_2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.key.jsonKey(), c.jsonKey);
    // Printing the text names the failing row, as all rows share this line.
    EXPECT_EQ(ProjectionTaxKey::fromJsonKey(c.jsonKey), c.key) << c.jsonKey;
  }
}

TEST(ProjectionTaxKeyTest, OtherWithoutIdReadsBackWithItsKeyAsId) {
  // The key written here has neither code nor id, so its text is "other". The reader has no fixed
  // name for that word and keeps it as an id, so the key read back differs from the one written,
  // though both write the same text.
  const auto read = ProjectionTaxKey::fromJsonKey(ProjectionTaxKey{Category::other}.jsonKey());
  EXPECT_EQ(read, (ProjectionTaxKey{Category::other, std::nullopt, "other"}));
  EXPECT_EQ(read.jsonKey(), "other");
}

TEST(ProjectionTaxKeyTest, LocalKeysMustMatchTheWrittenShape) {
  // Only "local" + capital + lower-case letter + "-" + locality is a local key.
  EXPECT_EQ(ProjectionTaxKey::fromJsonKey("localny-nyc"),
            (ProjectionTaxKey{Category::other, std::nullopt, "localny-nyc"}));
  EXPECT_EQ(ProjectionTaxKey::fromJsonKey("localNyc"), (ProjectionTaxKey{Category::other, std::nullopt, "localNyc"}));
  // Unlike a local key, a state key has no shape to match: whatever follows the prefix is raised
  // to upper case, hyphen included.
  EXPECT_EQ(ProjectionTaxKey::fromJsonKey("stateNy-x"), (ProjectionTaxKey{Category::stateIncome, "NY-X"}));
  EXPECT_EQ(textForm(Category::localIncome), "ProjectionTaxCategory.localIncome");
}

TEST(ProjectionTaxKeyTest, TaxEntityIdsMapToCategoriesInTestOrder) {
  struct Case {
    const char* id;
    ProjectionTaxKey key;
  };
  // Ids that come close to a pattern keep their whole text under other: a state of three letters,
  // a digit in the state, an id in upper case, and "usa_additional_medicare_tax_2026", which
  // contains "medicare_tax" but must not count as medicare.
  const Case cases[] = {
      {"usa_federal_income_tax_2026", {Category::federalIncome}},
      {"usa_federal_qualified_dividend_tax_2026", {Category::federalQualifiedDividend}},
      {"usa_federal_capital_gains_tax_2026", {Category::federalCapitalGains}},
      {"usa_fica_social_security_u1_2026", {Category::socialSecurity}},
      {"usa_social_security_tax_2026", {Category::socialSecurity}},
      {"usa_fica_medicare_u1_2026", {Category::medicare}},
      {"usa_medicare_tax_2026", {Category::medicare}},
      {"usa_local_ny_nyc_income_tax_2026", {Category::localIncome, "NY-NYC"}},
      {"usa_local_ny_new_york_income_tax", {Category::localIncome, "NY-NEW_YORK"}},
      // "_income_tax" must end the id or be followed by "_".
      {"usa_local_ny_nyc_income_taxes", {Category::other, std::nullopt, "usa_local_ny_nyc_income_taxes"}},
      // The locality is the shortest name the rest follows, of lower-case letters, digits and "_".
      {"usa_local_ny_a_income_tax_income_tax_2026", {Category::localIncome, "NY-A"}},
      {"usa_local_ny_b2_income_taxes_income_tax", {Category::localIncome, "NY-B2_INCOME_TAXES"}},
      {"usa_local_ny_nyc_income_tax_", {Category::localIncome, "NY-NYC"}},
      {"usa_local_ny__income_tax", {Category::other, std::nullopt, "usa_local_ny__income_tax"}},
      {"usa_local_ny_x-y_income_tax", {Category::other, std::nullopt, "usa_local_ny_x-y_income_tax"}},
      {"usa_local_n1_nyc_income_tax", {Category::other, std::nullopt, "usa_local_n1_nyc_income_tax"}},
      {"usa_local_ny_", {Category::other, std::nullopt, "usa_local_ny_"}},
      {"usa_state_c", {Category::other, std::nullopt, "usa_state_c"}},
      {"usa_state_ca_", {Category::stateIncome, "CA"}},
      {"usa_state_ca_income_tax_2026", {Category::stateIncome, "CA"}},
      // The state pattern comes before the withholding test.
      {"usa_state_ca_withholding_2026", {Category::stateIncome, "CA"}},
      {"usa_federal_withholding_2026", {Category::withholding}},
      {"usa_state_cal_income_tax", {Category::other, std::nullopt, "usa_state_cal_income_tax"}},
      {"USA_STATE_CA_INCOME_TAX", {Category::other, std::nullopt, "USA_STATE_CA_INCOME_TAX"}},
      {"usa_federal_niit_2026", {Category::other, std::nullopt, "usa_federal_niit_2026"}},
      {"usa_additional_medicare_tax_2026", {Category::other, std::nullopt, "usa_additional_medicare_tax_2026"}},
  };
  // taxKeyFromId gets the bare id, so the expected key rests on nothing but its text.
  for (const auto& c : cases) EXPECT_EQ(ProjectionPeriodSummaryBuilder::taxKeyFromId(c.id), c.key) << c.id;
}

}  // namespace
}  // namespace kestrova::engine
