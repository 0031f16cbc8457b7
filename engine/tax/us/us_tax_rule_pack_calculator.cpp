#include "engine/tax/us/us_tax_rule_pack_calculator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/base/numbers.h"
#include "engine/tax/federal_tax_computation_entity.h"
#include "engine/tax/rules/tax_rule_pack_projector.h"
#include "engine/tax/tax_code_text.h"
#include "engine/tax/tax_math.h"
#include "engine/tax/us/us_tax_expense.h"

namespace kestrova::engine {
namespace {

// Above 0, or NaN: the test for emitting an amount.
bool positiveOrNan(double value) { return value > 0 || std::isnan(value); }

const std::vector<EntityPtr>& noEntities() {
  static const std::vector<EntityPtr> empty;
  return empty;
}

// Social Security wages up to the wage base, applied per paying source as an employer would.
double socialSecurityTaxableEarnings(const UsaIncomeBreakdown& breakdown, const PayrollTaxComponentRule& rule) {
  if (!rule.wageBase) return breakdown.earnedIncomeForSocialSecurity();
  const auto& bySource = breakdown.earnedIncomeForSocialSecurityBySource();
  if (bySource.empty()) return std::min(breakdown.earnedIncomeForSocialSecurity(), *rule.wageBase);
  double earnings = 0;
  for (const auto& [source, wages] : bySource) earnings += std::min(wages, *rule.wageBase);
  return earnings;
}

FederalTaxComputationFields computationEntityFields(const FederalTaxComputation& computation,
                                                    double socialSecurityAttributableTax,
                                                    const IrmaaAssessment& assessment) {
  return FederalTaxComputationFields{
      .federalAgi = computation.federalAgi,
      .federalCapitalGainOrLoss = computation.federalCapitalGainOrLoss,
      .capitalLossCarryforward = computation.capitalLossCarryforward,
      .federalTaxableIncome = computation.federalTaxableIncome,
      .taxableOrdinaryIncome = computation.taxableOrdinaryIncome,
      .taxablePreferentialIncome = computation.taxablePreferentialIncome,
      .marginalOrdinaryRate = computation.marginalOrdinaryRate,
      .marginalPreferentialRate = computation.marginalPreferentialRate,
      .socialSecurityBenefits = computation.socialSecurityBenefits,
      .taxableSocialSecurity = computation.taxableSocialSecurity,
      .socialSecurityAttributableTax = socialSecurityAttributableTax,
      .irmaaSurcharge = assessment.annualSurcharge,
      .irmaaStatus = assessment.status,
      .coveredMonthsByUser = assessment.coveredMonthsByUser,
      .totalCoveredMonths = assessment.totalCoveredMonths,
      .coverageAssumed = true,
      .magiYear = assessment.magiYear,
      .irmaaFilingStatus = assessment.lookbackFilingStatus
                               ? std::optional<std::string>(std::string(configKey(*assessment.lookbackFilingStatus)))
                               : std::nullopt,
  };
}

}  // namespace

UsTaxRulePackCalculator::UsTaxRulePackCalculator(TaxContext context, TaxRulePackRepository repository)
    : context_(std::move(context)), repository_(std::move(repository)) {}

std::vector<EntityPtr> UsTaxRulePackCalculator::calculate(const DateTime& time,
                                                          const std::vector<EntityPtr>& entities) const {
  if (entities.empty()) {
    double adjustment = 0;
    if (context_.residency.regionCode) {
      const double* found = context_.stateIncomeAdjustments().find(normalizedCode(*context_.residency.regionCode));
      if (found) adjustment = *found;
    }
    if (adjustment >= 0) return {};
  }
  auto breakdown = UsaIncomeBreakdown::fromEntities(context_.nonQualifiedDividendEntityIds, entities,
                                                    context_.section199aQualifiedDividendEntityIds);
  return calculateFromBreakdown(*breakdown, time);
}

std::vector<EntityPtr> UsTaxRulePackCalculator::calculateFromBreakdown(const UsaIncomeBreakdown& breakdown,
                                                                       const DateTime& time) const {
  return evaluateFromBreakdown(breakdown, true, time).entities;
}

UsTaxLiabilityQuote UsTaxRulePackCalculator::calculateSettlementQuoteFromBreakdown(
    std::shared_ptr<const UsaIncomeBreakdown> breakdown, const DateTime& time) const {
  UsTaxLiabilityQuote quote{.figures = evaluateFromBreakdown(*breakdown, false, time).figures, .build = {}};
  // The quote is read while its calculator lives (one settlement of one year).
  quote.build = [this, breakdown = std::move(breakdown), time] {
    return evaluateFromBreakdown(*breakdown, true, time).entities;
  };
  return quote;
}

int64_t UsTaxRulePackCalculator::taxYearFor(const DateTime& time) const {
  return context_.taxYear ? *context_.taxYear : time.year();
}

std::shared_ptr<const TaxRulePack> UsTaxRulePackCalculator::rulePackForYear(
    int64_t year, const std::optional<std::string>& regionCode, const std::optional<std::string>& localityCode) const {
  const auto upper = [](const std::optional<std::string>& code) {
    return code ? std::optional<std::string>(toUpperAscii(*code)) : std::nullopt;
  };
  PackKey key{upper(regionCode), upper(localityCode), year};
  if (auto found = packs_.find(key); found != packs_.end()) return found->second;
  auto pack = repository_.getRulePack(year, regionCode, localityCode);
  if (pack->year < year && pack->futureYearProjection) {
    pack = projectTaxRulePack(pack, year, context_.taxInflationFactorFor(pack->year, year));
  }
  packs_.emplace(std::move(key), pack);
  return pack;
}

UsTaxCalculationResult UsTaxRulePackCalculator::evaluateFromBreakdown(const UsaIncomeBreakdown& breakdown, bool build,
                                                                      const DateTime& time) const {
  const int64_t year = taxYearFor(time);
  const auto federalPack = rulePackForYear(year);
  const FederalTaxComputation computation = computeFederalComputation(breakdown, *federalPack, year);
  TaxEntityCalculation federal = calculateFederal(breakdown, computation, build, *federalPack, time, year);

  UsTaxCalculationResult result{
      .figures =
          {
              .totalLiability = federal.totalLiability,
              .irmaaSurcharge = federal.irmaaSurcharge,
              .taxableOrdinaryIncome = computation.taxableOrdinaryIncome,
              .federalAgi = computation.federalAgi,
              .federalCapitalGainOrLoss = computation.federalCapitalGainOrLoss,
              .capitalLossCarryforward = computation.capitalLossCarryforward,
          },
      .entities = build ? std::move(federal.entities) : noEntities(),
  };
  const auto& regionCode = context_.residency.regionCode;
  if (!regionCode || regionCode->empty()) return result;

  UsTaxLiabilityFigures& figures = result.figures;
  const auto statePack = rulePackForYear(year, regionCode);
  TaxEntityCalculation state = calculateState(breakdown, computation, *federalPack, build, *statePack, time, year);
  figures.totalLiability += state.totalLiability;

  const double earlyDistributions = breakdown.earlyDistributionIncome();
  if (statePack->earlyDistributionTax && positiveOrNan(earlyDistributions)) {
    const double earlyTax = earlyDistributions * statePack->earlyDistributionTax->rate;
    if (earlyTax > 0) {
      figures.totalLiability += earlyTax;
      if (build) {
        result.entities.push_back(stateEarlyDistributionExpense(breakdown, *statePack, time, year, earlyTax));
      }
    }
  }
  figures.stateCapitalLossCarryforward = state.stateCapitalLossCarryforward;
  if (statePack->stateCapitalLoss && statePack->region) {
    figures.stateCapitalLossCarryforwardRegion = toUpperAscii(*statePack->region);
  }
  if (build) result.entities.insert(result.entities.end(), state.entities.begin(), state.entities.end());

  const auto localKey = context_.localJurisdictionKey();
  if (localKey && isLocalJurisdictionSupported(*localKey)) {
    const auto localPack = rulePackForYear(year, localKey->region(), localKey->locality());
    TaxEntityCalculation local =
        calculateLocal(breakdown, computation, *federalPack, build, *localPack, time, state, year);
    if (build) result.entities.insert(result.entities.end(), local.entities.begin(), local.entities.end());
    figures.totalLiability += local.totalLiability;
  }
  return result;
}

FederalTaxComputation UsTaxRulePackCalculator::computeFederalComputation(const UsaIncomeBreakdown& breakdown,
                                                                         const TaxRulePack& pack,
                                                                         int64_t year) const {
  const TaxFilingStatusRule& rule = pack.ruleFor(context_.filingStatus);
  const NetCapitalResult net = netCapitalGainOrLoss(pack, breakdown);
  const double adjustments = computeRetirementAdjustments(pack, year, breakdown, net);

  const double benefits = breakdown.socialSecurityBenefits();
  std::optional<SocialSecurityInclusion> inclusion;
  if (benefits > 0) inclusion = computeSocialSecurityInclusion(breakdown, net, pack, adjustments, benefits);
  const double excluded = inclusion ? benefits - inclusion->taxableAmount : 0.0;

  FederalTaxComputation c;
  c.adjustments = adjustments;
  const double nonCapital = floorAtZero(breakdown.ordinaryIncome() - excluded - net.shortTermCapitalGains);
  c.federalAgi = floorAtZero(nonCapital + breakdown.qualifiedDividends() + net.netCapitalGainOrLoss - adjustments);
  c.standardDeduction = floorAtZero(standardDeductionFor(rule, year));
  c.seniorDeduction = seniorDeductionFor(pack, year, c.federalAgi);
  const double taxable = floorAtZero(c.federalAgi - (c.standardDeduction + c.seniorDeduction));

  double pool = breakdown.qualifiedDividends() + net.netLongTermCapitalGain;
  if (pack.qbi) {
    const double rate = pack.qbi->deductionRate;
    c.qbiDeduction = floorAtZero(
        std::min(rate * breakdown.qualifiedSection199aDividends(), rate * floorAtZero(taxable - pool)));
  }
  c.federalTaxableIncome = floorAtZero(taxable - c.qbiDeduction);
  pool = floorAtZero(pool);
  c.taxablePreferentialIncome = std::min(c.federalTaxableIncome, pool);
  c.taxableOrdinaryIncome = floorAtZero(c.federalTaxableIncome - c.taxablePreferentialIncome);

  c.ordinaryTaxBeforeCredits = computeProgressiveTax(rule.incomeBrackets, c.taxableOrdinaryIncome);
  c.marginalOrdinaryRate = findMarginalRate(rule.incomeBrackets, c.taxableOrdinaryIncome);
  if (rule.hasPreferentialIncomeBrackets()) {
    const auto& preferential = *rule.preferentialIncomeBrackets;
    if (c.taxablePreferentialIncome > 0) {
      c.preferentialTaxBeforeCredits =
          computePreferentialIncomeTax(preferential, c.taxablePreferentialIncome, c.taxableOrdinaryIncome);
    }
    c.marginalPreferentialRate =
        findMarginalRate(preferential, c.taxableOrdinaryIncome + c.taxablePreferentialIncome);
  }
  c.regularTaxBeforeCredits = c.ordinaryTaxBeforeCredits + c.preferentialTaxBeforeCredits;
  c.alternativeMinimumTax = computeAlternativeMinimumTax(pack, rule, c.federalAgi, pool, c.qbiDeduction,
                                                         c.regularTaxBeforeCredits, c.taxableOrdinaryIncome);

  c.capitalLossApplied = net.capitalLossApplied;
  c.federalCapitalGainOrLoss = net.netCapitalGainOrLoss;
  c.netLongTermCapitalGainOrLoss = net.netLongTermCapitalGain - net.longTermLossApplied;
  c.shortTermCapitalGains = net.shortTermCapitalGains;
  c.netLongTermCapitalGain = net.netLongTermCapitalGain;
  c.capitalLossCarryforward = net.capitalLossCarryforward;
  c.socialSecurityBenefits = benefits;
  if (inclusion) {
    c.socialSecurityProvisionalIncome = inclusion->provisionalIncome;
    c.taxableSocialSecurity = inclusion->taxableAmount;
  }
  return c;
}

TaxEntityCalculation UsTaxRulePackCalculator::calculateFederal(const UsaIncomeBreakdown& breakdown,
                                                               const FederalTaxComputation& computation, bool build,
                                                               const TaxRulePack& pack, const DateTime& time,
                                                               int64_t year) const {
  const FederalDependentCredits credits = computeFederalDependentCredits(pack, computation.federalAgi);
  const IrmaaAssessment& assessment = assessIrmaa(pack, year);
  // Dependants are never recorded, so no credit is ever applied.
  const double creditsApplied = 0;
  const double preferentialCreditsApplied = 0;

  TaxEntityCalculation federal;
  federal.irmaaSurcharge = assessment.annualSurcharge;
  const auto emitExpense = [&](std::string_view component, double amount, const Json& details,
                               ExpenseType type = ExpenseType::customExpense) {
    federal.totalLiability += amount;
    if (build) {
      federal.entities.push_back(
          usTaxExpense(pack, component, context_.filingStatus, year, amount, details, time, type));
    }
  };
  const auto addExpense = [&](std::string_view component, double amount, const Json& details) {
    if (positiveOrNan(amount)) emitExpense(component, amount, details);
  };
  const Json jurisdiction = pack.jurisdictionName;

  emitExpense("income_tax", floorAtZero(computation.ordinaryTaxBeforeCredits - creditsApplied),
              build ? Json{{"jurisdiction", jurisdiction},
                           {"taxableOrdinaryIncome", computation.taxableOrdinaryIncome},
                           {"deductionUsed", computation.standardDeduction},
                           {"adjustmentsApplied", computation.adjustments},
                           {"ordinaryTaxBeforeCredits", computation.ordinaryTaxBeforeCredits},
                           {"creditsApplied", creditsApplied},
                           {"capitalLossApplied", computation.capitalLossApplied},
                           {"capitalLossCarryforwardShortTerm", computation.capitalLossCarryforward.shortTerm},
                           {"capitalLossCarryforwardLongTerm", computation.capitalLossCarryforward.longTerm},
                           {"qbiDeductionApplied", computation.qbiDeduction},
                           {"seniorDeductionApplied", computation.seniorDeduction},
                           {"childTaxCreditApplied", credits.childTaxCredit},
                           {"otherDependentCreditApplied", credits.otherDependentCredit},
                           {"socialSecurityBenefits", computation.socialSecurityBenefits},
                           {"taxableSocialSecurity", computation.taxableSocialSecurity},
                           {"socialSecurityProvisionalIncome", computation.socialSecurityProvisionalIncome},
                           {"federalAgi", computation.federalAgi},
                           {"federalTaxableIncome", computation.federalTaxableIncome}}
                : Json());
  if (build) {
    const double attributable = socialSecurityAttributableTax(breakdown, computation, pack, year);
    federal.entities.push_back(std::make_shared<FederalTaxComputationEntity>(
        context_.filingStatus, year, time, computationEntityFields(computation, attributable, assessment)));
  }

  const double preferentialTax = floorAtZero(computation.preferentialTaxBeforeCredits - preferentialCreditsApplied);
  const double realizedLongTerm = floorAtZero(computation.netLongTermCapitalGain);
  const double dividends = breakdown.qualifiedDividends();
  const double pool = realizedLongTerm + dividends;
  const double dividendShare = pool > 0 ? std::clamp(dividends / pool, 0.0, 1.0) : 0.0;
  const double capitalGainsTax = (1 - dividendShare) * preferentialTax;
  if (positiveOrNan(capitalGainsTax)) {
    emitExpense("capital_gains_tax", capitalGainsTax,
                build ? Json{{"jurisdiction", jurisdiction},
                             {"taxablePreferentialIncome", computation.taxablePreferentialIncome},
                             {"realizedLongTermCapitalGains", realizedLongTerm},
                             {"shortTermCapitalGains", computation.shortTermCapitalGains},
                             {"shareOfPreferentialPool", 1 - dividendShare},
                             {"preferentialTaxBeforeCredits", computation.preferentialTaxBeforeCredits},
                             {"preferentialCreditsApplied", preferentialCreditsApplied}}
                      : Json());
  }
  const double dividendTax = preferentialTax - capitalGainsTax;
  if (positiveOrNan(dividendTax)) {
    emitExpense("qualified_dividend_tax", dividendTax,
                build ? Json{{"jurisdiction", jurisdiction},
                             {"taxablePreferentialIncome", computation.taxablePreferentialIncome},
                             {"qualifiedDividends", dividends},
                             {"nonQualifiedDividends", breakdown.nonQualifiedDividends()},
                             {"shareOfPreferentialPool", dividendShare},
                             {"preferentialTaxBeforeCredits", computation.preferentialTaxBeforeCredits},
                             {"preferentialCreditsApplied", preferentialCreditsApplied}}
                      : Json());
  }

  if (const auto& amt = computation.alternativeMinimumTax; amt && positiveOrNan(amt->amtDue)) {
    emitExpense("alternative_minimum_tax", amt->amtDue,
                build ? Json{{"jurisdiction", jurisdiction},
                             {"amti", amt->amti},
                             {"exemptionAmount", amt->exemptionAmount},
                             {"exemptionPhaseout", amt->exemptionPhaseout},
                             {"amtTaxableIncome", amt->amtTaxableIncome},
                             {"amtTaxableOrdinaryIncome", amt->amtTaxableOrdinaryIncome},
                             {"amtTaxablePreferentialIncome", amt->amtTaxablePreferentialIncome},
                             {"tentativeMinimumTax", amt->tentativeMinimumTax},
                             {"ordinaryAmtTax", amt->ordinaryAmtTax},
                             {"preferentialAmtTax", amt->preferentialAmtTax},
                             {"regularFederalTaxBeforeCredits", computation.regularTaxBeforeCredits}}
                      : Json());
  }

  emitNetInvestmentIncomeTax(addExpense, breakdown, computation, pack);

  const double earlyDistributions = breakdown.earlyDistributionIncome();
  if (pack.earlyDistributionTax && positiveOrNan(earlyDistributions)) {
    const double rate = pack.earlyDistributionTax->rate;
    addExpense("early_distribution_tax", earlyDistributions * rate,
               build ? Json{{"jurisdiction", jurisdiction}, {"rate", rate}, {"earlyDistributions", earlyDistributions}}
                     : Json());
  }

  if (assessment.annualSurcharge > 0) {
    emitExpense("irmaa", assessment.annualSurcharge, build ? assessment.details() : Json(), ExpenseType::healthCare);
  }

  if (pack.payroll && pack.payroll->socialSecurity) {
    const PayrollTaxComponentRule& rule = *pack.payroll->socialSecurity;
    const double earnings = socialSecurityTaxableEarnings(breakdown, rule);
    Json details;
    if (build) {
      details = {{"jurisdiction", jurisdiction}, {"taxableEarnings", earnings}, {"rate", rule.rate}};
      if (rule.wageBase) details["wageBase"] = *rule.wageBase;
    }
    addExpense("social_security_tax", earnings * rule.rate, details);
  }
  if (pack.payroll && pack.payroll->medicare) {
    const PayrollTaxComponentRule& rule = *pack.payroll->medicare;
    const double earnings = breakdown.earnedIncomeForMedicare();
    addExpense("medicare_tax", earnings * rule.rate,
               build ? Json{{"jurisdiction", jurisdiction}, {"taxableEarnings", earnings}, {"rate", rule.rate}}
                     : Json());
    const double* threshold = rule.thresholdsByStatus.find(context_.filingStatus);
    double additionalTax = 0;
    if (threshold && rule.additionalRate && earnings > *threshold) {
      additionalTax = (earnings - *threshold) * *rule.additionalRate;
    }
    Json details;
    if (build) {
      details = {{"jurisdiction", jurisdiction}, {"taxableEarnings", earnings}};
      if (rule.additionalRate) details["additionalRate"] = *rule.additionalRate;
      if (threshold) details["thresholdApplied"] = *threshold;
    }
    addExpense("additional_medicare_tax", additionalTax, details);
  }
  return federal;
}

FederalOrdinaryBracketRoomPreview UsTaxRulePackCalculator::previewAdditionalOrdinaryIncomeToBracketTop(
    const std::shared_ptr<const UsaIncomeBreakdown>& breakdown, int64_t year, double targetRate) const {
  const auto pack = rulePackForYear(year);
  const TaxFilingStatusRule& rule = pack->ruleFor(context_.filingStatus);
  const double current = computeFederalComputation(*breakdown, *pack, year).taxableOrdinaryIncome;

  const auto bracket = std::find_if(rule.incomeBrackets.begin(), rule.incomeBrackets.end(),
                                    [&](const TaxBracket& b) { return std::abs(b.rate - targetRate) < 1e-9; });
  if (bracket == rule.incomeBrackets.end()) return {targetRate, current, std::nullopt, 0.0};
  constexpr double infinity = std::numeric_limits<double>::infinity();
  if (!bracket->upTo) return {targetRate, current, infinity, infinity};
  const double ceiling = *bracket->upTo;
  if (current >= ceiling) return {targetRate, current, ceiling, 0.0};

  const auto taxableOrdinaryWith = [&](double extra) {
    return computeFederalComputation(*breakdown->withSettlementAdjustments(extra), *pack, year).taxableOrdinaryIncome;
  };
  constexpr double minimumStep = 0.0001;

  // Secant steps first: taxable income usually grows one for one with extra income.
  double guess = std::max(1.0, ceiling - current);
  double previousGuess = 0;
  double previousTaxable = current;
  double lower = 0;
  std::optional<double> upper;
  for (int probe = 0; probe < 8; ++probe) {
    const double taxable = taxableOrdinaryWith(guess);
    if (taxable > ceiling) {
      upper = guess;
      lower = previousGuess;
      break;
    }
    double gap = ceiling - taxable;
    if (gap == 0 || std::abs(gap) < 1e-9) {
      if (taxableOrdinaryWith(guess + minimumStep) > ceiling) return {targetRate, current, ceiling, guess};
    }
    if (probe > 0) {
      const double slope = (taxable - previousTaxable) / (guess - previousGuess);
      if (std::isfinite(slope) && slope > 1e-9) gap /= slope;
    }
    const double step = std::max(gap, minimumStep);
    previousGuess = guess;
    previousTaxable = taxable;
    guess += step;
  }
  if (!upper) {
    // Still under the ceiling: double until it is crossed.
    lower = previousGuess;
    double candidate = std::max(guess, 1 + lower);
    for (int probe = 0; probe < 64 && !upper; ++probe) {
      if (taxableOrdinaryWith(candidate) > ceiling) {
        upper = candidate;
      } else {
        lower = candidate;
        candidate *= 2;
      }
    }
    if (!upper) upper = candidate;
  }
  double high = *upper;
  for (int step = 0; step < 80 && high - lower > minimumStep; ++step) {
    const double mid = (lower + high) / 2;
    const double taxable = taxableOrdinaryWith(mid);
    if (taxable > ceiling || std::isnan(taxable)) {
      high = mid;
    } else {
      lower = mid;
    }
  }
  return {targetRate, current, ceiling, lower};
}

std::optional<double> UsTaxRulePackCalculator::retirementContributionLimitFor(int64_t age, int64_t year) const {
  const auto pack = rulePackForYear(year);
  if (!pack->retirement || !pack->retirement->traditional401k()) return std::nullopt;
  return pack->retirement->traditional401k()->limitForAge(age);
}

}  // namespace kestrova::engine
