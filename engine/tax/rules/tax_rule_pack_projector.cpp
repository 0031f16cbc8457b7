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

std::vector<TaxBracket> scaleBrackets(std::vector<TaxBracket> brackets, const Setting& setting, double factor) {
  if (!setting) return brackets;
  for (TaxBracket& bracket : brackets) {
    if (bracket.indexed && bracket.upTo) bracket.upTo = setting->scale(*bracket.upTo, factor);
  }
  return brackets;
}

TaxStatusAmountMap scaleAmountMap(TaxStatusAmountMap amounts, const Setting& setting, double factor) {
  for (auto& entry : amounts) entry.second = scaleOptional(entry.second, setting, factor);
  return amounts;
}

// Scales an amount given as a constant (or not at all); a rule of any other kind stays as it
// is. Returns whether the amount was scaled.
bool scaleConstantAmount(double& amount, std::optional<TaxValueRule>& rule, const Setting& setting, double factor) {
  if (!setting || (rule && !rule->constantValue())) return false;
  amount = setting->scale(amount, factor);
  if (rule) rule = TaxValueRule::constantRule(amount);
  return true;
}

TaxFilingStatusRule projectFilingStatusRule(TaxFilingStatusRule rule, const TaxRulePackFutureProjection& settings,
                                            double factor) {
  if (scaleConstantAmount(rule.standardDeductionAmount, rule.standardDeductionRule, settings.standardDeduction,
                          factor)) {
    rule.additionalStandardDeductionAge65 =
        settings.standardDeduction->scale(rule.additionalStandardDeductionAge65, factor);
  }
  scaleConstantAmount(rule.personalExemptionAmount, rule.personalExemptionRule, settings.personalExemption, factor);
  scaleConstantAmount(rule.dependentExemptionAmount, rule.dependentExemptionRule, settings.dependentExemption, factor);
  rule.incomeBrackets = scaleBrackets(std::move(rule.incomeBrackets), settings.incomeBrackets, factor);
  if (rule.preferentialIncomeBrackets) {
    rule.preferentialIncomeBrackets =
        scaleBrackets(std::move(*rule.preferentialIncomeBrackets), settings.preferentialIncomeBrackets, factor);
  }
  return rule;
}

std::shared_ptr<const AlternativeMinimumTaxRule> projectAmt(std::shared_ptr<const AlternativeMinimumTaxRule> source,
                                                            const TaxRulePackFutureProjection& settings,
                                                            double factor) {
  if (!source ||
      !(settings.amtExemptionAmounts || settings.amtExemptionPhaseoutThresholds || settings.amtIncomeBrackets)) {
    return source;
  }
  AlternativeMinimumTaxRule rule = *source;
  rule.exemptionAmountsByStatus =
      scaleAmountMap(std::move(rule.exemptionAmountsByStatus), settings.amtExemptionAmounts, factor);
  rule.exemptionPhaseoutThresholdsByStatus = scaleAmountMap(std::move(rule.exemptionPhaseoutThresholdsByStatus),
                                                            settings.amtExemptionPhaseoutThresholds, factor);
  rule.incomeBrackets = scaleBrackets(std::move(rule.incomeBrackets), settings.amtIncomeBrackets, factor);
  return std::make_shared<const AlternativeMinimumTaxRule>(std::move(rule));
}

std::shared_ptr<const QualifiedBusinessIncomeRule> projectQbi(std::shared_ptr<const QualifiedBusinessIncomeRule> source,
                                                              const TaxRulePackFutureProjection& settings,
                                                              double factor) {
  if (!source || !settings.qbiTaxableIncomeThresholds) return source;
  QualifiedBusinessIncomeRule rule = *source;
  rule.taxableIncomeThresholdsByStatus =
      scaleAmountMap(std::move(rule.taxableIncomeThresholdsByStatus), settings.qbiTaxableIncomeThresholds, factor);
  return std::make_shared<const QualifiedBusinessIncomeRule>(std::move(rule));
}

std::shared_ptr<const IrmaaRule> projectIrmaa(std::shared_ptr<const IrmaaRule> source,
                                              const TaxRulePackFutureProjection& settings, double factor) {
  if (!source || !(settings.irmaaThresholds || settings.irmaaSurcharges)) return source;
  IrmaaRule rule = *source;
  for (auto& [status, brackets] : rule.bracketsByStatus) {
    for (IrmaaBracket& bracket : brackets) {
      if (bracket.magiUpTo) bracket.magiUpTo = scaleOptional(*bracket.magiUpTo, settings.irmaaThresholds, factor);
      bracket.partBAnnual = scaleOptional(bracket.partBAnnual, settings.irmaaSurcharges, factor);
      bracket.partDAnnual = scaleOptional(bracket.partDAnnual, settings.irmaaSurcharges, factor);
    }
  }
  return std::make_shared<const IrmaaRule>(std::move(rule));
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
std::shared_ptr<const RetirementTaxRule> projectRetirement(std::shared_ptr<const RetirementTaxRule> source,
                                                           const TaxRulePackFutureProjection& settings, double factor) {
  if (!source || !settings.retirementContributionLimits) return source;
  return std::make_shared<const RetirementTaxRule>(
      RetirementTaxRule::lazy([source, setting = *settings.retirementContributionLimits, factor] {
        return RetirementTaxRule::Limits{projectRetirementLimit(source->traditional401k(), setting, factor),
                                         projectRetirementLimit(source->traditionalIra(), setting, factor)};
      }));
}

}  // namespace

std::shared_ptr<const TaxRulePack> projectTaxRulePack(const std::shared_ptr<const TaxRulePack>& pack,
                                                      int64_t targetYear, double inflationFactor) {
  if (!std::isfinite(inflationFactor) || !(inflationFactor > 0)) {
    throw ArgumentError("must be finite and positive", "inflationFactor");
  }
  if (pack->year >= targetYear || !pack->futureYearProjection) return pack;
  const TaxRulePackFutureProjection& settings = *pack->futureYearProjection;

  auto projected = std::make_shared<TaxRulePack>(*pack);
  projected->year = targetYear;
  for (auto& entry : projected->filingStatuses) {
    entry.second = projectFilingStatusRule(std::move(entry.second), settings, inflationFactor);
  }
  projected->amt = projectAmt(pack->amt, settings, inflationFactor);
  projected->qbi = projectQbi(pack->qbi, settings, inflationFactor);
  projected->irmaa = projectIrmaa(pack->irmaa, settings, inflationFactor);
  projected->retirement = projectRetirement(pack->retirement, settings, inflationFactor);
  projected->metadata["projected"] = true;
  projected->metadata["projection_source_year"] = pack->year;
  projected->metadata["projection_inflation_factor"] = inflationFactor;
  return projected;
}

}  // namespace kestrova::engine
