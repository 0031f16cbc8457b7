#pragma once

#include "engine/tax/rules/tax_amount_expression.h"
#include "engine/tax/rules/tax_liability_method.h"
#include "engine/tax/rules/tax_tables.h"
#include "engine/tax/rules/tax_value_rule.h"
#include "engine/tax/tax_derived_facts.h"

// Evaluation of rule-pack values against the derived facts of one computation. Pure: nothing
// is changed or kept. Rules are expected as the readers build them (each kind's part present).
namespace kestrova::engine {

// StateError "No filing-status entry for <status key>" when a filing-status map lacks the
// facts' status.
double evaluateTaxValueRule(const TaxValueRule& rule, const TaxDerivedFacts& facts);

// Operands are evaluated left to right. ArgumentError for a clamp whose bounds cross.
double evaluateTaxAmountExpression(const TaxAmountExpression& expression, const TaxDerivedFacts& facts);

// The value of the first row whose bound holds for the base; the default, or 0, when none does.
double evaluateTaxIncomeRangeTable(const TaxIncomeRangeTable& table, const TaxDerivedFacts& facts);
double evaluateTaxLookupTable(const TaxLookupTable& table, const TaxDerivedFacts& facts);

// The tax on `base`. Lookup tables and recaptures see the base as
// "taxable_income_before_current_rule"; a recapture sees the base method's tax as
// "tax_before_current_adjustment".
double evaluateTaxLiabilityMethod(const TaxDerivedFacts& facts, const TaxLiabilityMethod& method, double base);

}  // namespace kestrova::engine
