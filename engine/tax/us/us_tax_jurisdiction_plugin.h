#pragma once

#include <optional>
#include <string>

#include "engine/tax/tax_jurisdiction_plugin.h"
#include "engine/tax/tax_rule_pack_repository.h"

namespace kestrova::engine {

// Builds the United States calculator for residencies in "US" or "USA".
class UsTaxJurisdictionPlugin : public TaxJurisdictionPlugin {
 public:
  // The default rule-pack folder when no repository is given.
  explicit UsTaxJurisdictionPlugin(std::optional<TaxRulePackRepository> repository = std::nullopt);

  const TaxRulePackRepository& repository() const { return repository_; }

  bool supports(const TaxContext& context) const override;
  // A calculator on the normalized context and this plug-in's repository.
  TaxCalculatorPtr buildCalculator(const TaxContext& context) const override;

 private:
  TaxRulePackRepository repository_;
};

}  // namespace kestrova::engine
