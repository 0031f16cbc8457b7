#include "engine/tax/rules/tax_rule_pack_projector.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using Setting = std::optional<TaxIndexedValueProjection>;

// The amount scaled under `setting`; unchanged without one.
double scaleOptional(double amount, const Setting& setting, double factor) {
  return setting ? setting->scale(amount, factor) : amount;
}

// The indexed bracket tops of `source` scaled into `target`, which has the same brackets.
void scaleBracketsInto(std::vector<TaxBracket>& target, const std::vector<TaxBracket>& source, const Setting& setting,
                       double factor) {
  if (!setting) return;
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i].indexed && source[i].upTo) target[i].upTo = setting->scale(*source[i].upTo, factor);
  }
}

// The amounts of `source` scaled into `target`, which has the same statuses in the same order.
void scaleAmountsInto(TaxStatusAmountMap& target, const TaxStatusAmountMap& source, const Setting& setting,
                      double factor) {
  auto sourceEntry = source.begin();
  for (auto& entry : target) {
    entry.second = scaleOptional(sourceEntry->second, setting, factor);
    ++sourceEntry;
  }
}

// Scales an amount given as a constant (or not at all) into `amount` and `rule`; a rule of any
// other kind stays as it is. Returns whether the amount was scaled.
bool scaleConstantAmountInto(double& amount, std::optional<TaxValueRule>& rule, double sourceAmount,
                             const std::optional<TaxValueRule>& sourceRule, const Setting& setting, double factor) {
  if (!setting || (sourceRule && !sourceRule->constantValue())) return false;
  amount = setting->scale(sourceAmount, factor);
  // A constant rule holds nothing but its constant, and `rule` is a copy of one.
  if (sourceRule) rule->constant = amount;
  return true;
}

// The indexed amounts of `source` scaled into `target`: a copy of `source`, or a projection of
// it into the same year at another factor.
void indexFilingStatusRuleInto(TaxFilingStatusRule& target, const TaxFilingStatusRule& source,
                               const TaxRulePackFutureProjection& settings, double factor) {
  if (scaleConstantAmountInto(target.standardDeductionAmount, target.standardDeductionRule,
                              source.standardDeductionAmount, source.standardDeductionRule, settings.standardDeduction,
                              factor)) {
    target.additionalStandardDeductionAge65 =
        settings.standardDeduction->scale(source.additionalStandardDeductionAge65, factor);
  }
  scaleConstantAmountInto(target.personalExemptionAmount, target.personalExemptionRule, source.personalExemptionAmount,
                          source.personalExemptionRule, settings.personalExemption, factor);
  scaleConstantAmountInto(target.dependentExemptionAmount, target.dependentExemptionRule,
                          source.dependentExemptionAmount, source.dependentExemptionRule, settings.dependentExemption,
                          factor);
  scaleBracketsInto(target.incomeBrackets, source.incomeBrackets, settings.incomeBrackets, factor);
  if (source.preferentialIncomeBrackets) {
    scaleBracketsInto(*target.preferentialIncomeBrackets, *source.preferentialIncomeBrackets,
                      settings.preferentialIncomeBrackets, factor);
  }
}

// Whether `rule` has the statuses and brackets of `source`, so that the amounts of `source` can
// be scaled into it.
bool sameShape(const AlternativeMinimumTaxRule& rule, const AlternativeMinimumTaxRule& source) {
  return rule.exemptionAmountsByStatus.size() == source.exemptionAmountsByStatus.size() &&
         rule.exemptionPhaseoutThresholdsByStatus.size() == source.exemptionPhaseoutThresholdsByStatus.size() &&
         rule.incomeBrackets.size() == source.incomeBrackets.size();
}

bool sameShape(const QualifiedBusinessIncomeRule& rule, const QualifiedBusinessIncomeRule& source) {
  return rule.taxableIncomeThresholdsByStatus.size() == source.taxableIncomeThresholdsByStatus.size();
}

bool sameShape(const IrmaaRule& rule, const IrmaaRule& source) {
  if (rule.bracketsByStatus.size() != source.bracketsByStatus.size()) return false;
  auto sourceStatus = source.bracketsByStatus.begin();
  for (const auto& entry : rule.bracketsByStatus) {
    if (entry.second.size() != sourceStatus->second.size()) return false;
    ++sourceStatus;
  }
  return true;
}

// The rule `source`'s amounts are scaled into. A copy made here before that nobody else holds, as
// the rules of a refilled pack are, is taken as it is: it was copied from this very rule, since
// packs that share their unindexed rules are one pack and its projections, and differs from it
// only in the amounts scaled anew. Else the copy is made straight into the block it is shared
// from. The source is taken by reference: its reference counts are those of a pack that the runs
// of every worker read.
template <typename Rule>
Rule& ruleToScale(std::shared_ptr<const Rule>& target, const std::shared_ptr<const Rule>& source) {
  if (target && target != source && target.use_count() == 1 && sameShape(*target, *source)) {
    std::atomic_thread_fence(std::memory_order_acquire);
    // Made below, as a rule that is not const.
    return const_cast<Rule&>(*target);
  }
  auto copy = std::make_shared<Rule>(*source);
  Rule& rule = *copy;
  target = std::move(copy);
  return rule;
}

