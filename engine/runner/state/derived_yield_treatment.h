#pragma once

#include <optional>

#include "engine/state/entity_type.h"
#include "engine/state/investment_account_type.h"
#include "engine/tax/tax_treatment.h"

namespace kestrova::engine {

// The treatment of a derived dividend, interest or gain held in an account of `accountType`:
// taxable where the account taxes the kind, else tax-free, a gain only when a sale realised it
// (`saleGain`). Unknown outside any account and for every other kind.
TaxTreatment derivedYieldTreatment(EntityType type, const std::optional<InvestmentAccountType>& accountType,
                                   bool saleGain);

}  // namespace kestrova::engine
