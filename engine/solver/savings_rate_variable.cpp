/*
 * Turns a savings rate into a changed plan and works out the range of rates to search. Applying a
 * rate takes two passes over the plan's rules, one to total what the target rules save now and one
 * to rescale them; the rescaled rules then decide how much the offset expense rows give up and
 * when. The two automatic-range methods share one ceiling, so the first range and its later
 * widenings head for the same limit. One check covers the settings alone and another holds them
 * against a plan. The object stays unchanged after construction, and a new domain means a new
 * object.
 */
#include "engine/solver/savings_rate_variable.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/solver/savings_offsets.h"
#include "engine/solver/solver_variable_checks.h"

namespace kestrova::engine {

namespace {

// Guards the step counts against a quotient that lands a hair below a whole number.
constexpr double stepCountTolerance = 1e-9;

// The free cash flow the plan leaves unspent, never below 0.
double requiredBaseline(const SolverMutationContext& context) {
  if (!context.baselineFreeCashFlow) {
    throw ArgumentError(
        "A savings-rate solve needs SolverMutationContext.baselineFreeCashFlow. It is derived from a projection of the "
        "resolved plan and must be the same for every candidate.");
  }
  // A shortfall counts as no baseline: -3,000 becomes 0, so it neither adds to what the offset
  // rows must give up nor lowers the ceiling.
  return std::max(*context.baselineFreeCashFlow, 0.0);
}

// A copy of `rule` saving its part of `target` a year: in proportion to its yearly amount among
// `total`, or an equal part of `count` rules when they save nothing now.
FixedAmountAutoInvestmentPtr rescaledRule(const FixedAmountAutoInvestment& rule, size_t count, double total,
                                          double target) {
  // With a target of 12,000, a rule saving 7,200 of a 9,600 total gets 9,000 a year. When the
  // total is 0 the proportion would be 0 / 0, so two idle rules get 6,000 each instead. The count
  // is at least 1 here, because the rule being rescaled was counted too.
  const double yearlyShare = total > 0 ? target * (annualAmountOf(rule) / total) : target / static_cast<double>(count);
  const int64_t occurrences = occurrencesPerYear(rule.frequency);
  // The plan is shared between candidates, so the change goes into a copy that keeps the rule's
  // id, dates and frequency.
  auto copy = std::make_shared<FixedAmountAutoInvestment>(rule);
  // The amount is per occurrence, so 9,000 a year becomes 750 for a monthly rule. A frequency that
  // does not recur has 0 occurrences and gets 0 rather than a division by zero.
  copy->amount = occurrences > 0 ? yearlyShare / static_cast<double>(occurrences) : 0.0;
  return copy;
}

std::vector<std::string> idsOf(const auto& rows) {
  std::vector<std::string> ids;
  for (const auto& row : rows) ids.push_back(row->id);
  return ids;
}

}  // namespace

// Nothing is checked here; an unusable combination can be built and is reported by validate.
SavingsRateVariable::SavingsRateVariable(std::vector<std::string> targetRuleIds,
                                         std::vector<std::string> offsetExpenseIds, double referenceAnnualIncome,
                                         SolverDomain domain)
    : targetRuleIds_(std::move(targetRuleIds)),
      offsetExpenseIds_(std::move(offsetExpenseIds)),
      referenceAnnualIncome_(referenceAnnualIncome),
      domain_(std::move(domain)) {}

// Both conditions must hold. A listed id whose rule is of another kind also gives null, and apply
// then passes that rule through unscaled.
const FixedAmountAutoInvestment* SavingsRateVariable::asTargetRule(const AutoInvestment& rule) const {
  const auto* fixed = dynamic_cast<const FixedAmountAutoInvestment*>(&rule);
  const bool named = std::find(targetRuleIds_.begin(), targetRuleIds_.end(), rule.id) != targetRuleIds_.end();
  return named ? fixed : nullptr;
}

SolverMutation SavingsRateVariable::apply(const SolverMutationContext& context, double candidate) const {
  const FinancialPlan& plan = *context.plan;
  const double target = candidate * referenceAnnualIncome_;

  // Each share depends on the total and the count, so both must be complete before the first rule
  // is rescaled.
  size_t targetCount = 0;
  double total = 0;
  for (const auto& rule : plan.autoInvestments) {
    const auto* fixed = asTargetRule(*rule);
    if (fixed == nullptr) continue;
    ++targetCount;
    total += annualAmountOf(*fixed);
  }

  std::vector<FixedAmountAutoInvestmentPtr> rescaledRules;
  std::vector<AutoInvestmentPtr> autoInvestments;
  for (const auto& rule : plan.autoInvestments) {
    const auto* fixed = asTargetRule(*rule);
    if (fixed == nullptr) {
      // Other rules keep their place in the list and remain the same shared object.
      autoInvestments.push_back(rule);
      continue;
    }
    // The rescaled rules are also gathered in a list of their own, since the segments are worked
    // out from the target rules alone.
    rescaledRules.push_back(rescaledRule(*fixed, targetCount, total, target));
    autoInvestments.push_back(rescaledRules.back());
  }

  const double baseline = requiredBaseline(context);
  const auto segments = savingsSegments(rescaledRules, plan, baseline, target);
  return {.plan = std::make_shared<const FinancialPlan>(
              plan.copyWith({.expenses = offsetExpenses(offsetExpenseIds_, plan, segments),
                             .autoInvestments = std::move(autoInvestments)}))};
}

// Rows count with their full yearly amount whatever their dates. A baseline of 10,000 and rows of
// 40,000 against an income of 100,000 give 0.5.
double SavingsRateVariable::offsetCeiling(const FinancialPlan& plan, double baseline) const {
  double offsetTotal = 0;
  for (const auto& expense : plan.expenses) {
    if (std::find(offsetExpenseIds_.begin(), offsetExpenseIds_.end(), expense->id) != offsetExpenseIds_.end()) {
      offsetTotal += expense->annualAmount;
    }
  }
  const double ceiling = (baseline + offsetTotal) / referenceAnnualIncome_;
  // An income of 0 with nothing to spend gives 0 / 0, and std::min would hand that NaN on, so it
  // is caught first. An infinite quotient is simply capped at 1.
  return std::isnan(ceiling) ? 1.0 : std::min(ceiling, 1.0);
}

SolverDomain SavingsRateVariable::automaticInitialDomain(const SolverMutationContext& context) const {
  const double baseline = requiredBaseline(context);
  const double ceiling = offsetCeiling(*context.plan, baseline);
  const double baselineShare = 2 * baseline / referenceAnnualIncome_;
  // A baseline of 10,000 on an income of 100,000 gives a guess of 0.2; with no baseline and a step
  // of 0.005 the guess is 0.1.
  const double guess = baselineShare > 0 ? baselineShare : 20 * domain_.step;
  double upper =
      guess >= ceiling ? roundDomainEdge(ceiling, false, domain_.step) : roundDomainEdge(guess, true, domain_.step);
  // A ceiling smaller than one step would round to 0 and leave a range without width, which the
  // domain check rejects, so one step is kept.
  if (upper <= 0) upper = domain_.step;
  return {.min = 0, .max = upper, .step = domain_.step, .unitLabel = domain_.unitLabel};
}

std::optional<SolverDomain> SavingsRateVariable::expandedAutomaticDomain(const SolverMutationContext& context,
                                                                         SolverDomainEdge edge) const {
  // Returns before the baseline is read, so a question about the lower end works without one.
  if (edge == SolverDomainEdge::lower) return std::nullopt;
  const double ceiling = offsetCeiling(*context.plan, requiredBaseline(context));
  // Working in whole steps keeps the widened end on a multiple of the step.
  const double ceilingSteps = std::floor(ceiling / domain_.step + stepCountTolerance);
  const double maxSteps = std::floor(domain_.max / domain_.step + stepCountTolerance);
  if (maxSteps >= ceilingSteps) return std::nullopt;
  SolverDomain wider = domain_;
  // With a step of 0.005 and a ceiling of 0.5, an upper end of 0.2 is 40 steps and widens to 80,
  // then to 100, after which the check above ends the widening. The "+ 1" matters when the present
  // end is below one step, where doubling 0 would not move it; it cannot pass the ceiling, which
  // is at least one step higher here.
  wider.max = std::max(std::min(ceilingSteps, 2 * maxSteps), maxSteps + 1) * domain_.step;
  return wider;
}

void SavingsRateVariable::validate(std::string_view label) const {
  const std::string name(label);
  domain_.validate(name + ".domain");
  if (domain_.min < 0) {
    throw ArgumentError(name + ".domain.min must not be negative for a savings-rate solve, got " +
                        doubleText(domain_.min));
  }
  if (targetRuleIds_.empty()) {
    throw ArgumentError(name +
                        " must name either targetRuleIds or a synthesizedTarget, not both and not neither; the "
                        "candidate needs exactly one place to land");
  }
  rejectDuplicates(targetRuleIds_, name + ".targetRuleIds");
  if (offsetExpenseIds_.empty()) {
    throw ArgumentError(name +
                        ".offsetExpenseIds must name at least one expense row. Saving more has to come out of "
                        "spending; with no offset row the solve would only move money into and out of cash");
  }
  rejectDuplicates(offsetExpenseIds_, name + ".offsetExpenseIds");
  // The income is a divisor in the range methods and a factor in apply. NaN fails the isfinite
  // test, so it is refused along with infinity.
  if (!std::isfinite(referenceAnnualIncome_) || referenceAnnualIncome_ <= 0) {
    throw ArgumentError(name + ".referenceAnnualIncome must be positive and finite, got " +
                        doubleText(referenceAnnualIncome_) +
                        ". A household with no earned income cannot be asked for a savings rate.");
  }
}

void SavingsRateVariable::validateAgainstPlan(const FinancialPlanPtr& plan, std::string_view label,
                                              const std::optional<UserAccountContext>& userContext) const {
  const std::string name(label);
  const std::string planName = "\"" + plan->id + "\": ";
  rejectMissingIds(targetRuleIds_, idsOf(plan->autoInvestments),
                   name + ".targetRuleIds names auto-investment rule(s) not present in plan " + planName);
  for (const auto& id : targetRuleIds_) {
    // The result is dereferenced without an end check, which holds only because rejectMissingIds
    // has already thrown for ids the plan lacks. Keep that call first.
    const auto& rule = **std::find_if(plan->autoInvestments.begin(), plan->autoInvestments.end(),
                                      [&](const auto& candidate) { return candidate->id == id; });
    const std::string named = name + ".targetRuleIds names \"" + rule.name + "\" (" + id + "), ";
    if (dynamic_cast<const FixedAmountAutoInvestment*>(&rule) == nullptr) {
      throw ArgumentError(named + "which is a " + std::string(rule.strategyType()) +
                          " rule. A savings-rate solve can only set fixed-amount contributions; deselect it or "
                          "convert it to a fixed amount.");
    }
    if (occurrencesPerYear(rule.frequency) == 0) {
      throw ArgumentError(named + "whose frequency " + std::string(jsonName(rule.frequency)) +
                          " has no recurring annual amount to scale.");
    }
  }
  rejectMissingIds(offsetExpenseIds_, idsOf(plan->expenses),
                   name + ".offsetExpenseIds names expense row(s) not present in plan " + planName);
  // apply throws without a baseline, so the trial runs are given 0, which lets this check run
  // before a projection has been made.
  tryApplyAtDomainEnds(*this, {.plan = plan,
                               .simulator = SolverSimulator::deterministic,
                               .userContext = userContext,
                               .baselineFreeCashFlow = 0.0});
}

SolverVariablePtr SavingsRateVariable::withDomain(const SolverDomain& domain) const {
  return std::make_shared<const SavingsRateVariable>(targetRuleIds_, offsetExpenseIds_, referenceAnnualIncome_, domain);
}

Json SavingsRateVariable::toJson() const {
  return Json{{"type", jsonName(type())},
              {"targetRuleIds", targetRuleIds_},
              {"offsetExpenseIds", offsetExpenseIds_},
              {"cashRetainedFraction", cashRetainedFraction()},
              {"referenceAnnualIncome", referenceAnnualIncome_},
              {"domain", domain_.toJson()}};
}

}  // namespace kestrova::engine
