#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_jurisdiction_key.h"
#include "engine/tax/us/us_federal_surtaxes.h"
#include "engine/tax/us/us_state_pipeline.h"
#include "engine/tax/us/us_tax_year.h"

namespace kestrova::engine {

// What a United States calculator keeps between the evaluations of its one context, so that a
// settlement's many quotes compute only what their income changes. Entries are added and never
// removed.
struct UsTaxCalculatorCaches {
  std::map<int64_t, UsTaxYear> taxYears;
  // The residence's pack by year, as rulePackForYear gives it, found without upper-casing codes.
  std::map<int64_t, std::shared_ptr<const TaxRulePack>> statePacks;
  IrmaaCache irmaa;
  std::optional<bool> localJurisdictionSupported;
  // The locality's jurisdiction, read from the context on first use, and its pack by year.
  std::optional<std::optional<TaxJurisdictionKey>> localJurisdiction;
  std::map<int64_t, std::shared_ptr<const TaxRulePack>> localPacks;
  UsPipelineCaches pipelines;
};

}  // namespace kestrova::engine
