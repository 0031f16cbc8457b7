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

// The last assumption of `kind` in the list (a later value of one kind overrides an earlier one),
// or null. Inline: each valuation asks for a kind or two in a list of a few.
inline const FinancialAssumption* findLastAssumptionOfType(const std::vector<FinancialAssumption>& assumptions,
                                                           AssumptionKind kind) {
  for (auto assumption = assumptions.rbegin(); assumption != assumptions.rend(); ++assumption) {
    if (assumption->kind == kind) return &*assumption;
  }
  return nullptr;
}

// findLastAssumptionOfType, as a copy.
inline std::optional<FinancialAssumption> lastAssumptionOfType(const std::vector<FinancialAssumption>& assumptions,
                                                               AssumptionKind kind) {
  const FinancialAssumption* found = findLastAssumptionOfType(assumptions, kind);
  return found ? std::optional<FinancialAssumption>(*found) : std::nullopt;
}

// findLastAssumptionOfType, or MissingAssumptionException of `kind`.
inline const FinancialAssumption& requiredAssumptionOfType(const std::vector<FinancialAssumption>& assumptions,
                                                           AssumptionKind kind) {
  if (const FinancialAssumption* found = findLastAssumptionOfType(assumptions, kind)) return *found;
  throw MissingAssumptionException(kind);
}

}  // namespace kestrova::engine
