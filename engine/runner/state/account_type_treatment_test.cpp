/*
 * Checks the treatment and the withdrawal bucket of account types against a table written out by
 * hand. Both functions are called for each row, since the bucket is derived from the treatment and
 * a changed treatment would usually move both.
 */
#include "engine/runner/state/account_type_treatment.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

using T = InvestmentAccountType;
using B = WithdrawalAccountBucket;

TEST(AccountTypeClassificationTest, EveryTypeHasItsTreatmentAndBucket) {
  struct Row {
    T type;
    TaxTreatment treatment;
    B bucket;
  };
  // A new account type needs its own row here, as the loop covers only what is listed.
  const Row rows[] = {
      {T::cash, TaxTreatment::taxable, B::cash},
      {T::rothIRA, TaxTreatment::taxFree, B::taxFree},
      {T::traditionalIRA, TaxTreatment::taxDeferred, B::taxDeferred},
      {T::traditional401k, TaxTreatment::taxDeferred, B::taxDeferred},
      {T::roth401k, TaxTreatment::taxFree, B::taxFree},
      {T::traditional403b, TaxTreatment::taxDeferred, B::taxDeferred},
      {T::roth403b, TaxTreatment::taxFree, B::taxFree},
      {T::traditional457b, TaxTreatment::taxDeferred, B::taxDeferred},
      {T::roth457b, TaxTreatment::taxFree, B::taxFree},
      {T::taxableInvestment, TaxTreatment::taxable, B::taxable},
      {T::healthSavingsAccount, TaxTreatment::taxDeferred, B::taxDeferred},
      {T::educationSavings529, TaxTreatment::taxFree, B::taxFree},
  };
  for (const Row& row : rows) {
    // Adds the type to a failure message, since EXPECT_EQ lets the loop go on to the next row.
    SCOPED_TRACE(textForm(row.type));
    EXPECT_EQ(taxTreatmentForAccountType(row.type), row.treatment);
    EXPECT_EQ(bucketForAccountType(row.type), row.bucket);
  }
}

}  // namespace
}  // namespace kestrova::engine
