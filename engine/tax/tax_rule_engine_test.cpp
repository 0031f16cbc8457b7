/*
 * Evaluates rule-pack JSON against a fixed set of facts and compares the amounts and error texts.
 * Most tests pass through the fixture's helpers, which read the JSON and evaluate it in one step,
 * so they exercise the readers along with the engine. Some build expressions in code to reach
 * states that the reader refuses. Tests change the facts before evaluating to show which figure a
 * formula really reads.
 */
#include "engine/tax/tax_rule_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_document_test_support.h"

namespace kestrova::engine {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

class TaxRuleEngineTest : public ::testing::Test {
 protected:
  // Distinct figures make it plain which fact a formula has read. The two dividend kinds add up to
  // the 500 expected of dividends_total.
  TaxRuleEngineTest() {
    facts.filingStatus = TaxFilingStatus::single;
    facts.federalAgi = 80000;
    facts.earnedIncome = 60000;
    facts.qualifiedDividends = 300;
    facts.nonQualifiedDividends = 200;
    facts.taxableIncomeBeforeCurrentRule = 50000;
    // Counts are stored per age threshold. Only 65 is present, and a threshold that is absent,
    // such as 70, counts as 0.
    facts.ageCountsAtLeast = std::make_shared<const TaxAgeCounts>(TaxAgeCounts{{65, 1.0}});
    facts.incomeTypeAmounts =
        std::make_shared<const TaxIncomeTypeAmounts>(TaxIncomeTypeAmounts{{IncomeType::salary, 60000.0}});
  }

  // Reads the JSON afresh on each call and evaluates it against the facts as they are at that
  // moment, so a test may change them between calls.
  double expression(const char* json) const {
    return evaluateTaxAmountExpression(TaxAmountExpression::fromJsonValue(Json::parse(json), "test"), facts);
  }
  double rule(const char* json) const {
    return evaluateTaxValueRule(TaxValueRule::fromJsonValue(Json::parse(json), "test"), facts);
  }
  double liability(const char* json, double base) const {
    return evaluateTaxLiabilityMethod(facts, TaxLiabilityMethod::fromJson(Json::parse(json)), base);
  }

