#pragma once

#include <vector>

#include "engine/tax/tax_calculator.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_jurisdiction_plugin.h"
#include "engine/tax/tax_rule_pack_repository.h"

namespace kestrova::engine {

// The jurisdiction plug-ins of a run or a tax question, asked in order.
class TaxPluginRegistry {
 public:
  explicit TaxPluginRegistry(std::vector<TaxJurisdictionPluginPtr> plugins);
  // The plug-ins of the jurisdictions the engine taxes itself, on the packs of `repository`.
  static TaxPluginRegistry builtIn(const TaxRulePackRepository& repository);

  const std::vector<TaxJurisdictionPluginPtr>& plugins() const { return plugins_; }

  // The calculator of the first plug-in that supports `context`. Throws
  // UnsupportedTaxJurisdictionError when none does; a plug-in's own errors pass through.
  TaxCalculatorPtr buildCalculator(const TaxContext& context) const;

 private:
  std::vector<TaxJurisdictionPluginPtr> plugins_;
};

}  // namespace kestrova::engine
