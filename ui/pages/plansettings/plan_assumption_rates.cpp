/*
 * Converts between the percent texts a user edits and the constant generators a plan stores as
 * fractions. Reading goes from the plan through its summary to six texts; writing parses the texts
 * and builds a copy of the plan with a new generator list. typedAssumptionsProblem is the strict
 * check with a message for the user, while withTypedAssumptions falls back to defaults for
 * unreadable text, so a caller that wants bad input reported must ask for the problem first.
 */
#include "ui/pages/plansettings/plan_assumption_rates.h"

#include <cmath>
#include <utility>

#include "app/plan/plan_assumptions_summary.h"
#include "app/shaping/formatting.h"
#include "engine/plan/assumption_marshaller.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/state/value_ranges.h"
#include "ui/text/texts.h"

namespace kestrova::ui {

namespace {

// Fractions, not percent, used by withTypedAssumptions for a text it cannot read.
// withDefaultAssumptions takes its rates from the engine instead, so a change here does not reach
// it.
constexpr double defaultInflation = 0.03;
constexpr double defaultGrowth = 0.065;
constexpr double defaultDividendYield = 0.035;
constexpr double defaultCashRate = 0.03;
constexpr double defaultBondYield = 0.05;
constexpr double defaultBondInterestYield = 0.035;

// Replaces the whole generator list in a copy; the plan passed in stays as it was.
engine::FinancialPlanPtr withGenerators(const engine::FinancialPlan& plan,
                                        std::vector<engine::AssumptionGeneratorPtr> generators) {
  return std::make_shared<const engine::FinancialPlan>(plan.copyWith({.assumptionGenerators = std::move(generators)}));
}

}  // namespace

QString formatRatePercent(double rate) {
  return QString::fromStdString(app::formatPercentagePoints(rate * 100));
}

double parsePercentOrDefault(const QString& text, double fallback) {
  bool ok = false;
  const double points = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(points)) return fallback;
  return points / 100;
}

std::optional<QString> typedAssumptionsProblem(const AssumptionRateTexts& texts) {
  // The order here decides which field is named when several are wrong, since the loop stops at
  // the first.
  const std::pair<const char*, const QString*> fields[] = {
      {"Inflation", &texts.inflation},         {"Cash interest rate", &texts.cashRate},
      {"Growth rate", &texts.growth},          {"Stock dividend yield", &texts.dividendYield},
      {"Bond total return", &texts.bondYield}, {"Bond interest yield", &texts.bondInterestYield}};
  for (const auto& [label, text] : fields) {
    if (text->trimmed().isEmpty()) continue;
    bool ok = false;
    const double points = text->trimmed().toDouble(&ok);
    // The range is checked on the fraction: "500" becomes 5 and is refused, "100" becomes 1 and
    // passes.
    if (ok && engine::isAnnualRate(points / 100)) continue;
    return QString::fromUtf8(label) + QStringLiteral(": ") + QString::fromUtf8(Texts::annualRateProblem);
  }
  return std::nullopt;
}

AssumptionRateTexts assumptionRateTextsOf(const engine::FinancialPlan& plan) {
  const app::PlanAssumptionsSummary rates = app::summarizePlanAssumptions(plan);
  return {.inflation = formatRatePercent(rates.inflation),
          .growth = formatRatePercent(rates.capitalGrowth),
          .dividendYield = formatRatePercent(rates.dividendYield),
          .cashRate = formatRatePercent(rates.cashInterest),
          .bondYield = formatRatePercent(rates.bondYield),
          .bondInterestYield = formatRatePercent(rates.bondInterestYield)};
}

QString assumptionsSummary(const engine::FinancialPlan& plan) {
  const AssumptionRateTexts texts = assumptionRateTextsOf(plan);
  return QStringLiteral("Inflation %1% · stocks %2% · cash %3%").arg(texts.inflation, texts.growth, texts.cashRate);
}

std::optional<engine::FinancialPlanPtr> withTypedAssumptions(const engine::FinancialPlan& plan,
                                                             const AssumptionRateTexts& texts) {
  const double bondYield = parsePercentOrDefault(texts.bondYield, defaultBondYield);
  const double bondInterestYield = parsePercentOrDefault(texts.bondInterestYield, defaultBondInterestYield);
  // Tested after the defaults are filled in, so an empty bond field passes. "-100" gives -1 and is
  // refused, "-99.99" gives -0.9999 and is accepted; an interest yield of 0 is still allowed.
  if (bondYield <= -1 || bondInterestYield < 0) return std::nullopt;
  return withGenerators(
      plan,
      {std::make_shared<engine::ConstantInflationGenerator>(parsePercentOrDefault(texts.inflation, defaultInflation),
                                                            plan.startDate),
       std::make_shared<engine::ConstantCapitalGrowthRateGenerator>(parsePercentOrDefault(texts.growth, defaultGrowth)),
       std::make_shared<engine::ConstantDividendYieldGenerator>(
           parsePercentOrDefault(texts.dividendYield, defaultDividendYield)),
       std::make_shared<engine::ConstantCashInterestRateGenerator>(
           parsePercentOrDefault(texts.cashRate, defaultCashRate)),
       std::make_shared<engine::ConstantBondYieldGenerator>(bondYield),
       std::make_shared<engine::ConstantBondInterestYieldGenerator>(bondInterestYield)});
}

engine::FinancialPlanPtr withDefaultAssumptions(const engine::FinancialPlan& plan) {
  return withGenerators(plan, engine::defaultAssumptionGenerators(plan.startDate));
}

}  // namespace kestrova::ui
