/*
 * Computes amounts from rule-pack formulas by walking them recursively against one set of derived
 * facts. Value rules, expressions and tables call each other: a rule can hold an expression or a
 * table, and the rows of a table hold rules again. Liability methods sit on top and hand their
 * base down in copies of the facts, so the caller's facts stay unchanged.
 */
#include "engine/tax/tax_rule_engine.h"

#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/tax/tax_math.h"

namespace kestrova::engine {
namespace {

using Operands = std::span<const TaxAmountExpression>;

// Constants are most of the operands of a pack's formulas: read in place, without a call.
double operandValue(const TaxAmountExpression& operand, const TaxDerivedFacts& facts) {
  return operand.kind == TaxAmountExpressionKind::constant ? operand.constant
                                                           : evaluateTaxAmountExpression(operand, facts);
}

template <typename Combine>
double foldOperands(Operands operands, const TaxDerivedFacts& facts, double initial, Combine combine) {
  double result = initial;
  for (const TaxAmountExpression& operand : operands) result = combine(result, operandValue(operand, facts));
  return result;
}

// Min and max have no neutral start: they fold from the first operand.
template <typename Combine>
double foldFromFirst(Operands operands, const TaxDerivedFacts& facts, std::string_view name, Combine combine) {
  // Tested first because front() and subspan(1) need at least one operand.
  if (operands.empty()) throw StateError(std::string(name) + " expression requires at least one operand");
  return foldOperands(operands.subspan(1), facts, operandValue(operands.front(), facts), combine);
}

// A quotient that misses a whole number by a floating-point residue counts as that number.
double roundDown(Operands operands, const TaxDerivedFacts& facts) {
  // Only the count is tested here; a positive constant increment is a precondition.
  if (operands.size() != 2) throw StateError("round_down requires a value and a positive constant increment");
  const double value = operandValue(operands[0], facts);
  const double increment = operandValue(operands[1], facts);
  const double quotient = value / increment;
  const double nearest = roundHalfAway(quotient);
  // 0.7 / 0.1 comes out just below 7 and counts as 7, while 0.69 / 0.1 is floored to 6. Floor goes
  // downwards for negative values too: -250 by 100 gives -3 and so -300. A NaN quotient fails the
  // comparison and stays NaN through floor.
  const double whole = std::fabs(quotient - nearest) < 1e-10 ? nearest : std::floor(quotient);
  return whole * increment;
}

double clamp(const TaxAmountExpression& expression, const TaxDerivedFacts& facts) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const double value = evaluateTaxAmountExpression(*expression.clampValue, facts);
  // An absent bound becomes an infinity, which leaves that side open.
  const double lower = expression.clampMin ? evaluateTaxAmountExpression(*expression.clampMin, facts) : -infinity;
  const double upper = expression.clampMax ? evaluateTaxAmountExpression(*expression.clampMax, facts) : infinity;
  return clampChecked(value, lower, upper);
}

// Shared by both table types, which differ only in the test that rowHolds makes. The base is
// evaluated once, before the rows.
template <typename Table, typename RowHolds>
double evaluateTable(const Table& table, const TaxDerivedFacts& facts, RowHolds rowHolds) {
  const double base = evaluateTaxAmountExpression(table.base, facts);
  // The first row that holds wins, so rows belong in rising order of their bounds; a row without a
  // bound hides those after it.
  for (const auto& row : table.rows) {
    if (rowHolds(row, base)) return evaluateTaxValueRule(row.value, facts);
  }
  return table.defaultValue ? evaluateTaxValueRule(*table.defaultValue, facts) : 0;
}

}  // namespace

double evaluateTaxValueRule(const TaxValueRule& rule, const TaxDerivedFacts& facts) {
  switch (rule.kind) {
    case TaxValueRuleKind::constant: return rule.constant;
    case TaxValueRuleKind::expression: return evaluateTaxAmountExpression(*rule.expression, facts);
    case TaxValueRuleKind::filingStatusMap: {
      // An entry is a full value rule, so it may be an expression or a table in turn.
      const TaxValueRule* entry = rule.entryFor(facts.filingStatus);
      if (!entry) throw StateError("No filing-status entry for " + std::string(configKey(facts.filingStatus)));
      return evaluateTaxValueRule(*entry, facts);
    }
    case TaxValueRuleKind::incomeRangeTable: return evaluateTaxIncomeRangeTable(*rule.incomeRangeTable, facts);
  }
  return 0;
}