void projectAmtInto(std::shared_ptr<const AlternativeMinimumTaxRule>& target,
                    const std::shared_ptr<const AlternativeMinimumTaxRule>& source,
                    const TaxRulePackFutureProjection& settings, double factor) {
  if (!source ||
      !(settings.amtExemptionAmounts || settings.amtExemptionPhaseoutThresholds || settings.amtIncomeBrackets)) {
    target = source;
    return;
  }
  AlternativeMinimumTaxRule& rule = ruleToScale(target, source);
  scaleAmountsInto(rule.exemptionAmountsByStatus, source->exemptionAmountsByStatus, settings.amtExemptionAmounts,
                   factor);
  scaleAmountsInto(rule.exemptionPhaseoutThresholdsByStatus, source->exemptionPhaseoutThresholdsByStatus,
                   settings.amtExemptionPhaseoutThresholds, factor);
  scaleBracketsInto(rule.incomeBrackets, source->incomeBrackets, settings.amtIncomeBrackets, factor);
}

void projectQbiInto(std::shared_ptr<const QualifiedBusinessIncomeRule>& target,
                    const std::shared_ptr<const QualifiedBusinessIncomeRule>& source,
                    const TaxRulePackFutureProjection& settings, double factor) {
  if (!source || !settings.qbiTaxableIncomeThresholds) {
    target = source;
    return;
  }
  QualifiedBusinessIncomeRule& rule = ruleToScale(target, source);
  scaleAmountsInto(rule.taxableIncomeThresholdsByStatus, source->taxableIncomeThresholdsByStatus,
                   settings.qbiTaxableIncomeThresholds, factor);
}

void projectIrmaaInto(std::shared_ptr<const IrmaaRule>& target, const std::shared_ptr<const IrmaaRule>& source,
                      const TaxRulePackFutureProjection& settings, double factor) {
  if (!source || !(settings.irmaaThresholds || settings.irmaaSurcharges)) {
    target = source;
    return;
  }
  IrmaaRule& rule = ruleToScale(target, source);
  auto sourceStatus = source->bracketsByStatus.begin();
  for (auto& entry : rule.bracketsByStatus) {
    const std::vector<IrmaaBracket>& sourceBrackets = sourceStatus->second;
    for (size_t i = 0; i < sourceBrackets.size(); ++i) {
      const IrmaaBracket& from = sourceBrackets[i];
      IrmaaBracket& bracket = entry.second[i];
      if (from.magiUpTo) bracket.magiUpTo = scaleOptional(*from.magiUpTo, settings.irmaaThresholds, factor);
      bracket.partBAnnual = scaleOptional(from.partBAnnual, settings.irmaaSurcharges, factor);
      bracket.partDAnnual = scaleOptional(from.partDAnnual, settings.irmaaSurcharges, factor);
    }
    ++sourceStatus;
  }
}

std::optional<RetirementContributionLimit> projectRetirementLimit(std::optional<RetirementContributionLimit> limit,
                                                                  const TaxIndexedValueProjection& setting,
                                                                  double factor) {
  if (!limit) return limit;
  limit->limit = setting.scale(limit->limit, factor);
  limit->catchUp = setting.scale(limit->catchUp, factor);
  for (RetirementCatchUpRule& rule : limit->catchUpRules)
    rule.additionalLimit = setting.scale(rule.additionalLimit, factor);
  return limit;
}

// The limits are scaled on first use: most households ask for one or two of them.
std::shared_ptr<const RetirementTaxRule> projectRetirement(const std::shared_ptr<const RetirementTaxRule>& source,
                                                           const TaxRulePackFutureProjection& settings, double factor) {
  if (!source || !settings.retirementContributionLimits) return source;
  return std::make_shared<const RetirementTaxRule>(
      RetirementTaxRule::lazy([source, setting = *settings.retirementContributionLimits, factor] {
        return RetirementTaxRule::Limits{projectRetirementLimit(source->traditional401k(), setting, factor),
                                         projectRetirementLimit(source->traditionalIra(), setting, factor)};
      }));
}

void requireUsableFactor(double inflationFactor) {
  if (!std::isfinite(inflationFactor) || !(inflationFactor > 0)) {
    throw ArgumentError("must be finite and positive", "inflationFactor");
  }
}

