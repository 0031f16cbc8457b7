#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/tax/capital_loss_carryforward.h"
#include "engine/tax/tax_derived_facts.h"
#include "engine/tax/us/usa_income_breakdown.h"

// The intermediate figures of the state steps of the United States calculator.
namespace kestrova::engine {

// State capital gains and losses netted with the state's carry-forward.
struct StateCapitalResult {
  double netShortTermGain = 0;  // taxed as ordinary income
  double netLongTermGain = 0;   // taxed as preferential income
  double lossAppliedAgainstOtherIncome = 0;
  CapitalLossCarryforward carryforward;
};

// What a state takes off income and off tax for Social Security benefits; both at least 0.
struct StateSocialSecurityAdjustment {
  double subtraction = 0;
  double credit = 0;
};

// The state deduction of payroll taxes and where its figures came from.
struct PayrollTaxDeductionComputation {
  double applied = 0;
  std::string source;
  bool conservativeOwnerFallback = false;
};

// Payroll tax each owner's wages would have had withheld.
struct DerivedPayrollTaxAmounts {
  UsaAmountsById amountsByOwner;
  // Wages without an owner were charged to the primary user.
  bool conservativeOwnerFallback = false;
};

// The state's payroll tax deduction, which its pipeline may name ("payroll_tax_deduction"), with
// the figures it comes from for the notes of the state income tax expense.
struct StateSpecificAdjustments {
  std::optional<PayrollTaxDeductionComputation> payrollTaxDeduction;

  // The one without a deduction, shared by every state that has none.
  static const std::shared_ptr<const StateSpecificAdjustments>& none();
};

}  // namespace kestrova::engine
