#include "engine/results/tax_key_positions.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

using Category = ProjectionTaxCategory;

// Figures of two years and of two filing statuses: a key that is not other serves every year and
// status, while an other key holds its whole id, the year and the status with it.
TEST(TaxKeyPositionsTest, AKeyThatIsNotOtherServesEveryYearAndAnOtherKeyOnlyItsOwnId) {
  struct Case {
    TaxExpenseFigure figure;
    ProjectionTaxKey key;
  };
  const Case cases[] = {
      {{.idPrefix = "usa_state_ca_income_tax", .year = 2026}, {Category::stateIncome, "CA"}},
      {{.idPrefix = "usa_federal_niit", .year = 2026}, {Category::other, std::nullopt, "usa_federal_niit_single_2026"}},
      {{.idPrefix = "usa_state_ca_income_tax", .year = 2027}, {Category::stateIncome, "CA"}},
      {{.idPrefix = "usa_federal_niit", .year = 2027}, {Category::other, std::nullopt, "usa_federal_niit_single_2027"}},
      {{.idPrefix = "usa_federal_niit", .filingStatus = TaxFilingStatus::marriedFilingJointly, .year = 2027},
       {Category::other, std::nullopt, "usa_federal_niit_married_filing_jointly_2027"}},
      {{.idPrefix = "usa_local_ny_nyc_income_tax", .filingStatus = TaxFilingStatus::headOfHousehold, .year = 2026},
       {Category::localIncome, "NY-NYC"}},
      {{.idPrefix = "usa_local_ny_nyc_income_tax", .year = 2027}, {Category::localIncome, "NY-NYC"}},
  };
  CompactPeriodSummaries summaries;
  TaxKeyPositions positions;
  for (const Case& c : cases) {
    const uint16_t position = positions.positionOf(summaries, c.figure);
    EXPECT_EQ(position, summaries.taxKeyPosition(c.key)) << c.figure.id();
  }
  // The table holds each of the five keys once: the next key takes the sixth place.
  EXPECT_EQ(summaries.taxKeyPosition({Category::federalIncome}), 5);
}

}  // namespace
}  // namespace kestrova::engine
