/*
 * Turns the plan's stored benefits into editable rows and back, and words them for display.
 * socialSecurityRowsOf reads plan and household, monthlyBenefitText and yearlyFromMonthlyText
 * convert between a row's yearly amount and the typed monthly text, and benefitsOf makes the
 * benefits to store. Nothing is kept between calls. Claim years are clamped on reading, so a moved
 * row differs from the plan until its benefits are written.
 */
#include "ui/editors/social_security_rows.h"

#include <QRegularExpression>
#include <cmath>

#include "engine/base/numbers.h"

namespace kestrova::ui {

std::vector<SocialSecurityRow> socialSecurityRowsOf(const engine::FinancialPlan& plan,
                                                    const engine::UserAccountContext* household) {
  std::vector<SocialSecurityRow> rows;
  if (!household) return rows;
  // Members drive the loop, so a stored benefit for someone outside the household gets no row and
  // is absent from benefitsOf.
  for (const engine::UserProfile& user : household->users) {
    SocialSecurityRow row{.userId = user.id,
                          .displayName = QString::fromStdString(user.displayName()),
                          .birthYear = user.birthYear,
                          .claimYear = user.birthYear + 67};
    if (const std::optional<engine::SocialSecurityBenefit> stored = plan.socialSecurityBenefits.forUser(user.id)) {
      row.claimYear = engine::SocialSecurityBenefit::clampStartYear(stored->startYear, user.birthYear);
      // Set only when clamping changed the year: born 1970 and stored 2045 gives claimYear 2040
      // and movedFrom 2045.
      if (row.claimYear != stored->startYear) row.movedFrom = stored->startYear;
      row.yearlyAmount = stored->annualAmount;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

engine::SocialSecurityBenefits benefitsOf(const std::vector<SocialSecurityRow>& rows) {
  engine::SocialSecurityBenefits benefits;
  for (const SocialSecurityRow& row : rows) {
    // An empty, non-finite, zero or negative amount drops the whole benefit, its claim year
    // included.
    if (row.yearlyAmount && std::isfinite(*row.yearlyAmount) && *row.yearlyAmount > 0) {
      benefits.users.push_back({.userId = row.userId, .startYear = row.claimYear, .annualAmount = *row.yearlyAmount});
    }
  }
  return benefits;
}

QString monthlyBenefitText(double yearly) {
  // Rounding to cents means the text may not read back exactly: 20000 shows as "1666.67", which
  // reads back as 20000.04.
  QString text = QString::fromStdString(engine::fixedText(yearly / 12, 2));
  if (text.endsWith(QLatin1String(".00"))) text.chop(3);
  return text;
}

std::optional<double> yearlyFromMonthlyText(const QString& text) {
  static const QRegularExpression others(QStringLiteral("[^0-9.\\-]"));
  bool ok = false;
  // Works on a copy because remove edits in place. "$1,250.50" becomes 1250.5, while "1.2.3" keeps
  // both points and fails to parse.
  const double monthly = QString(text).remove(others).toDouble(&ok);
  if (!ok || !std::isfinite(monthly)) return std::nullopt;
  return monthly * 12;
}

QString socialSecuritySummary(const engine::FinancialPlan& plan, const engine::UserAccountContext* household) {
  const auto& benefits = plan.socialSecurityBenefits.users;
  if (benefits.empty()) return QStringLiteral("Not configured");
  const auto claimText = [household](const engine::SocialSecurityBenefit& benefit) {
    if (household) {
      for (const engine::UserProfile& user : household->users) {
        if (user.id != benefit.userId) continue;
        const int64_t year = engine::SocialSecurityBenefit::clampStartYear(benefit.startYear, user.birthYear);
        return QStringLiteral("%1 at %2").arg(year).arg(year - user.birthYear);
      }
    }
    // Without a matching member there is no birth year, so the stored year stands alone, unclamped
    // and without an age.
    return QString::number(benefit.startYear);
  };
  if (benefits.size() == 1) return QStringLiteral("Claimed ") + claimText(benefits.front());
  QStringList parts;
  for (const engine::SocialSecurityBenefit& benefit : benefits) {
    const std::string name = household ? household->displayNameFor(benefit.userId) : benefit.userId;
    parts << QString::fromStdString(name) + QLatin1Char(' ') + claimText(benefit);
  }
  return parts.join(QStringLiteral(" · "));
}

QString movedClaimNote(const SocialSecurityRow& row) {
  if (!row.movedFrom) return QString();
  return QStringLiteral("Moved from %1 (age %2). Social Security can be claimed from age %3 to %4.")
      .arg(*row.movedFrom)
      .arg(*row.movedFrom - row.birthYear)
      .arg(earliestClaimAge)
      .arg(latestClaimAge);
}

}  // namespace kestrova::ui
