/*
 * Sorts account types by how their money is taxed, then derives the withdrawal bucket from that
 * treatment, so that a type is classified in one switch. Cash is the exception: it is taxable but
 * has a bucket of its own.
 */
#include "engine/runner/state/account_type_treatment.h"

namespace kestrova::engine {

TaxTreatment taxTreatmentForAccountType(InvestmentAccountType type) {
  using T = InvestmentAccountType;
  switch (type) {
    case T::cash:
    case T::taxableInvestment: return TaxTreatment::taxable;
    case T::traditionalIRA:
    case T::traditional401k:
    case T::traditional403b:
    case T::traditional457b:
    case T::healthSavingsAccount: return TaxTreatment::taxDeferred;
    case T::rothIRA:
    case T::roth401k:
    case T::roth403b:
    case T::roth457b:
    case T::educationSavings529: return TaxTreatment::taxFree;
  }
  // Reached only by a value that no case names.
  return TaxTreatment::unknown;
}

WithdrawalAccountBucket bucketForAccountType(InvestmentAccountType type) {
  switch (taxTreatmentForAccountType(type)) {
    case TaxTreatment::taxable:
      return type == InvestmentAccountType::cash ? WithdrawalAccountBucket::cash : WithdrawalAccountBucket::taxable;
    case TaxTreatment::taxDeferred: return WithdrawalAccountBucket::taxDeferred;
    case TaxTreatment::taxFree: return WithdrawalAccountBucket::taxFree;
    case TaxTreatment::unknown: break;
  }
  // An unknown treatment is drawn on like a taxable account.
  return WithdrawalAccountBucket::taxable;
}

}  // namespace kestrova::engine
