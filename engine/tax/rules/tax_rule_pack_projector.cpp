#include "engine/tax/rules/tax_rule_pack_projector.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using Setting = std::optional<TaxIndexedValueProjection>;
template <typename Value>
using ByStatus = OrderedMap<TaxFilingStatus, Value>;

// Calls `scale(target's value, source's value)` for each entry of `source` whose status is one of
// `statuses`: `target` holds those entries of `source`, in the same order.
template <typename Value, typename Scale>
void scaleEntriesInto(ByStatus<Value>& target, const ByStatus<Value>& source, TaxFilingStatusSet statuses,
                      Scale scale) {
  auto targetEntry = target.begin();
  for (const auto& [status, value] : source) {
    if (!statuses.contains(status)) continue;
    scale(targetEntry->second, value);
    ++targetEntry;
  }
}

// The entries of `source` whose status is one of `statuses`, in its order.
template <typename Value>
ByStatus<Value> entriesOf(const ByStatus<Value>& source, TaxFilingStatusSet statuses) {
  if (statuses == TaxFilingStatusSet::all()) return source;
  ByStatus<Value> entries;
  for (const auto& [status, value] : source) {
    if (statuses.contains(status)) entries.insertOrAssign(status, value);
  }
  return entries;
}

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

// The amounts of `statuses` in `source` scaled into `target`, which holds those of its entries.
void scaleAmountsInto(TaxStatusAmountMap& target, const TaxStatusAmountMap& source, TaxFilingStatusSet statuses,
                      const Setting& setting, double factor) {
  scaleEntriesInto(target, source, statuses,
                   [&](double& amount, double from) { amount = scaleOptional(from, setting, factor); });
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

// The indexed amounts of other statuses than `statuses` left out of a copy of a rule.
void keepOnly(AlternativeMinimumTaxRule& rule, TaxFilingStatusSet statuses) {
  rule.exemptionAmountsByStatus = entriesOf(rule.exemptionAmountsByStatus, statuses);
  rule.exemptionPhaseoutThresholdsByStatus = entriesOf(rule.exemptionPhaseoutThresholdsByStatus, statuses);
}

void keepOnly(QualifiedBusinessIncomeRule& rule, TaxFilingStatusSet statuses) {
  rule.taxableIncomeThresholdsByStatus = entriesOf(rule.taxableIncomeThresholdsByStatus, statuses);
}

void keepOnly(IrmaaRule& rule, TaxFilingStatusSet statuses) {
  rule.bracketsByStatus = entriesOf(rule.bracketsByStatus, statuses);
}

// The rule `source`'s amounts of `statuses` are scaled into: a copy of it with the amounts of
// those statuses only, made straight into the block it is shared from. The source is taken by
// reference: its reference counts are those of a pack that the runs of every worker read.
template <typename Rule>
Rule& ruleToScale(std::shared_ptr<const Rule>& target, const std::shared_ptr<const Rule>& source,
                  TaxFilingStatusSet statuses) {
  auto copy = std::make_shared<Rule>(*source);
  keepOnly(*copy, statuses);
  Rule& rule = *copy;
  target = std::move(copy);
  return rule;
}

void projectAmtInto(std::shared_ptr<const AlternativeMinimumTaxRule>& target,
                    const std::shared_ptr<const AlternativeMinimumTaxRule>& source,
                    const TaxRulePackFutureProjection& settings, double factor, TaxFilingStatusSet statuses) {
  if (!source ||
      !(settings.amtExemptionAmounts || settings.amtExemptionPhaseoutThresholds || settings.amtIncomeBrackets)) {
    target = source;
    return;
  }
  AlternativeMinimumTaxRule& rule = ruleToScale(target, source, statuses);
  scaleAmountsInto(rule.exemptionAmountsByStatus, source->exemptionAmountsByStatus, statuses,
                   settings.amtExemptionAmounts, factor);
  scaleAmountsInto(rule.exemptionPhaseoutThresholdsByStatus, source->exemptionPhaseoutThresholdsByStatus, statuses,
                   settings.amtExemptionPhaseoutThresholds, factor);
  scaleBracketsInto(rule.incomeBrackets, source->incomeBrackets, settings.amtIncomeBrackets, factor);
}

void projectQbiInto(std::shared_ptr<const QualifiedBusinessIncomeRule>& target,
                    const std::shared_ptr<const QualifiedBusinessIncomeRule>& source,
                    const TaxRulePackFutureProjection& settings, double factor, TaxFilingStatusSet statuses) {
  if (!source || !settings.qbiTaxableIncomeThresholds) {
    target = source;
    return;
  }
  QualifiedBusinessIncomeRule& rule = ruleToScale(target, source, statuses);
  scaleAmountsInto(rule.taxableIncomeThresholdsByStatus, source->taxableIncomeThresholdsByStatus, statuses,
                   settings.qbiTaxableIncomeThresholds, factor);
}

void projectIrmaaInto(std::shared_ptr<const IrmaaRule>& target, const std::shared_ptr<const IrmaaRule>& source,
                      const TaxRulePackFutureProjection& settings, double factor, TaxFilingStatusSet statuses) {
  if (!source || !(settings.irmaaThresholds || settings.irmaaSurcharges)) {
    target = source;
    return;
  }
  IrmaaRule& rule = ruleToScale(target, source, statuses);
  scaleEntriesInto(rule.bracketsByStatus, source->bracketsByStatus, statuses,
                   [&](std::vector<IrmaaBracket>& brackets, const std::vector<IrmaaBracket>& sourceBrackets) {
                     for (size_t i = 0; i < sourceBrackets.size(); ++i) {
                       const IrmaaBracket& from = sourceBrackets[i];
                       IrmaaBracket& bracket = brackets[i];
                       if (from.magiUpTo) {
                         bracket.magiUpTo = scaleOptional(*from.magiUpTo, settings.irmaaThresholds, factor);
                       }
                       bracket.partBAnnual = scaleOptional(from.partBAnnual, settings.irmaaSurcharges, factor);
                       bracket.partDAnnual = scaleOptional(from.partDAnnual, settings.irmaaSurcharges, factor);
                     }
                   });
}

// The limits of `source` scaled into `target`, whose lists take the source's in place.
void scaleLimitInto(std::optional<RetirementContributionLimit>& target,
                    const std::optional<RetirementContributionLimit>& source, const TaxIndexedValueProjection& setting,
                    double factor) {
  target = source;
  if (!target) return;
  target->limit = setting.scale(source->limit, factor);
  target->catchUp = setting.scale(source->catchUp, factor);
  for (size_t i = 0; i < source->catchUpRules.size(); ++i) {
    target->catchUpRules[i].additionalLimit = setting.scale(source->catchUpRules[i].additionalLimit, factor);
  }
}

void scaleLimitsInto(RetirementTaxRule::Limits& target, const RetirementTaxRule& source,
                     const TaxIndexedValueProjection& setting, double factor) {
  scaleLimitInto(target.traditional401k, source.traditional401k(), setting, factor);
  scaleLimitInto(target.traditionalIra, source.traditionalIra(), setting, factor);
}

// The limits are scaled on first use: most households ask for one or two of them.
std::shared_ptr<const RetirementTaxRule> projectRetirement(const std::shared_ptr<const RetirementTaxRule>& source,
                                                           const TaxRulePackFutureProjection& settings, double factor) {
  if (!source || !settings.retirementContributionLimits) return source;
  return std::make_shared<const RetirementTaxRule>(
      RetirementTaxRule::lazy([source, setting = *settings.retirementContributionLimits, factor] {
        RetirementTaxRule::Limits limits;
        scaleLimitsInto(limits, *source, setting, factor);
        return limits;
      }));
}

// The limits of `source` scaled into `target` for a reindexed pack, at once.
void reindexRetirementInto(std::shared_ptr<const RetirementTaxRule>& target,
                           const std::shared_ptr<const RetirementTaxRule>& source,
                           const TaxRulePackFutureProjection& settings, double factor) {
  if (!source || !settings.retirementContributionLimits) {
    target = source;
    return;
  }
  auto made = std::make_shared<RetirementTaxRule>(RetirementTaxRule::Limits{});
  scaleLimitsInto(*made->refillableLimits(), *source, *settings.retirementContributionLimits, factor);
  target = std::move(made);
}

void requireUsableFactor(double inflationFactor) {
  if (!std::isfinite(inflationFactor) || !(inflationFactor > 0)) {
    throw ArgumentError("must be finite and positive", "inflationFactor");
  }
}

// The indexed amounts of `statuses` and those of no status in `source` scaled into `target`: a
// copy of `source` for every status, or a pack reindexed from a projection of it into the same
// year, holding the rules of `statuses` only. The retirement
// limits are left to the callers: a projection scales them on first use, a reindexed pack in place.
void indexPackInto(TaxRulePack& target, const std::shared_ptr<const TaxRulePack>& source, double inflationFactor,
                   TaxFilingStatusSet statuses) {
  const TaxRulePackFutureProjection& settings = *source->unindexed->futureYearProjection;
  scaleEntriesInto(target.filingStatuses, source->filingStatuses, statuses,
                   [&](TaxFilingStatusRule& rule, const TaxFilingStatusRule& from) {
                     indexFilingStatusRuleInto(rule, from, settings, inflationFactor);
                   });
  projectAmtInto(target.amt, source->amt, settings, inflationFactor, statuses);
  projectQbiInto(target.qbi, source->qbi, settings, inflationFactor, statuses);
  projectIrmaaInto(target.irmaa, source->irmaa, settings, inflationFactor, statuses);
}

// indexPackInto for a pack reindexed from a projection of `source`, its retirement limits included.
void reindexPackInto(TaxRulePack& target, const std::shared_ptr<const TaxRulePack>& source, double inflationFactor,
                     TaxFilingStatusSet statuses) {
  indexPackInto(target, source, inflationFactor, statuses);
  reindexRetirementInto(target.retirement, source->retirement, *source->unindexed->futureYearProjection,
                        inflationFactor);
}

}  // namespace

