#include "engine/tax/tax_plugin_registry.h"

#include <gtest/gtest.h>

#include "engine/base/text.h"
#include "engine/tax/simple_flat_tax_calculator.h"
#include "engine/tax/tax_configuration_error.h"

namespace kestrova::engine {
namespace {

// Accepts one country code, counting how often it builds.
class CountryPlugin : public TaxJurisdictionPlugin {
 public:
  explicit CountryPlugin(std::string country) : country_(std::move(country)) {}

  bool supports(const TaxContext& context) const override {
    return toUpperAscii(trim(context.residency.countryCode)) == country_;
  }
  TaxCalculatorPtr buildCalculator(const TaxContext&) const override {
    ++builds;
    return SimpleFlatTaxCalculator::shared();
  }

  mutable int builds = 0;

 private:
  std::string country_;
};

TaxContext contextIn(std::string country, std::optional<std::string> region = std::nullopt) {
  return TaxContext(TaxFilingStatus::single, TaxResidency{.countryCode = std::move(country), .regionCode = region});
}

std::string failureOf(const TaxPluginRegistry& registry, const TaxContext& context) {
  try {
    registry.buildCalculator(context);
  } catch (const UnsupportedTaxJurisdictionError& error) {
    return error.what();
  }
  return "no error";
}

TEST(TaxPluginRegistryTest, TheFirstSupportingPluginBuilds) {
  const auto canada = std::make_shared<CountryPlugin>("CA");
  const auto first = std::make_shared<CountryPlugin>("US");
  const auto second = std::make_shared<CountryPlugin>("US");
  const TaxPluginRegistry registry({canada, first, second});

  EXPECT_EQ(registry.buildCalculator(contextIn(" us ")), SimpleFlatTaxCalculator::shared());
  EXPECT_EQ(canada->builds, 0);
  EXPECT_EQ(first->builds, 1);
  EXPECT_EQ(second->builds, 0);
}

TEST(TaxPluginRegistryTest, NoSupportingPluginNamesTheJurisdiction) {
  const TaxPluginRegistry unitedStatesOnly({std::make_shared<CountryPlugin>("US")});
  EXPECT_EQ(failureOf(unitedStatesOnly, contextIn("CA")), "No tax plugin registered for jurisdiction CA");
  EXPECT_EQ(failureOf(unitedStatesOnly, contextIn(" ca", " on ")), "No tax plugin registered for jurisdiction CA-ON");

  const TaxPluginRegistry empty({});
  EXPECT_EQ(failureOf(empty, contextIn("US", "CA")), "No tax plugin registered for jurisdiction US-CA");
  EXPECT_EQ(failureOf(empty, contextIn("US")), "No tax plugin registered for jurisdiction US");
}

}  // namespace
}  // namespace kestrova::engine
