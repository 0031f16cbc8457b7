#pragma once

#include <QString>
#include <optional>

#include "engine/plan/financial_plan.h"

// The six market rates of a plan as the user reads and types them: percent texts without the
// sign, and the plan they make. Pure.
namespace kestrova::ui {

// One text per rate, in percent ("6.5" for 0.065).
struct AssumptionRateTexts {
  QString inflation;
  QString growth;
  QString dividendYield;
  QString cashRate;
  QString bondYield;
  QString bondInterestYield;

  bool operator==(const AssumptionRateTexts&) const = default;
};

// A rate as percent text: two decimals at most, no trailing zeros ("3", "6.5", "3.25").
QString formatRatePercent(double rate);
// The percent text as a fraction; `fallback` when it is no finite number (an empty text too).
double parsePercentOrDefault(const QString& text, double fallback);

// The rates the plan's constant generators give, 0 for a kind it has none of.
AssumptionRateTexts assumptionRateTextsOf(const engine::FinancialPlan& plan);
// "Inflation 3% · stocks 6.5% · cash 3%".
QString assumptionsSummary(const engine::FinancialPlan& plan);

// The first typed rate a plan cannot hold, as the text that names its field and says what to
// enter; none when each text is empty (its kind's default) or a rate above -100 % and at most
// 100 %.
std::optional<QString> typedAssumptionsProblem(const AssumptionRateTexts& texts);
// The plan with exactly six constant generators made of the texts, each unreadable text taken as
// its kind's default; none when the bond total return is -100 % or lower or the bond interest
// yield is negative.
std::optional<engine::FinancialPlanPtr> withTypedAssumptions(const engine::FinancialPlan& plan,
                                                             const AssumptionRateTexts& texts);
// The plan with the product's default rates, based at its start.
engine::FinancialPlanPtr withDefaultAssumptions(const engine::FinancialPlan& plan);

}  // namespace kestrova::ui
