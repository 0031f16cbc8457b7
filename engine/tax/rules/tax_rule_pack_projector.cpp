#include "engine/tax/rules/tax_rule_pack_projector.h"

#include <cmath>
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

void scaleAmountsIn(TaxStatusAmountMap& amounts, const Setting& setting, double factor) {
  for (auto& entry : amounts) entry.second = scaleOptional(entry.second, setting, factor);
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

// The rule objects below are copied straight into the block they are shared from and scaled
// there, and the source's are taken by reference: its reference counts are those of a pack that
// the runs of every worker read.
std::shared_ptr<const AlternativeMinimumTaxRule> projectAmt(
    const std::shared_ptr<const AlternativeMinimumTaxRule>& source, const TaxRulePackFutureProjection& settings,
    double factor) {
  if (!source ||
      !(settings.amtExemptionAmounts || settings.amtExemptionPhaseoutThresholds || settings.amtIncomeBrackets)) {
    return source;
  }
  auto rule = std::make_shared<AlternativeMinimumTaxRule>(*source);
  scaleAmountsIn(rule->exemptionAmountsByStatus, settings.amtExemptionAmounts, factor);
  scaleAmountsIn(rule->exemptionPhaseoutThresholdsByStatus, settings.amtExemptionPhaseoutThresholds, factor);
  scaleBracketsInto(rule->incomeBrackets, source->incomeBrackets, settings.amtIncomeBrackets, factor);
  return rule;
}

std::shared_ptr<const QualifiedBusinessIncomeRule> projectQbi(
    const std::shared_ptr<const QualifiedBusinessIncomeRule>& source, const TaxRulePackFutureProjection& settings,
    double factor) {
  if (!source || !settings.qbiTaxableIncomeThresholds) return source;
  auto rule = std::make_shared<QualifiedBusinessIncomeRule>(*source);
  scaleAmountsIn(rule->taxableIncomeThresholdsByStatus, settings.qbiTaxableIncomeThresholds, factor);
  return rule;
}

std::shared_ptr<const IrmaaRule> projectIrmaa(const std::shared_ptr<const IrmaaRule>& source,
                                              const TaxRulePackFutureProjection& settings, double factor) {
  if (!source || !(settings.irmaaThresholds || settings.irmaaSurcharges)) return source;
  auto rule = std::make_shared<IrmaaRule>(*source);
  for (auto& [status, brackets] : rule->bracketsByStatus) {
    for (IrmaaBracket& bracket : brackets) {
      if (bracket.magiUpTo) bracket.magiUpTo = scaleOptional(*bracket.magiUpTo, settings.irmaaThresholds, factor);
      bracket.partBAnnual = scaleOptional(bracket.partBAnnual, settings.irmaaSurcharges, factor);
      bracket.partDAnnual = scaleOptional(bracket.partDAnnual, settings.irmaaSurcharges, factor);
    }
  }
  return rule;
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

// The indexed amounts of `source` scaled into `target`, a copy of `source` or a projection of
// it into the same year.
void indexPackInto(TaxRulePack& target, const std::shared_ptr<const TaxRulePack>& source, double inflationFactor) {
  const TaxRulePackFutureProjection& settings = *source->unindexed->futureYearProjection;
  auto sourceStatus = source->filingStatuses.begin();
  for (auto& entry : target.filingStatuses) {
    indexFilingStatusRuleInto(entry.second, sourceStatus->second, settings, inflationFactor);
    ++sourceStatus;
  }
  target.amt = projectAmt(source->amt, settings, inflationFactor);
  target.qbi = projectQbi(source->qbi, settings, inflationFactor);
  target.irmaa = projectIrmaa(source->irmaa, settings, inflationFactor);
  target.retirement = projectRetirement(source->retirement, settings, inflationFactor);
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
  // The indexed rules are set anew: copying the projection's first would write reference counts
  // that the runs of every worker write too.
  auto reindexed = std::make_shared<TaxRulePack>(
      TaxRulePack{.unindexed = projection.unindexed,
                  .year = projection.year,
                  .filingStatuses = projection.filingStatuses,
                  .projection = TaxRulePack::Projection{.sourceYear = projection.projection->sourceYear,
                                                        .inflationFactor = inflationFactor}});
  indexPackInto(*reindexed, source, inflationFactor);
  return reindexed;
}

}  // namespace kestrova::engine
