#include "engine/tax/tax_plugin_registry.h"

#include <utility>

#include "engine/tax/tax_configuration_error.h"
#include "engine/tax/tax_jurisdiction_key.h"
#include "engine/tax/us/us_tax_jurisdiction_plugin.h"

namespace kestrova::engine {

TaxPluginRegistry::TaxPluginRegistry(std::vector<TaxJurisdictionPluginPtr> plugins) : plugins_(std::move(plugins)) {}

TaxPluginRegistry TaxPluginRegistry::builtIn(const TaxRulePackRepository& repository) {
  return TaxPluginRegistry({std::make_shared<const UsTaxJurisdictionPlugin>(repository)});
}

TaxCalculatorPtr TaxPluginRegistry::buildCalculator(const TaxContext& context) const {
  for (const TaxJurisdictionPluginPtr& plugin : plugins_) {
    if (plugin->supports(context)) return plugin->buildCalculator(context);
  }
  throw UnsupportedTaxJurisdictionError(
      TaxJurisdictionKey::normalized(context.residency.countryCode, context.residency.regionCode).unsupportedMessage());
}

}  // namespace kestrova::engine