  TaxDerivedFacts facts;
};

TEST_F(TaxRuleEngineTest, ExpressionOperators) {
  struct Case {
    const char* json;
    double value;
  };
  // Some results are easy to get wrong: subtract with one operand returns it unchanged, a clamp
  // with one bound lets values as large as 1e12 pass on the other side, and round_down takes -250
  // to -300, away from zero.
  for (const Case& c : {
           Case{"1500", 1500},
           Case{R"({"ref": "federal_agi"})", 80000},
           Case{R"({"age_count": {"at_least": 65}})", 1},
           Case{R"({"age_count": {"at_least": 70}})", 0},
           Case{R"({"income_type": "salary"})", 60000},
           Case{R"({"income_type": "alimony"})", 0},
           Case{R"({"tax_component": "dividends_total"})", 500},
           Case{R"({"add": [1, {"ref": "earned_income"}, -0.5]})", 60000.5},
           Case{R"({"subtract": [5]})", 5},
           Case{R"({"subtract": [100, 30, 20]})", 50},
           Case{R"({"multiply": [{"ref": "federal_agi"}, 0.5, 2]})", 80000},
           Case{R"({"min": [3, -1, 2]})", -1},
           Case{R"({"max": [3, -1, 2]})", 3},
           Case{R"({"clamp": {"value": 150, "min": 0, "max": 100}})", 100},
           Case{R"({"clamp": {"value": -5, "min": 0}})", 0},
           Case{R"({"clamp": {"value": 1e12, "min": 0}})", 1e12},
           Case{R"({"clamp": {"value": -1e12, "max": 3}})", -1e12},
           Case{R"({"round_down": [1234.5, 100]})", 1200},
           Case{R"({"round_down": [25, 10]})", 20},
           Case{R"({"round_down": [-250, 100]})", -300},
           Case{R"({"round_down": [{"ref": "federal_agi"}, 1000]})", 80000},
       }) {
    EXPECT_DOUBLE_EQ(expression(c.json), c.value) << c.json;
  }
}

// References are bound once, when read; each must still read its own figure of the facts it is
// evaluated against, and one that nothing can answer fails only when evaluated.
TEST_F(TaxRuleEngineTest, ReferencesBoundWhenReadAnswerFromTheFactsTheyAreEvaluatedAgainst) {
  facts.suppliedValues.supply(TaxSuppliedValue::stateTaxableIncome, 700);
  facts.suppliedValues.supply(TaxSuppliedValue::stateIncomeTax, 70);
  // Replaces the fixture's counts. A threshold of 0 is an ordinary key here, with a count of 2.
  facts.ageCountsAtLeast = std::make_shared<const TaxAgeCounts>(TaxAgeCounts{{0, 2.0}, {65, 1.0}});
  facts.incomeTypeAmounts = std::make_shared<const TaxIncomeTypeAmounts>(
      TaxIncomeTypeAmounts{{IncomeType::salary, 60000.0}, {IncomeType::rentalIncome, 1200.0}});
  struct Case {
    const char* json;
    double value;
  };
  const Case cases[] = {
      {R"({"ref": "state_taxable_income"})", 700},
      {R"({"ref": "state_income_tax"})", 70},
      {R"({"subtract": [{"ref": "state_taxable_income"}, {"ref": "state_income_tax"}]})", 630},
      {R"({"ref": "income_type:rentalIncome"})", 1200},
      {R"({"income_type": "rentalIncome"})", 1200},
      {R"({"ref": "income_type:salary"})", 60000},
      {R"({"ref": "income_type:pension"})", 0},
      {R"({"ref": "age_count_at_least:0"})", 2},
      {R"({"ref": "age_count_at_least:65"})", 1},
      {R"({"ref": "tax_component:qualified_dividends"})", 300},
      {R"({"ref": "tax_component:nonqualified_dividends"})", 200},
      {R"({"ref": "earned_income"})", 60000},
  };
  // An income type can be reached by a prefixed reference or by its own operator, and both give
  // 1200. A type with no amount, such as pension, reads as 0 instead of failing.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(expression(c.json), c.value) << c.json;

  // Read once, evaluated against other facts: the binding holds no figure.
  const TaxAmountExpression read = TaxAmountExpression::fromJsonValue(
      Json::parse(R"({"add": [{"ref": "federal_agi"}, {"ref": "state_income_tax"}]})"), "test");
  // 80000 from the fixture plus the supplied state tax of 70.
  EXPECT_DOUBLE_EQ(evaluateTaxAmountExpression(read, facts), 80070);
  TaxDerivedFacts other = facts;
  other.federalAgi = 1000;
  other.suppliedValues.supply(TaxSuppliedValue::stateIncomeTax, 5);
  // The same expression object now yields 1000 + 5, and neither figure of the first evaluation
  // remains.
  EXPECT_DOUBLE_EQ(evaluateTaxAmountExpression(read, other), 1005);

  struct Failure {
    const char* name;
    const char* message;
  };
  // The first three names have a known prefix with an unusable key; the last two match no known
  // reference at all.
  const Failure failures[] = {
      {"income_type:", "income_type reference requires a non-empty key"},
      {"age_count_at_least:x", "Invalid age_count_at_least reference \"age_count_at_least:x\""},
      {"tax_component:dividends", "Unsupported tax_component \"dividends\""},
      {"payroll_tax_deduction", "Unsupported tax expression reference \"payroll_tax_deduction\""},
      {"agi", "Unsupported tax expression reference \"agi\""},
  };
  for (const Failure& f : failures) {
    TaxAmountExpression unanswerable;
    // Reading must accept the name, so that a pack with an unusable reference fails only if that
    // formula is evaluated.
    EXPECT_NO_THROW(unanswerable = TaxAmountExpression::referenceTo(f.name)) << f.name;
    try {
      evaluateTaxAmountExpression(unanswerable, facts);
      // Reached only when nothing was thrown. Unlike FAIL, it lets the loop go on to the other
      // names.
      ADD_FAILURE() << f.name;
    } catch (const StateError& error) {
      EXPECT_EQ(std::string(error.what()), f.message);
    }
  }
}

TEST_F(TaxRuleEngineTest, RoundDownForgivesFloatingPointResidue) {
  // 0.7 / 0.1 is 6.999999999999999: a residue, not a fraction of an increment.
  EXPECT_DOUBLE_EQ(expression(R"({"round_down": [0.7, 0.1]})"), 0.7);
  // 0.69 / 0.1 is about 6.9, far from a whole number, so it is rounded down to 6 increments.
  EXPECT_DOUBLE_EQ(expression(R"({"round_down": [0.69, 0.1]})"), 0.6);
  facts.federalAgi = nan;
  // NaN has to come through as NaN instead of turning into some whole multiple.
  EXPECT_TRUE(std::isnan(expression(R"({"round_down": [{"ref": "federal_agi"}, 10]})")));
}

TEST_F(TaxRuleEngineTest, MinAndMaxKeepNanAndSignedZero) {
  facts.federalAgi = nan;
  // NaN stands in the middle here and in front below, since a plain comparison could lose it in
  // one of those places.
  EXPECT_TRUE(std::isnan(expression(R"({"min": [1, {"ref": "federal_agi"}, 2]})")));
  EXPECT_TRUE(std::isnan(expression(R"({"max": [{"ref": "federal_agi"}, 1]})")));
  // The two zeros compare equal, so only the sign bit shows that min picks -0.0 and max picks 0.0.
  EXPECT_TRUE(std::signbit(expression(R"({"min": [0, -0.0]})")));
  EXPECT_FALSE(std::signbit(expression(R"({"max": [-0.0, 0]})")));
}

TEST_F(TaxRuleEngineTest, EmptyOperandListsUseNeutralValues) {
  // The reader refuses empty lists; values built in code may still have them.
  for (const auto& [kind, value] :
       {std::pair{TaxAmountExpressionKind::add, 0.0}, std::pair{TaxAmountExpressionKind::subtract, 0.0},
        std::pair{TaxAmountExpressionKind::multiply, 1.0}}) {
    TaxAmountExpression empty;
    empty.kind = kind;
    EXPECT_EQ(evaluateTaxAmountExpression(empty, facts), value);
  }
  TaxAmountExpression min;
  min.kind = TaxAmountExpressionKind::min;
  // Unlike the three kinds above, min has no neutral value to return for an empty list, so it
  // throws.
  EXPECT_THROW(evaluateTaxAmountExpression(min, facts), StateError);
}

TEST_F(TaxRuleEngineTest, TaxComponentKeyNotReadAsSelectorIsResolvedAtEvaluation) {
  TaxAmountExpression component;
  component.kind = TaxAmountExpressionKind::taxComponent;
  // With the key set but no selector, the evaluator has to look the component up by name.
  component.taxComponentKey = "qualified_dividends";
  EXPECT_EQ(evaluateTaxAmountExpression(component, facts), 300);
  // Setting an unknown key is no error in itself; the failure comes from the evaluation below.
  component.taxComponentKey = "ordinary_dividends";
  try {
    evaluateTaxAmountExpression(component, facts);
    ADD_FAILURE();
  } catch (const StateError& error) {
    EXPECT_EQ(std::string(error.what()), "Unsupported tax_component \"ordinary_dividends\"");
  }
}

TEST_F(TaxRuleEngineTest, ExpressionFailures) {
  // Crossed bounds are refused rather than settled in favour of one of them.
  EXPECT_THROW(expression(R"({"clamp": {"value": 5, "min": 10, "max": 1}})"), ArgumentError);
  try {
    // The bad reference sits inside an addition, and its message must come out unchanged by the
    // outer levels.
    expression(R"({"add": [1, {"ref": "payroll_tax_deduction"}]})");
    ADD_FAILURE();
  } catch (const StateError& error) {
    EXPECT_EQ(std::string(error.what()), "Unsupported tax expression reference \"payroll_tax_deduction\"");
  }
}

TEST_F(TaxRuleEngineTest, ValueRulesByKind) {
  EXPECT_EQ(rule("1500"), 1500);
  // A rule built without any content evaluates to 0.
  EXPECT_EQ(evaluateTaxValueRule(TaxValueRule{}, facts), 0);
  EXPECT_EQ(rule(R"({"expression": {"multiply": [{"ref": "earned_income"}, 0.1]}})"), 6000);
  const char* byStatus = R"({"filing_status_map": {
      "married_filing_jointly": 2000,
      "single": {"expression": {"ref": "filing_status"}}}})";
  // The entry for single is an expression, and the filing_status reference it holds reads as 0 for
  // that status.
  EXPECT_EQ(rule(byStatus), 0);
  facts.filingStatus = TaxFilingStatus::marriedFilingJointly;
  EXPECT_EQ(rule(byStatus), 2000);
  // This status has no entry, and the map must fail rather than borrow the value of another
  // status.
  facts.filingStatus = TaxFilingStatus::headOfHousehold;
  try {
    rule(byStatus);
    ADD_FAILURE();
  } catch (const StateError& error) {
    EXPECT_EQ(std::string(error.what()), "No filing-status entry for head_of_household");
  }
}

