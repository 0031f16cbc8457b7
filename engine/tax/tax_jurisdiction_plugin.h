#pragma once

#include <memory>

#include "engine/tax/tax_calculator.h"
#include "engine/tax/tax_context.h"

namespace kestrova::engine {

// Builds the tax calculator of the residencies it handles.
class TaxJurisdictionPlugin {
 public:
  virtual ~TaxJurisdictionPlugin() = default;

  virtual bool supports(const TaxContext& context) const = 0;
  virtual TaxCalculatorPtr buildCalculator(const TaxContext& context) const = 0;
};

using TaxJurisdictionPluginPtr = std::shared_ptr<const TaxJurisdictionPlugin>;

}  // namespace kestrova::engine