double evaluateTaxAmountExpression(const TaxAmountExpression& expression, const TaxDerivedFacts& facts) {
  const Operands operands = expression.operands;
  switch (expression.kind) {
    case TaxAmountExpressionKind::constant: return expression.constant;
    case TaxAmountExpressionKind::reference: return facts.valueOf(expression.reference);
    case TaxAmountExpressionKind::ageCount: return facts.ageCountAtLeast(expression.atLeastAge);
    case TaxAmountExpressionKind::incomeType: return facts.incomeTypeAmount(expression.incomeType);
    case TaxAmountExpressionKind::taxComponent:
      // A component recognised on reading has a selector; otherwise its key is resolved by name
      // now, and an unknown one fails only at this point.
      return expression.taxComponent ? facts.taxComponentAmount(*expression.taxComponent)
                                     : facts.resolveTaxComponent(expression.taxComponentKey);
    case TaxAmountExpressionKind::add:
      return foldOperands(operands, facts, 0, [](double a, double b) { return a + b; });
    case TaxAmountExpressionKind::subtract:
      // With no operand there is nothing to start from. A single operand is returned as it is, not
      // negated.
      if (operands.empty()) return 0;
      return foldOperands(operands.subspan(1), facts, operandValue(operands.front(), facts),
                          [](double a, double b) { return a - b; });
    case TaxAmountExpressionKind::multiply:
      return foldOperands(operands, facts, 1, [](double a, double b) { return a * b; });
    // A NaN operand makes the result NaN wherever it stands, which std::min and std::max would not
    // ensure.
    case TaxAmountExpressionKind::min: return foldFromFirst(operands, facts, "min", minKeepNan);
    case TaxAmountExpressionKind::max: return foldFromFirst(operands, facts, "max", maxKeepNan);
    case TaxAmountExpressionKind::clamp: return clamp(expression, facts);
    case TaxAmountExpressionKind::roundDown: return roundDown(operands, facts);
  }
  return 0;
}

double evaluateTaxIncomeRangeTable(const TaxIncomeRangeTable& table, const TaxDerivedFacts& facts) {
  return evaluateTable(table, facts, [](const TaxIncomeRangeTableRow& row, double base) {
    if (!row.upperBound) return true;
    // A base of 50,000 passes over an exclusive bound of 50,000 and is taken by an inclusive one.
    // A NaN base fails both comparisons, leaving a row without a bound or the default.
    return row.inclusive ? *row.upperBound >= base : *row.upperBound > base;
  });
}

double evaluateTaxLookupTable(const TaxLookupTable& table, const TaxDerivedFacts& facts) {
  return evaluateTable(table, facts,
                       [](const TaxLookupTableRow& row, double base) { return !row.upTo || base <= *row.upTo; });
}

double evaluateTaxLiabilityMethod(const TaxDerivedFacts& facts, const TaxLiabilityMethod& method, double base) {
  switch (method.kind) {
    case TaxLiabilityMethodKind::progressiveBrackets: return computeProgressiveTax(method.brackets, base);
    // A negative base counts as 0, so a loss yields no negative tax.
    case TaxLiabilityMethodKind::flatRate: return maxKeepNan(base, 0.0) * method.rate;
    case TaxLiabilityMethodKind::lookupTable:
      return evaluateTaxLookupTable(*method.lookupTable, facts.copyWith({.taxableIncomeBeforeCurrentRule = base}));
    case TaxLiabilityMethodKind::basePlusRecapture: {
      // The base method must run before the recapture, which reads its tax. With a flat 5 % on
      // 10,000 the tax is 500; a recapture of that tax plus 1 % of the base is 600, for a total of
      // 1,100.
      const TaxDerivedFacts withBase = facts.copyWith({.taxableIncomeBeforeCurrentRule = base});
      const double tax = evaluateTaxLiabilityMethod(withBase, *method.baseMethod, base);
      return tax + evaluateTaxValueRule(*method.recapture, withBase.copyWith({.taxBeforeCurrentAdjustment = tax}));
    }
  }
  return 0;
}

}  // namespace kestrova::engine
