/*
 * Checks the row functions without building any widget: amount to text and back, plan to rows to
 * benefits, and the collapsed summary. Plans come from planWithBenefits and members from the
 * shared form test support, where the first member is Sam, born 1970, so the expected years and
 * ages follow from that birth year.
 */
#include "ui/editors/social_security_rows.h"

#include <gtest/gtest.h>

#include "ui/editors/form_test_support.h"

namespace kestrova::ui {
namespace {

// Copies the base plan with just the benefits replaced; an empty list gives a plan with none.
engine::FinancialPlanPtr planWithBenefits(std::vector<engine::SocialSecurityBenefit> benefits) {
  return std::make_shared<const engine::FinancialPlan>(testing::planFrom2025()->copyWith(
      {.socialSecurityBenefits = engine::SocialSecurityBenefits{std::move(benefits)}}));
}

TEST(SocialSecurityRowsTest, TheMonthlyTextIsATwelfthWithoutEmptyCents) {
  // 30150 / 12 is 2512.50: only a full ".00" is dropped, so a single trailing zero stays.
  const std::pair<double, const char*> cases[] = {{30000, "2500"}, {20000, "1666.67"}, {30150, "2512.50"}};
  for (const auto& [yearly, text] : cases) EXPECT_EQ(monthlyBenefitText(yearly).toStdString(), text) << yearly;
  EXPECT_EQ(yearlyFromMonthlyText(QStringLiteral("$2,500")), std::optional(30000.0));
  EXPECT_EQ(yearlyFromMonthlyText(QString()), std::nullopt);
}

// Sam, born 1970, stored as claiming in 2030 (age 60): moved to 2032 and told so. Alex without a
// benefit claims at 67 and stores nothing until an amount comes.
TEST(SocialSecurityRowsTest, AClaimOutsideAges62To70IsMovedIntoThemAndNoted) {
  const auto household = testing::householdOf(2);
  // The plan is a temporary that ends with this statement, which is fine because the rows hold
  // their own copies.
  const std::vector<SocialSecurityRow> rows = socialSecurityRowsOf(
      *planWithBenefits({{.userId = "sam", .startYear = 2030, .annualAmount = 24000}}), household.get());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].claimYear, 2032);
  EXPECT_EQ(rows[0].movedFrom, std::optional<int64_t>(2030));
  EXPECT_EQ(movedClaimNote(rows[0]),
            QStringLiteral("Moved from 2030 (age 60). Social Security can be claimed from age 62 to 70."));
  // Alex has no stored benefit, so the year is the birth year plus 67: 1972 + 67 = 2039.
  EXPECT_EQ(rows[1].claimYear, 2039);
  EXPECT_EQ(rows[1].yearlyAmount, std::nullopt);
  const engine::SocialSecurityBenefits benefits = benefitsOf(rows);
  // Alex's row has no amount and is left out; Sam's goes back with the moved year, not the stored
  // 2030.
  ASSERT_EQ(benefits.users.size(), 1u);
  EXPECT_EQ(benefits.users[0].startYear, 2032);
}

TEST(SocialSecurityRowsTest, TheSummaryNamesEachClaim) {
  const auto household = testing::householdOf(2);
  EXPECT_EQ(socialSecuritySummary(*planWithBenefits({}), household.get()), QStringLiteral("Not configured"));
  EXPECT_EQ(socialSecuritySummary(*planWithBenefits({{.userId = "sam", .startYear = 2037, .annualAmount = 1}}),
                                  household.get()),
            QStringLiteral("Claimed 2037 at 67"));
  // With two benefits each part gets a name. "gone" is no household member, so its id serves as
  // the name and 2040 has no age.
  EXPECT_EQ(socialSecuritySummary(*planWithBenefits({{.userId = "sam", .startYear = 2037, .annualAmount = 1},
                                                     {.userId = "gone", .startYear = 2040, .annualAmount = 1}}),
                                  household.get()),
            QStringLiteral("Sam 2037 at 67 · gone 2040"));
}

}  // namespace
}  // namespace kestrova::ui
