/*
 * Compares the dumped metadata of two incomes with exact text, which checks the fields, their
 * order and the absence of unset ones. One income sets only its type, the other fills all five
 * fields.
 */
#include "engine/tax/taxable_record.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

TEST(TaxableRecordTest, IncomeMetadataKeepsItsFieldsInOrder) {
  const struct {
    IncomeParams params;
    std::string metadata;
  } cases[] = {
      {{.flow = {.id = "gift", .name = "Gift"}, .type = IncomeType::inheritance}, R"({"incomeType":"inheritance"})"},
      // Business income counts for Social Security, so it names its source.
      {{.flow = {.id = "shop", .name = "Shop", .ownerId = "alex"},
        .type = IncomeType::businessIncome,
        .sourceName = "Corner shop",
        .isNetInvestmentIncome = false},
       R"({"incomeType":"businessIncome","sourceName":"Corner shop","ownerId":"alex",)"
       R"("socialSecuritySourceId":"shop","isNetInvestmentIncome":false})"},
  };
  for (const auto& c : cases) {
    // dump() without an indent writes no spaces between tokens, so the expected texts must have
    // none either.
    EXPECT_EQ(incomeRecordMetadata(Income(c.params)).dump(), c.metadata);
  }
}

}  // namespace
}  // namespace kestrova::engine