// The indexed amounts of `source` scaled into `target`: a copy of `source`, a projection of it
// into the same year, or a pack reindexed from it before that is refilled.
void indexPackInto(TaxRulePack& target, const std::shared_ptr<const TaxRulePack>& source, double inflationFactor) {
  const TaxRulePackFutureProjection& settings = *source->unindexed->futureYearProjection;
  auto sourceStatus = source->filingStatuses.begin();
  for (auto& entry : target.filingStatuses) {
    indexFilingStatusRuleInto(entry.second, sourceStatus->second, settings, inflationFactor);
    ++sourceStatus;
  }
  projectAmtInto(target.amt, source->amt, settings, inflationFactor);
  projectQbiInto(target.qbi, source->qbi, settings, inflationFactor);
  projectIrmaaInto(target.irmaa, source->irmaa, settings, inflationFactor);
  target.retirement = projectRetirement(source->retirement, settings, inflationFactor);
}

// Whether `pack` has the filing statuses and brackets of `source`, so that the indexed amounts
// of `source` can be scaled into it.
bool sameShape(const TaxRulePack& pack, const TaxRulePack& source) {
  if (pack.filingStatuses.size() != source.filingStatuses.size()) return false;
  auto sourceStatus = source.filingStatuses.begin();
  for (const auto& [status, rule] : pack.filingStatuses) {
    const TaxFilingStatusRule& sourceRule = sourceStatus->second;
    if (status != sourceStatus->first || rule.incomeBrackets.size() != sourceRule.incomeBrackets.size() ||
        rule.preferentialIncomeBrackets.has_value() != sourceRule.preferentialIncomeBrackets.has_value() ||
        (rule.preferentialIncomeBrackets &&
         rule.preferentialIncomeBrackets->size() != sourceRule.preferentialIncomeBrackets->size())) {
      return false;
    }
    ++sourceStatus;
  }
  return true;
}

// The packs this thread reindexed, so that a run under its own inflation refills the pack of a
// year it has let go of instead of copying a pack's rules and freeing them again every year.
class ReindexedPackSpares {
 public:
  // A pack reindexed from a projection of `source` that nobody else holds any more, or null.
  std::shared_ptr<TaxRulePack> idleFor(const TaxRulePack& projection, const TaxRulePack& source) {
    for (std::shared_ptr<TaxRulePack>& pack : packs_) {
      if (pack.use_count() != 1 || pack->unindexed != projection.unindexed || !sameShape(*pack, source)) continue;
      // The last other holder may have let go on another thread: what it read happens before
      // the refill.
      std::atomic_thread_fence(std::memory_order_acquire);
      return pack;
    }
    return nullptr;
  }

  // Keeps `pack` in place of the oldest once full: packs that a memo holds on to stay out of
  // the way.
  void keep(std::shared_ptr<TaxRulePack> pack) {
    if (packs_.size() < capacity) {
      packs_.push_back(std::move(pack));
      return;
    }
    packs_[next_] = std::move(pack);
    next_ = (next_ + 1) % capacity;
  }

 private:
  // Two years of a run's laws, each with a federal, a state and a local pack, and the year let go.
  static constexpr size_t capacity = 9;
  std::vector<std::shared_ptr<TaxRulePack>> packs_;
  size_t next_ = 0;
};

ReindexedPackSpares& threadSpares() {
  thread_local ReindexedPackSpares spares;
  return spares;
}

}  // namespace

std::shared_ptr<const TaxRulePack> projectTaxRulePack(const std::shared_ptr<const TaxRulePack>& pack,
                                                      int64_t targetYear, double inflationFactor) {
  requireUsableFactor(inflationFactor);
  if (pack->year >= targetYear || !pack->unindexed->futureYearProjection) return pack;
  auto projected = std::make_shared<TaxRulePack>(*pack);
  projected->year = targetYear;
  indexPackInto(*projected, pack, inflationFactor);
  projected->projection = TaxRulePack::Projection{.sourceYear = pack->year, .inflationFactor = inflationFactor};
  return projected;
}

std::shared_ptr<const TaxRulePack> reindexTaxRulePack(const TaxRulePack& projection,
                                                      const std::shared_ptr<const TaxRulePack>& source,
                                                      double inflationFactor) {
  requireUsableFactor(inflationFactor);
  const TaxRulePack::Projection reindexing{.sourceYear = projection.projection->sourceYear,
                                           .inflationFactor = inflationFactor};
  ReindexedPackSpares& spares = threadSpares();
  // Packs that share their unindexed rules are one pack and its projections: an idle pack of
  // them differs from a copy of `projection` only in what indexPackInto sets anew.
  if (std::shared_ptr<TaxRulePack> idle = spares.idleFor(projection, *source)) {
    idle->year = projection.year;
    idle->projection = reindexing;
    indexPackInto(*idle, source, inflationFactor);
    return idle;
  }
  // The indexed rules are set anew: copying the projection's first would write reference counts
  // that the runs of every worker write too.
  auto reindexed = std::make_shared<TaxRulePack>(TaxRulePack{.unindexed = projection.unindexed,
                                                             .year = projection.year,
                                                             .filingStatuses = projection.filingStatuses,
                                                             .projection = reindexing});
  indexPackInto(*reindexed, source, inflationFactor);
  spares.keep(reindexed);
  return reindexed;
}

}  // namespace kestrova::engine
