#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"

// The Social Security editor's rows: one per household member with a claim year and a monthly
// benefit in today's dollars, and the benefits they make. Pure.
namespace kestrova::ui {

struct SocialSecurityRow {
  std::string userId;
  QString displayName;
  int64_t birthYear = 0;
  int64_t claimYear = 0;
  // Twelve times the monthly figure; none while the field holds no number.
  std::optional<double> yearlyAmount;
  // The stored claim year when it lay outside ages 62 to 70 and was moved into them.
  std::optional<int64_t> movedFrom;

  bool operator==(const SocialSecurityRow&) const = default;
};

inline constexpr int64_t earliestClaimAge = 62;
inline constexpr int64_t latestClaimAge = 70;

// One row per member in household order: the stored claim year kept within ages 62 to 70, or
// age 67 without a benefit.
std::vector<SocialSecurityRow> socialSecurityRowsOf(const engine::FinancialPlan& plan,
                                                    const engine::UserAccountContext* household);

// A benefit for each row with a yearly amount above zero.
engine::SocialSecurityBenefits benefitsOf(const std::vector<SocialSecurityRow>& rows);

// The monthly field's text of a yearly amount: two decimals, ".00" dropped ("2500", "1666.67").
QString monthlyBenefitText(double yearly);
// Twelve times the number the monthly text holds, signs other than digits, "." and "-" ignored.
std::optional<double> yearlyFromMonthlyText(const QString& text);

// "Not configured", "Claimed 2027 at 67", or each member's name and claim joined by " · ".
QString socialSecuritySummary(const engine::FinancialPlan& plan, const engine::UserAccountContext* household);
// "Moved from 2030 (age 60). Social Security can be claimed from age 62 to 70."
QString movedClaimNote(const SocialSecurityRow& row);

}  // namespace kestrova::ui
