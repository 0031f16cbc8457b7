#pragma once

#include <memory>
#include <optional>

#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_derived_facts.h"
#include "engine/tax/tax_jurisdiction_key.h"
#include "engine/tax/tax_rule_pack_repository.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/us_tax_evaluation.h"

namespace kestrova::engine {

// Whether the repository taxes the locality. A calculator serves one context, so the first
// answer is kept in `decided` and given for every key after it.
bool isLocalJurisdictionSupported(const TaxRulePackRepository& repository, const TaxJurisdictionKey& key,
                                  std::optional<bool>& decided);

// The locality's income tax by its pipeline, after the state's (`state`): the starting income,
// subtractions and exemptions, the liability and credits.
TaxEntityCalculation calculateLocal(const UsTaxEvaluation& evaluation, const TaxRulePack& localPack,
                                    const TaxEntityCalculation& state);

}  // namespace kestrova::engine
