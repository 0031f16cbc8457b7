#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/plan/financial_assumption.h"

namespace kestrova::engine {

// A calculator's list of assumptions lacks a kind it cannot do without; ends the run. what() is
// "Required assumption of type <Kind> not found in assumptions list".
class MissingAssumptionException : public KestrovaError {
 public:
  explicit MissingAssumptionException(AssumptionKind kind);
  const char* typeName() const noexcept override { return "MissingAssumptionException"; }

  AssumptionKind kind() const { return kind_; }
  // Where a plan document keeps this kind, in the form of the plan decoder's warning paths
  // ("plan.assumptions.cashInterestRate"): a plan that reaches the error lacks that entry.
  std::string planDocumentPath() const;

 private:
  AssumptionKind kind_;
};

// The last assumption of `kind` in the list (a later value of one kind overrides an earlier one).
std::optional<FinancialAssumption> lastAssumptionOfType(const std::vector<FinancialAssumption>& assumptions,
                                                        AssumptionKind kind);

// lastAssumptionOfType, or MissingAssumptionException of `kind`.
FinancialAssumption requiredAssumptionOfType(const std::vector<FinancialAssumption>& assumptions, AssumptionKind kind);

}  // namespace kestrova::engine