// 49999.99 takes the first row. 50000 misses its exclusive bound and takes the second, 60000 takes
// the third, which returns the base itself, and 90000.01 goes to the open last row. NaN fits no
// bound and ends there as well.
TEST_F(TaxRuleEngineTest, IncomeRangeTableTakesTheFirstRowThatHolds) {
  const char* table = R"({"income_range_table": {"rows": [
      {"up_to_exclusive": 50000, "value": 1},
      {"up_to": 50000, "value": 2},
      {"up_to": 90000, "value": {"expression": {"ref": "taxable_income_before_current_rule"}}},
      {"value": 4}]}})";
  struct Case {
    double base;
    double value;
  };
  for (const Case& c : {Case{49999.99, 1}, Case{50000, 2}, Case{60000, 60000}, Case{90000.01, 4}, Case{nan, 4}}) {
    // The table names no base of its own, so it is this fact that selects the row.
    facts.taxableIncomeBeforeCurrentRule = c.base;
    EXPECT_EQ(rule(table), c.value) << c.base;
  }
}

TEST_F(TaxRuleEngineTest, IncomeRangeTableFallsBackToDefaultThenZero) {
  // The base of 80000 exceeds the only bound of 1000, so the default applies, and it may be an
  // expression. The second table has no default and gives 0.
  EXPECT_EQ(rule(R"({"income_range_table": {"base": {"ref": "federal_agi"},
      "rows": [{"up_to": 1000, "value": 1}], "default": {"expression": {"ref": "earned_income"}}}})"),
            60000);
  EXPECT_EQ(rule(R"({"income_range_table": {"base": {"ref": "federal_agi"}, "rows": [{"up_to": 1000, "value": 1}]}})"),
            0);
}

