/*
 * Covers the way from stored rates to percent texts and back. Plans are built with a chosen
 * generator list, and a shared set of valid texts is copied and changed in one or two fields, so
 * that a failure points to those fields. The tests keep apart two answers to bad input:
 * withTypedAssumptions refuses only the bond limits and otherwise falls back to defaults, while
 * typedAssumptionsProblem names the field at fault.
 */
#include "ui/pages/plansettings/plan_assumption_rates.h"

#include <gtest/gtest.h>

#include "engine/plan/constant_assumption_generators.h"

namespace kestrova::ui {
namespace {

using engine::DateTime;

// Starts from an empty plan and sets the list outright, so the plan holds just the generators a
// test names.
engine::FinancialPlan planWith(std::vector<engine::AssumptionGeneratorPtr> generators) {
  engine::FinancialPlan plan =
      engine::FinancialPlan::empty("p", "Plan", DateTime::utc(2026, 1, 1), DateTime::utc(2060, 12, 31));
  plan.assumptionGenerators = std::move(generators);
  return plan;
}

// Each rate differs from its kind's default, so a default that slips in where a typed value
// belongs shows up in the comparison. Tests copy this and leave it unchanged.
const AssumptionRateTexts typed{.inflation = QStringLiteral("2.5"),
                                .growth = QStringLiteral("7"),
                                .dividendYield = QStringLiteral("1.75"),
                                .cashRate = QStringLiteral("4"),
                                .bondYield = QStringLiteral("4.5"),
                                .bondInterestYield = QStringLiteral("3")};

TEST(PlanAssumptionRatesTest, RatesReadAsShortPercentTexts) {
  // The cases cover one decimal, none, two, and zero, which must read "0" and not an empty text,
  // because an empty text means the default.
  const std::pair<double, const char*> cases[] = {{0.065, "6.5"}, {0.03, "3"}, {0.0325, "3.25"}, {0, "0"}};
  for (const auto& [rate, text] : cases) EXPECT_EQ(formatRatePercent(rate).toStdString(), text) << rate;
}

TEST(PlanAssumptionRatesTest, AKindThePlanHasNoConstantGeneratorOfReadsAsZero) {
  // Only inflation and growth have a generator here, so the cash rate has no source and must come
  // out as "0" rather than as its default of 3.
  const engine::FinancialPlan plan =
      planWith({std::make_shared<engine::ConstantInflationGenerator>(0.025, DateTime::utc(2026, 1, 1)),
                std::make_shared<engine::ConstantCapitalGrowthRateGenerator>(0.08)});
  const AssumptionRateTexts texts = assumptionRateTextsOf(plan);
  EXPECT_EQ(texts.inflation, QStringLiteral("2.5"));
  EXPECT_EQ(texts.growth, QStringLiteral("8"));
  EXPECT_EQ(texts.cashRate, QStringLiteral("0"));
  EXPECT_EQ(assumptionsSummary(plan), QStringLiteral("Inflation 2.5% · stocks 8% · cash 0%"));
}

// The typed rates replace the whole list, other kinds of generator included, by six constant
// ones in a fixed order; an emptied field takes its kind's default.
TEST(PlanAssumptionRatesTest, TypedRatesReplaceTheListBySixConstantGenerators) {
  // The salary raise generator is a kind the texts do not cover; the later size check of six
  // proves that it was dropped and not carried over.
  const engine::FinancialPlan plan = planWith({std::make_shared<engine::ConstantCapitalGrowthRateGenerator>(0.08),
                                               std::make_shared<engine::ConstantSalaryRaiseRateGenerator>(0.02)});
  AssumptionRateTexts texts = typed;
  // An empty text and a blank one must both count as not typed: inflation then becomes 0.03 and
  // the bond return 0.05.
  texts.inflation = QString();
  texts.bondYield = QStringLiteral(" ");
  const std::optional<engine::FinancialPlanPtr> result = withTypedAssumptions(plan, texts);
  ASSERT_TRUE(result);
  const auto& generators = (*result)->assumptionGenerators;
  ASSERT_EQ(generators.size(), 6u);
  // The pointer cast gives null for a wrong kind, which the next assertion reports as a plain
  // failure. The reference casts further down throw instead if the order of the generators
  // changes.
  const auto* inflation = dynamic_cast<const engine::ConstantInflationGenerator*>(generators[0].get());
  ASSERT_NE(inflation, nullptr);
  EXPECT_EQ(inflation->rate(), 0.03);
  // Inflation is the one generator built with a date, and it must be the plan's own start.
  EXPECT_EQ(inflation->baseDate(), plan.startDate);
  EXPECT_EQ(dynamic_cast<const engine::ConstantCapitalGrowthRateGenerator&>(*generators[1]).rate(), 0.07);
  EXPECT_EQ(dynamic_cast<const engine::ConstantDividendYieldGenerator&>(*generators[2]).rate(), 0.0175);
  EXPECT_EQ(dynamic_cast<const engine::ConstantCashInterestRateGenerator&>(*generators[3]).rate(), 0.04);
  EXPECT_EQ(dynamic_cast<const engine::ConstantBondYieldGenerator&>(*generators[4]).rate(), 0.05);
  EXPECT_EQ(dynamic_cast<const engine::ConstantBondInterestYieldGenerator&>(*generators[5]).rate(), 0.03);
}

TEST(PlanAssumptionRatesTest, ABondPairOutOfRangeRefusesTheWholeChange) {
  const engine::FinancialPlan plan = planWith({});
  struct Case {
    const char* bondYield;
    const char* bondInterestYield;
    bool accepted;
  };
  // The pairs sit on both sides of each limit: a total return of -100 is refused and -99.99
  // passes; an interest yield of -0.01 is refused and 0 passes. Either value alone is enough to
  // refuse the change.
  const Case cases[] = {
      {"-100", "3", false}, {"-150", "3", false}, {"-99.99", "3", true}, {"4", "-0.01", false}, {"4", "0", true}};
  for (const Case& c : cases) {
    AssumptionRateTexts texts = typed;
    texts.bondYield = QString::fromUtf8(c.bondYield);
    texts.bondInterestYield = QString::fromUtf8(c.bondInterestYield);
    EXPECT_EQ(withTypedAssumptions(plan, texts).has_value(), c.accepted) << c.bondYield << " " << c.bondInterestYield;
  }
}

// A typed rate the plan cannot hold is named with its field instead of being replaced by the
// kind's default or failing the projection later; an empty text still means the default.
TEST(PlanAssumptionRatesTest, ARateThePlanCannotHoldNamesItsField) {
  const QString range = QStringLiteral(": Enter a rate above -100% and at most 100%.");
  const struct {
    // A pointer to member lets one loop put the text into a different field for each case.
    QString AssumptionRateTexts::*field;
    QString text;
    QString problem;
  } cases[] = {
      {&AssumptionRateTexts::growth, QStringLiteral("-100"), QStringLiteral("Growth rate") + range},
      {&AssumptionRateTexts::growth, QStringLiteral("500"), QStringLiteral("Growth rate") + range},
      {&AssumptionRateTexts::inflation, QString(300, QLatin1Char('9')), QStringLiteral("Inflation") + range},
      {&AssumptionRateTexts::cashRate, QStringLiteral("abc"), QStringLiteral("Cash interest rate") + range},
      {&AssumptionRateTexts::growth, QStringLiteral("-99.99"), {}},
      {&AssumptionRateTexts::growth, QStringLiteral("100"), {}},
      {&AssumptionRateTexts::growth, QString(), {}},
  };
  for (const auto& c : cases) {
    AssumptionRateTexts texts = typed;
    texts.*c.field = c.text;
    // An empty problem stands for no problem, so value_or turns nullopt into the same empty text.
    // The message shows only the first 12 characters, which keeps the text of 300 nines short.
    EXPECT_EQ(typedAssumptionsProblem(texts).value_or(QString()), c.problem) << c.text.left(12).toStdString();
  }
}

TEST(PlanAssumptionRatesTest, TheDefaultsAreTheProductsRates) {
  // Begins with a growth rate of 9 % so that the expected 6.5 proves the old list was replaced.
  const engine::FinancialPlanPtr reset =
      withDefaultAssumptions(planWith({std::make_shared<engine::ConstantCapitalGrowthRateGenerator>(0.09)}));
  const AssumptionRateTexts texts = assumptionRateTextsOf(*reset);
  // These match the fallback constants used for emptied fields, so this test fails if the engine's
  // defaults move away from them.
  EXPECT_EQ(texts, (AssumptionRateTexts{.inflation = QStringLiteral("3"),
                                        .growth = QStringLiteral("6.5"),
                                        .dividendYield = QStringLiteral("3.5"),
                                        .cashRate = QStringLiteral("3"),
                                        .bondYield = QStringLiteral("5"),
                                        .bondInterestYield = QStringLiteral("3.5")}));
  EXPECT_EQ(assumptionsSummary(*reset), QStringLiteral("Inflation 3% · stocks 6.5% · cash 3%"));
}

}  // namespace
}  // namespace kestrova::ui
