#include <gtest/gtest.h>

#include "engine/tax/irmaa_assessment_status.h"
#include "engine/tax/tax_treatment.h"

namespace kestrova::engine {
namespace {

TEST(TaxEnumNamesTest, FollowDeclarationOrder) {
  EXPECT_EQ(parseIrmaaAssessmentStatus("missingLookback"), IrmaaAssessmentStatus::missingLookback);
  EXPECT_EQ(jsonName(IrmaaAssessmentStatus::belowThreshold), "belowThreshold");
  EXPECT_LT(IrmaaAssessmentStatus::belowThreshold, IrmaaAssessmentStatus::charged);
  EXPECT_EQ(textForm(TaxTreatment::taxDeferred), "TaxTreatment.taxDeferred");
  EXPECT_EQ(parseTaxTreatment("taxFree"), TaxTreatment::taxFree);
}

}  // namespace
}  // namespace kestrova::engine