std::shared_ptr<const TaxRulePack> projectTaxRulePack(const std::shared_ptr<const TaxRulePack>& pack,
                                                      int64_t targetYear, double inflationFactor) {
  requireUsableFactor(inflationFactor);
  if (pack->year >= targetYear || !pack->unindexed->futureYearProjection) return pack;
  auto projected = std::make_shared<TaxRulePack>(*pack);
  projected->year = targetYear;
  indexPackInto(*projected, pack, inflationFactor, TaxFilingStatusSet::all());
  projected->retirement = projectRetirement(pack->retirement, *pack->unindexed->futureYearProjection, inflationFactor);
  projected->projection = TaxRulePack::Projection{.sourceYear = pack->year, .inflationFactor = inflationFactor};
  return projected;
}

std::shared_ptr<const TaxRulePack> reindexTaxRulePack(const TaxRulePack& projection,
                                                      const std::shared_ptr<const TaxRulePack>& source,
                                                      double inflationFactor, TaxFilingStatusSet statuses) {
  requireUsableFactor(inflationFactor);
  const TaxRulePack::Projection reindexing{.sourceYear = projection.projection->sourceYear,
                                           .inflationFactor = inflationFactor};
  // The indexed rules are set anew: copying the projection's first would write reference counts
  // that the runs of every worker write too.
  auto reindexed =
      std::make_shared<TaxRulePack>(TaxRulePack{.unindexed = projection.unindexed,
                                                .year = projection.year,
                                                .filingStatuses = entriesOf(projection.filingStatuses, statuses),
                                                .projection = reindexing});
  reindexPackInto(*reindexed, source, inflationFactor, statuses);
  return reindexed;
}

}  // namespace kestrova::engine
