#pragma once

#include "engine/plan/withdrawal_account_bucket.h"
#include "engine/state/investment_account_type.h"
#include "engine/tax/tax_treatment.h"

namespace kestrova::engine {

// The tax treatment of the money in an account type, and the withdrawal bucket it falls in.
TaxTreatment taxTreatmentForAccountType(InvestmentAccountType type);
WithdrawalAccountBucket bucketForAccountType(InvestmentAccountType type);

}  // namespace kestrova::engine
