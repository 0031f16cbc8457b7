/*
 * Checks how a tax context is built, copied and patched, how its state amounts are checked, and
 * how it derives jurisdiction keys and inflation factors. Two helpers feed the tests: one makes a
 * household with untidy codes, the other a year context with most optional fields filled, so that
 * a lost or wrongly replaced field shows up. Parsing of locality codes and contribution type names
 * is covered here as well.
 */
#include "engine/tax/tax_context.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/errors.h"
#include "engine/tax/locality_code.h"

namespace kestrova::engine {
namespace {

// Makes members "u0", "u1" and so on. The codes carry blanks and lower case on purpose, and the
// locality is blank only, so a test can see that normalizing took place.
UserAccountContext household(size_t members) {
  UserAccountContext context;
  for (size_t i = 0; i < members; ++i)
    context.users.push_back(UserProfile{"u" + std::to_string(i), std::nullopt, 1970, 1});
  context.countryCode = " usa ";
  context.stateCode = " ny";
  context.localityCode = " ";
  return context;
}

TaxContext yearContext() {
  // The rate of 0.025 differs from the constructor's default of 0.03, so a copy that fell back to
  // the default would be noticed.
  TaxContext context(TaxFilingStatus::single, TaxResidency{"US", "CA", std::nullopt}, 2030, 0.025);
  // Indexing creates the missing inner map for "u0" before the amount is stored.
  context.perUserRetirementContributions["u0"][RetirementContributionType::traditionalIra] = 7000.0;
  context.taxInflationFactor = 1.2;
  context.taxInflationBaseYear = 2025;
  context.irmaaLookback = IrmaaLookback{TaxFilingStatus::single, 120000.0, 2028};
  context.capitalLossCarryforward = CapitalLossCarryforward{1000.0, 500.0};
  context.stateCapitalLossCarryforward = StateCapitalLossCarryforward{300.0, "CA", 200.0};
  return context;
}

// Only the required arguments are passed, so the year stays absent and the rate falls back to
// 0.03.
TEST(TaxContextTest, ConstructorDefaults) {
  const TaxContext context(TaxFilingStatus::headOfHousehold, TaxResidency{"US", std::nullopt, std::nullopt});
  EXPECT_EQ(context.taxYear, std::nullopt);
  EXPECT_EQ(context.taxInflationRate, 0.03);
  EXPECT_TRUE(context.perUserRetirementContributions.empty());
  EXPECT_FALSE(context.userAccountContext || context.taxInflationFactor || context.taxInflationBaseYear ||
               context.irmaaLookback || context.capitalLossCarryforward || context.stateCapitalLossCarryforward);
}

TEST(TaxContextTest, FromUserAccountContextNormalizesResidencyAndDerivesFilingStatus) {
  const auto single = TaxContext::fromUserAccountContext(household(1));
  EXPECT_EQ(single.filingStatus, TaxFilingStatus::single);
  EXPECT_EQ(single.residency.countryCode, "USA");
  EXPECT_EQ(single.residency.regionCode, "NY");
  // A locality of blanks becomes absent rather than an empty text.
  EXPECT_EQ(single.residency.localityCode, std::nullopt);
  EXPECT_EQ(single.taxYear, std::nullopt);
  ASSERT_TRUE(single.userAccountContext);
  EXPECT_EQ(single.userAccountContext->users.size(), 1u);
  EXPECT_EQ(single.taxInflationRate, 0.03);

  // The filing status follows from the household: one member gives single, two give married filing
  // jointly.
  EXPECT_EQ(TaxContext::fromUserAccountContext(household(2)).filingStatus, TaxFilingStatus::marriedFilingJointly);
}

TEST(TaxContextTest, CopyWithReplacesOnlyGivenFields) {
  const TaxContext base = yearContext();
  // The designated initializer leaves every other patch field empty, so the checks below show that
  // the base's values survive.
  const TaxContext sameButYear = base.copyWith({.taxYear = 2031});
  EXPECT_EQ(sameButYear.taxYear, 2031);
  EXPECT_EQ(sameButYear.residency.regionCode, "CA");
  EXPECT_EQ(sameButYear.perUserRetirementContributions, base.perUserRetirementContributions);
  EXPECT_EQ(sameButYear.taxInflationRate, 0.025);
  EXPECT_EQ(sameButYear.taxInflationFactor, 1.2);
  EXPECT_EQ(sameButYear.taxInflationBaseYear, 2025);
  EXPECT_EQ(sameButYear.irmaaLookback->magi, 120000.0);
  EXPECT_EQ(sameButYear.capitalLossCarryforward->shortTerm, 500.0);
  EXPECT_EQ(sameButYear.stateCapitalLossCarryforward->regionCode, "CA");

  const TaxContext replaced =
      base.copyWith({.residency = TaxResidency{"US", "NY", "NY-NYC"},
                     .filingStatus = TaxFilingStatus::marriedFilingJointly,
                     .perUserRetirementContributions = RetirementContributions{},
                     .taxInflationRate = 0.04,
                     .taxInflationFactor = 1.5,
                     .taxInflationBaseYear = 2026,
                     .userAccountContext = household(2),
                     .irmaaLookback = IrmaaLookback{TaxFilingStatus::single, 1.0, 2029},
                     .capitalLossCarryforward = CapitalLossCarryforward{2.0, 3.0},
                     .stateCapitalLossCarryforward = StateCapitalLossCarryforward{4.0, "NY", 5.0}});
  // The year is the one field this patch leaves out, so it keeps the base's 2030.
  EXPECT_EQ(replaced.taxYear, 2030);
  EXPECT_EQ(replaced.residency.localityCode, "NY-NYC");
  EXPECT_EQ(replaced.filingStatus, TaxFilingStatus::marriedFilingJointly);
  // An empty map that is given still replaces the old contributions; only an absent one keeps
  // them.
  EXPECT_TRUE(replaced.perUserRetirementContributions.empty());
  EXPECT_EQ(replaced.taxInflationRate, 0.04);
  EXPECT_EQ(replaced.taxInflationFactor, 1.5);
  EXPECT_EQ(replaced.taxInflationBaseYear, 2026);
  EXPECT_EQ(replaced.userAccountContext->users.size(), 2u);
  EXPECT_EQ(replaced.irmaaLookback->year, 2029);
  EXPECT_EQ(replaced.capitalLossCarryforward->longTerm, 2.0);
  EXPECT_EQ(replaced.stateCapitalLossCarryforward->shortTerm, 5.0);
}

TEST(TaxContextTest, WithIrmaaLookbackReplacesOrClears) {
  const TaxContext base = yearContext();
  // Clearing needs this method, since copyWith reads an absent look-back as "keep the old one".
  EXPECT_EQ(base.withIrmaaLookback(std::nullopt).irmaaLookback, std::nullopt);
  const auto replaced = base.withIrmaaLookback(IrmaaLookback{TaxFilingStatus::marriedFilingJointly, 250000.0, 2029});
  EXPECT_EQ(replaced.irmaaLookback->filingStatus, TaxFilingStatus::marriedFilingJointly);
  EXPECT_EQ(replaced.irmaaLookback->year, 2029);
  EXPECT_EQ(replaced.taxYear, 2030);
}

TEST(RetirementContributionTypeTest, NamesRoundTrip) {
  for (auto type : {RetirementContributionType::traditional401k, RetirementContributionType::traditionalIra}) {
    EXPECT_EQ(parseRetirementContributionType(jsonName(type)), type);
  }
  EXPECT_EQ(jsonName(RetirementContributionType::traditional401k), "traditional401k");
  // Parsing is case-sensitive: a capital first letter is enough to give no type.
  EXPECT_EQ(parseRetirementContributionType("TraditionalIra"), std::nullopt);
}

TEST(TaxContextTest, InflationFactorForCarriesPacksForward) {
  TaxContext plain(TaxFilingStatus::single, TaxResidency{"US"}, 2028, 0.03);
  EXPECT_DOUBLE_EQ(plain.taxInflationFactorFor(2025, 2025), 1.0);
  // A pack written for a later year than the target is not deflated; the factor stays at 1.
  EXPECT_DOUBLE_EQ(plain.taxInflationFactorFor(2026, 2025), 1.0);
  // Three years at 3% compound to 1.03 cubed, about 1.0927.
  EXPECT_DOUBLE_EQ(plain.taxInflationFactorFor(2025, 2028), std::pow(1.03, 3));

  auto anchored = plain.copyWith({.taxInflationFactor = 1.2, .taxInflationBaseYear = 2025});
  // With a factor and base year set, the factor replaces compounding from the base year: 2025 to
  // 2040 gives 1.2, not fifteen years at 3%.
  EXPECT_DOUBLE_EQ(anchored.taxInflationFactorFor(2025, 2040), 1.2);
  // A pack one year older than the base needs one more year of growth, 1.2 * 1.03 = 1.236.
  EXPECT_DOUBLE_EQ(anchored.taxInflationFactorFor(2024, 2040), 1.2 * 1.03);
  // A pack one year newer than the base already holds a year of that growth, so it is divided out:
  // 1.2 / 1.03, about 1.165.
  EXPECT_DOUBLE_EQ(anchored.taxInflationFactorFor(2026, 2040), 1.2 / 1.03);

  // A pack may be written for any 64-bit year: so far back, prices have grown past any double.
  EXPECT_EQ(plain.taxInflationFactorFor(INT64_MIN, 2025), std::numeric_limits<double>::infinity());
  // The distance from INT64_MIN to the base year does not fit in 64 signed bits, so a plain
  // integer subtraction would overflow instead of leading to infinity.
  EXPECT_EQ(anchored.taxInflationFactorFor(INT64_MIN, 2040), std::numeric_limits<double>::infinity());
}

TEST(TaxContextTest, LocalJurisdictionKeyNeedsTheResidencysState) {
  TaxContext newYork(TaxFilingStatus::single, TaxResidency{"US", "NY", " ny-nyc "});
  ASSERT_TRUE(newYork.localJurisdictionKey());
  // The locality was entered as " ny-nyc ", so the key shows it trimmed and upper-cased.
  EXPECT_EQ(newYork.localJurisdictionKey()->storageKey(), "US-NY-NYC");
  EXPECT_EQ(newYork.jurisdictionKey().storageKey(), "US-NY");

  TaxContext newJersey(TaxFilingStatus::single, TaxResidency{"US", "NJ", "NY-NYC"});
  // The locality code parses, but it names New York while the residency is in New Jersey.
  EXPECT_FALSE(newJersey.localJurisdictionKey());
  TaxContext noRegion(TaxFilingStatus::single, TaxResidency{"US", std::nullopt, "NY-NYC"});
  EXPECT_FALSE(noRegion.localJurisdictionKey());
}

TEST(TaxContextTest, StateAmountsAreNormalizedAndChecked) {
  TaxContext context(TaxFilingStatus::single, TaxResidency{"US"});
  // Both keys normalize to "NY", so one entry is left with the later amount. That amount is
  // negative, which adjustments may be.
  context.setStateAmounts({}, {{" ny", 100.0}, {"NY", -50.0}}, {});
  ASSERT_EQ(context.stateIncomeAdjustments().size(), 1u);
  EXPECT_EQ(context.stateIncomeAdjustments().at("NY"), -50.0);

  try {
    context.setStateAmounts({{"CA", -1.0}}, {}, {});
    // Reached only if nothing was thrown; without it the test would pass when the amount is
    // accepted.
    FAIL() << "negative exclusion accepted";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.name(), "state amount");
    EXPECT_EQ(std::string(error.what()), "Invalid argument (state amount): must be finite and nonnegative: -1.0");
  }
  // Adjustments may be negative but must still be finite, so NaN is refused.
  EXPECT_THROW(context.setStateAmounts({}, {{"CA", std::nan("")}}, {}), ArgumentError);
  // The amount set at the start has outlived both failed calls.
  EXPECT_EQ(context.stateIncomeAdjustments().at("NY"), -50.0);
}

TEST(LocalityCodeTest, ParsesAndFormatsCodes) {
  auto parsed = LocalityCode::tryParse(std::string(" ny-nyc "));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->first, "NY");
  EXPECT_EQ(parsed->second, "NYC");
  // The part after the hyphen may hold digits and an underscore.
  EXPECT_TRUE(LocalityCode::tryParse(std::string("md-balt_01")));
  // In turn: a state of three letters, an empty locality, a digit in the state, a second hyphen,
  // and no hyphen at all.
  for (const char* bad : {"NYC-NYC", "NY-", "N1-NYC", "NY-NYC-X", "NY NYC"}) {
    EXPECT_FALSE(LocalityCode::tryParse(std::string(bad))) << bad;
  }
  EXPECT_FALSE(LocalityCode::tryParse(std::nullopt));
  EXPECT_EQ(LocalityCode::format(" ny ", "nyc"), "NY-NYC");
  // Formatting does not validate: an empty state still gives a text, one that starts with the
  // hyphen.
  EXPECT_EQ(LocalityCode::format("", "x"), "-X");
  EXPECT_EQ(TaxJurisdictionKey::normalized("US", "NY", "NYC").qualifiedLocalityCode(), "NY-NYC");
  // A locality without a state has no qualified code.
  EXPECT_FALSE(TaxJurisdictionKey::normalized("US", std::nullopt, "NYC").qualifiedLocalityCode());
}

}  // namespace
}  // namespace kestrova::engine
