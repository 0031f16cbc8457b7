#pragma once

#include <span>

#include "engine/tax/rules/tax_liability_method.h"

// Bracket arithmetic shared by every tax computation. Brackets are taken in list order; each
// bracket's lower edge is the previous one's `upTo`.
namespace kestrova::engine {

// Tax on `amount` over the brackets; 0 for an amount of 0 or less or no brackets.
double computeProgressiveTax(std::span<const TaxBracket> brackets, double amount);

// Tax on preferential income (long-term gains and qualified dividends) stacked on top of the
// ordinary taxable income; 0 for preferential income of 0 or less or no brackets.
double computePreferentialIncomeTax(std::span<const TaxBracket> brackets, double preferentialIncome,
                                    double ordinaryTaxableIncome);

// The rate of the bracket holding `amount`, compared in whole numbers; the last bracket's rate
// for a NaN or infinite amount or an amount above every bound; 0 without brackets.
double findMarginalRate(std::span<const TaxBracket> brackets, double amount);

}  // namespace kestrova::engine