TEST_F(TaxRuleEngineTest, LookupTableSeesTheLiabilityBase) {
  const char* method = R"({"type": "lookup_table", "lookup_table": {
      "rows": [{"up_to": 100, "value": 5},
               {"up_to": 200, "value": {"expression": {"ref": "taxable_income_before_current_rule"}}}],
      "default": 7}})";
  EXPECT_EQ(liability(method, 100), 5);
  // The fixture's taxable income is 50000, so a result of 150 proves that the liability base
  // replaces that fact while the table is evaluated.
  EXPECT_EQ(liability(method, 150), 150);
  // Just above the last bound no row holds, which leaves the default of 7. The table below has no
  // default and gives 0.
  EXPECT_EQ(liability(method, 200.5), 7);
  EXPECT_EQ(liability(R"({"type": "lookup_table", "lookup_table": {"rows": [{"up_to": 1, "value": 5}]}})", 2), 0);
}

TEST_F(TaxRuleEngineTest, ProgressiveAndFlatLiabilities) {
  const char* brackets = R"({"type": "progressive_brackets",
      "brackets": [{"rate": 0.1, "up_to": 10000}, {"rate": 0.2, "up_to": 40000}, {"rate": 0.3}]})";
  // 10 % of the first 10000 is 1000, 20 % of the next 30000 is 6000 and 30 % of the last 10000 is
  // 3000.
  EXPECT_DOUBLE_EQ(liability(brackets, 50000), 10000);
  const char* flat = R"({"type": "flat_rate", "rate": 0.05})";
  EXPECT_DOUBLE_EQ(liability(flat, 1000), 50);
  EXPECT_EQ(liability(flat, -1000), 0);
  // Raising a negative base to 0 must not turn NaN into 0 as well.
  EXPECT_TRUE(std::isnan(liability(flat, nan)));
}

TEST_F(TaxRuleEngineTest, RecaptureReadsTheBaseAndTheBaseMethodsTax) {
  const char* method = R"({"type": "base_plus_recapture",
      "base_method": {"type": "flat_rate", "rate": 0.05},
      "recapture": {"expression": {"add": [
          {"ref": "tax_before_current_adjustment"},
          {"multiply": [{"ref": "taxable_income_before_current_rule"}, 0.01]}]}}})";
  // A leftover figure that the base method's tax has to replace; if it were read, the result would
  // be far above 1100.
  facts.taxBeforeCurrentAdjustment = 99999;
  // Base method 500; recapture 500 + 100.
  EXPECT_DOUBLE_EQ(liability(method, 10000), 1100);
}

// A rule pack's expressions nest, and reading, evaluating, writing and dropping one follows its
// levels; at the deepest a pack may be written (each addition takes an object and a list), all
// of it fits the stack of a small worker.
TEST_F(TaxRuleEngineTest, DeepestExpressionFitsAWorkerSizedStack) {
  testing::runOnWorkerStack([this] {
    std::string text = "1";
    // Each pass adds an object and a list, so 256 passes give the 512 levels checked below.
    for (int level = 0; level < 256; ++level) text = R"({"add": [)" + text + "]}";
    const Json document = parseJsonDocument(text);
    // Stops the lambda if the nesting is wrong, since the later checks would then not cover the
    // intended depth.
    ASSERT_EQ(jsonNesting(document), 512U);
    const TaxAmountExpression deepest = TaxAmountExpression::fromJsonValue(document, "test");
    // Each level adds a single operand to 0, so the innermost 1 comes out unchanged.
    EXPECT_EQ(evaluateTaxAmountExpression(deepest, facts), 1);
    // Writing recurses as deep as reading, so it is run on the small stack too, as is the
    // destruction of both values when the lambda ends.
    EXPECT_EQ(deepest.toJson(), document);
  });
}

}  // namespace
}  // namespace kestrova::engine
