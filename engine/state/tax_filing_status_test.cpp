/*
 * Pins down how a filing status is read from a config key and written back. One table runs each
 * key through the parser both as plain text and as Json, so the two cannot drift apart, and a loop
 * then feeds the written keys back in. The other tests cover Json values that are not text and the
 * status's printed form.
 */
#include "engine/state/tax_filing_status.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(TaxFilingStatusTest, ConfigKeysReadExactlyAndWriteCanonically) {
  struct Case {
    const char* key;
    std::optional<TaxFilingStatus> status;
  };
  // Matching is exact: "Single" and " hoh" fail, so neither case nor blanks are forgiven.
  // "headOfHousehold" is accepted, yet "marriedFilingJointly" is not.
  const Case cases[] = {
      {"single", TaxFilingStatus::single},
      {"married_joint", TaxFilingStatus::marriedFilingJointly},
      {"married_filing_jointly", TaxFilingStatus::marriedFilingJointly},
      {"head_of_household", TaxFilingStatus::headOfHousehold},
      {"headOfHousehold", TaxFilingStatus::headOfHousehold},
      {"hoh", TaxFilingStatus::headOfHousehold},
      {"Single", std::nullopt},
      {" hoh", std::nullopt},
      {"marriedFilingJointly", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tryParseFilingStatusConfigKey(c.key), c.status) << c.key;
    EXPECT_EQ(tryParseFilingStatusConfigKey(Json(c.key)), c.status) << c.key;
  }
  for (auto status :
       {TaxFilingStatus::single, TaxFilingStatus::marriedFilingJointly, TaxFilingStatus::headOfHousehold}) {
    EXPECT_EQ(tryParseFilingStatusConfigKey(configKey(status)), status);
  }
  EXPECT_EQ(configKey(TaxFilingStatus::headOfHousehold), "head_of_household");
  EXPECT_EQ(configKey(TaxFilingStatus::marriedFilingJointly), "married_filing_jointly");
}

TEST(TaxFilingStatusTest, NonTextKeysNameNoStatus) {
  // The array holds a valid key, which shows that a lone element is not unwrapped.
  for (const Json& value : {Json(nullptr), Json(1), Json(true), Json::array({"single"}), Json::object()}) {
    EXPECT_EQ(tryParseFilingStatusConfigKey(value), std::nullopt) << value.dump();
  }
}

TEST(TaxFilingStatusTest, EnumNamesFollowDeclarationOrder) {
  EXPECT_EQ(textForm(TaxFilingStatus::marriedFilingJointly), "TaxFilingStatus.marriedFilingJointly");
}

}  // namespace
}  // namespace kestrova::engine
