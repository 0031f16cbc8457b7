/*
 * Checks that a cash range policy is usable and measures household cash against its band. validate
 * throws on the first broken rule, so the order of its checks decides which message is seen.
 * evaluate scales the limits for inflation, takes reserved cash off the total and reports the gaps
 * together with the policy's actions; it moves no money itself. It does not call validate, so a
 * caller that needs a consistent policy has to validate it first.
 */
#include "engine/plan/cash_policy_implementation.h"

#include <cmath>
#include <string>
#include <unordered_set>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/base/text.h"

namespace kestrova::engine {
namespace {

// An unset limit passes. NaN and infinity fail the finite test.
bool isUsableBoundary(const std::optional<double>& boundary) {
  return !boundary || (std::isfinite(*boundary) && *boundary >= 0);
}

bool isNonBlank(const std::optional<std::string>& text) {
  return text && !trim(*text).empty();
}

// Trimming serves only the blank test. Uniqueness compares the raw text, so "a" and " a" count as
// two accounts.
bool areNonBlankAndUnique(const std::vector<std::string>& ids) {
  std::unordered_set<std::string> seen;
  for (const auto& id : ids) {
    if (trim(id).empty() || !seen.insert(id).second) return false;
  }
  return true;
}

std::optional<double> scaled(const std::optional<double>& limit, double factor) {
  if (!limit) return std::nullopt;
  return *limit * factor;
}

}  // namespace

std::shared_ptr<const CashRangePolicyImplementation> CashRangePolicyImplementation::shared() {
  // The static local is built once, on first use, and lives until the program ends.
  static const auto instance = std::make_shared<const CashRangePolicyImplementation>();
  return instance;
}

void CashRangePolicyImplementation::validate(const CashManagementPolicy& policy) const {
  // This must come before the order check below: a comparison with NaN is false, so a NaN limit
  // would slip through there.
  if (!isUsableBoundary(policy.minimum) || !isUsableBoundary(policy.maximum)) {
    throw ArgumentError("Cash boundaries must be finite and nonnegative");
  }
  if (!areNonBlankAndUnique(policy.sellAccountIds)) {
    throw ArgumentError("Cash policy sale accounts must be nonempty and unique");
  }
  if (policy.minimum && policy.maximum && *policy.minimum > *policy.maximum) {
    throw ArgumentError("Cash minimum must not exceed maximum");
  }
  // The accounts matter only if a minimum is set and selling is the action. A minimum of 0 counts
  // as set.
  if (policy.minimum && policy.shortfallAction == CashShortfallAction::sellInvestments &&
      (policy.sellAccountIds.empty() || !isNonBlank(policy.cashEntityId))) {
    throw ArgumentError("Cash restoration requires sale accounts and a cash destination");
  }
  if (policy.maximum && policy.surplusAction == CashSurplusAction::invest &&
      (!isNonBlank(policy.cashEntityId) || !isNonBlank(policy.investmentAccountId))) {
    throw ArgumentError("Cash surplus investment requires source and destination");
  }
}

CashPolicyEvaluation CashRangePolicyImplementation::evaluate(const CashManagementPolicy& policy,
                                                             const CashPolicyContext& context) const {
  // Without inflation adjustment the context's factor is ignored altogether, even an invalid one.
  const double factor = policy.isInflationAdjusted ? context.inflationFactor : 1.0;
  if (!std::isfinite(factor) || !(factor > 0)) throw ArgumentError("Invalid cash policy inflation factor");

  CashPolicyEvaluation evaluation;
  evaluation.effectiveMinimum = scaled(policy.minimum, factor);
  evaluation.effectiveMaximum = scaled(policy.maximum, factor);
  // With 12000 in total and 3000 reserved, 9000 is available, which is 1000 short of a minimum of
  // 10000.
  const double available = context.totalCash - context.reservedCash;
  if (evaluation.effectiveMinimum) evaluation.shortfall = maxKeepNan(0.0, *evaluation.effectiveMinimum - available);
  if (evaluation.effectiveMaximum) evaluation.surplus = maxKeepNan(0.0, available - *evaluation.effectiveMaximum);
  // The shortfall above is reported whatever the action is, but the target stays 0 when the policy
  // would do nothing about it.
  if (evaluation.effectiveMinimum && policy.shortfallAction != CashShortfallAction::doNothing) {
    evaluation.restoreTarget = *evaluation.effectiveMinimum;
  }
  evaluation.shortfallAction = policy.shortfallAction;
  evaluation.surplusAction = policy.surplusAction;
  evaluation.strictMinimum = policy.strictMinimum;
  return evaluation;
}

}  // namespace kestrova::engine
