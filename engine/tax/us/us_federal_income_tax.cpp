/*
 * Computes the federal tax of one income breakdown and turns it into expenses.
 * computeFederalIncomes derives AGI, deductions and the split of taxable income;
 * computeFederalComputation adds the regular tax and the alternative minimum tax on top of it.
 * calculateFederal takes such a finished computation, adds surtaxes and payroll taxes and sums the
 * liability. Two functions work by recomputation: socialSecurityAttributableTax runs the figures
 * again without the benefits, and federalOrdinaryBracketRoom repeats only the income step with
 * trial amounts of extra income.
 */
#include "engine/tax/us/us_federal_income_tax.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/numbers.h"
#include "engine/tax/federal_tax_computation_entity.h"
#include "engine/tax/tax_math.h"
#include "engine/tax/us/us_federal_deductions.h"
#include "engine/tax/us/us_federal_surtaxes.h"
#include "engine/tax/us/us_household_ages.h"
#include "engine/tax/us/us_tax_expense.h"

namespace kestrova::engine {
namespace {

// Social Security wages up to the wage base, once per person over all of that person's jobs: what
// several employers withhold above the base comes back as a credit on the return. A wage
// without an owner is capped on its own, as its employer withholds.
double socialSecurityTaxableEarnings(const UsaIncomeBreakdown& breakdown, const PayrollTaxComponentRule& rule) {
  if (!rule.wageBase) return breakdown.earnedIncomeForSocialSecurity();
  const double base = *rule.wageBase;
  const auto& bySource = breakdown.earnedIncomeForSocialSecurityBySource();
  // Without a split by source the total is treated as one wage and capped once.
  if (bySource.empty()) return std::min(breakdown.earnedIncomeForSocialSecurity(), base);
  const auto& byOwnerAndSource = breakdown.earnedIncomeForSocialSecurityByOwnerAndSource();
  double earnings = 0;
  // The cap falls on each owner's sum. With a base of 100, jobs of 80 and 60 held by one person
  // count as 100, while the same jobs held by two people count as 140.
  for (const auto& [owner, wages] : breakdown.earnedIncomeForSocialSecurityByOwner()) {
    earnings += std::min(wages, base);
  }
  // Tells whether a source was already counted under its owner; without this test the loop below
  // would count owned wages twice.
  const auto owned = [&](const std::string& source) {
    for (const auto& [owner, sources] : byOwnerAndSource) {
      if (sources.contains(source)) return true;
    }
    return false;
  };
  for (const auto& [source, wages] : bySource) {
    if (!owned(source)) earnings += std::min(wages, base);
  }
  return earnings;
}

FederalTaxComputationFields computationEntityFields(const FederalTaxComputation& computation,
                                                    double socialSecurityAttributableTax,
                                                    const IrmaaAssessment& assessment) {
  // assessment.coverage must point to a coverage here, as it is dereferenced unchecked. The
  // lookback filing status stays empty when the assessment used no lookback income.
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
      .coveredMonthsByUser = assessment.coverage->monthsByUser,
      .totalCoveredMonths = assessment.totalCoveredMonths,
      .coverageAssumed = true,
      .magiYear = assessment.magiYear,
      .irmaaFilingStatus = assessment.lookbackFilingStatus
                               ? std::optional<std::string>(std::string(configKey(*assessment.lookbackFilingStatus)))
                               : std::nullopt,
  };
}

// What the taxes of a federal computation read beside its incomes.
struct FederalTaxBases {
  // Points into the tax year's federal pack, so it must not outlive that pack.
  const TaxFilingStatusRule* rule = nullptr;
  // Qualified dividends and the net long-term gain, floored at zero.
  double preferentialPool = 0;
};

// Fills the incomes of `c` (its adjustments, AGI, deductions, taxable incomes, capital and Social
// Security figures) and leaves its taxes unset: the room left in a bracket needs no more.
FederalTaxBases computeFederalIncomes(const TaxContext& context, const UsTaxYear& taxYear,
                                      const UsaIncomeBreakdown& breakdown, FederalTaxComputation& c) {
  const TaxRulePack& pack = *taxYear.federalPack;
  const TaxFilingStatusRule& rule = pack.ruleFor(context.filingStatus);
  // Netting comes first because the retirement adjustments, the Social Security inclusion and AGI
  // all read its result.
  const NetCapitalResult net = netCapitalGainOrLoss(context.capitalLossCarryforward, pack, breakdown);
  const double adjustments = computeRetirementAdjustments(context, taxYear, breakdown, net);

  const double benefits = breakdown.socialSecurityBenefits();
  std::optional<SocialSecurityInclusion> inclusion;
  if (benefits > 0) {
    inclusion = computeSocialSecurityInclusion(context.filingStatus, pack, breakdown, net, adjustments, benefits);
  }
  // ordinaryIncome() holds the gross benefits, so the untaxed part has to come out again. Of
  // benefits of 20,000 with 5,000 taxable, 15,000 is excluded.
  const double excluded = inclusion ? benefits - inclusion->taxableAmount : 0.0;

  c.adjustments = adjustments;
  // Short-term gains leave ordinary income here because the netted capital result on the next line
  // already includes them; keeping them would count them twice.
  const double nonCapital = floorAtZero(breakdown.ordinaryIncome() - excluded - net.shortTermCapitalGains);
  // A net loss enters as a negative number already held to the yearly limit: other income of
  // 50,000 with a net loss of 3,000 and no adjustments gives an AGI of 47,000.
  c.federalAgi = floorAtZero(nonCapital + breakdown.qualifiedDividends() + net.netCapitalGainOrLoss - adjustments);
  c.standardDeduction = floorAtZero(standardDeductionFor(rule, taxYear.ageCounts()));
  // The phase-out of this deduction depends on AGI, so AGI must be set before this line.
  c.seniorDeduction = seniorDeductionFor(taxYear.seniorDeduction, c.federalAgi);
  const double taxable = floorAtZero(c.federalAgi - (c.standardDeduction + c.seniorDeduction));

  double pool = breakdown.qualifiedDividends() + net.netLongTermCapitalGain;
  if (pack.qbi) {
    const double rate = pack.qbi->deductionRate;
    // The deduction is the smaller of two amounts at the same rate: one on the section 199A
    // dividends, one on taxable income outside the preferential pool. With a rate of 0.2,
    // dividends of 1,000, taxable income of 50,000 and a pool of 10,000 it is min(200, 8,000) =
    // 200.
    c.qbiDeduction =
        floorAtZero(std::min(rate * breakdown.qualifiedSection199aDividends(), rate * floorAtZero(taxable - pool)));
  }
  c.federalTaxableIncome = floorAtZero(taxable - c.qbiDeduction);
  pool = floorAtZero(pool);
  // Deductions use up ordinary income first. With taxable income of 30,000 and a pool of 40,000,
  // all 30,000 is preferential and the ordinary part is zero.
  c.taxablePreferentialIncome = std::min(c.federalTaxableIncome, pool);
  c.taxableOrdinaryIncome = floorAtZero(c.federalTaxableIncome - c.taxablePreferentialIncome);

  c.capitalLossApplied = net.capitalLossApplied;
  c.federalCapitalGainOrLoss = net.netCapitalGainOrLoss;
  // Gives a signed figure: when 3,000 of long-term loss is applied and there is no net long-term
  // gain, it is -3,000.
  c.netLongTermCapitalGainOrLoss = net.netLongTermCapitalGain - net.longTermLossApplied;
  c.shortTermCapitalGains = net.shortTermCapitalGains;
  c.netLongTermCapitalGain = net.netLongTermCapitalGain;
  c.capitalLossCarryforward = net.capitalLossCarryforward;
  c.socialSecurityBenefits = benefits;
  if (inclusion) {
    c.socialSecurityProvisionalIncome = inclusion->provisionalIncome;
    c.taxableSocialSecurity = inclusion->taxableAmount;
  }
  return {.rule = &rule, .preferentialPool = pool};
}

}  // namespace

FederalTaxComputation computeFederalComputation(const TaxContext& context, const UsTaxYear& taxYear,
                                                const UsaIncomeBreakdown& breakdown) {
  const TaxRulePack& pack = *taxYear.federalPack;
  FederalTaxComputation c;
  // This call fills the incomes in c that every tax below reads, so it has to come first.
  const FederalTaxBases bases = computeFederalIncomes(context, taxYear, breakdown, c);
  const TaxFilingStatusRule& rule = *bases.rule;
  const double pool = bases.preferentialPool;

  c.ordinaryTaxBeforeCredits = computeProgressiveTax(rule.incomeBrackets, c.taxableOrdinaryIncome);
  c.marginalOrdinaryRate = findMarginalRate(rule.incomeBrackets, c.taxableOrdinaryIncome);
  if (rule.hasPreferentialIncomeBrackets()) {
    const auto& preferential = *rule.preferentialIncomeBrackets;
    if (c.taxablePreferentialIncome > 0) {
      // Where a preferential rate tops the ordinary one (15 % above the 0 % threshold inside the
      // 12 % bracket), the worksheet's last line caps the tax at the ordinary schedule's.
      const double ordinaryOnWhole = computeProgressiveTax(rule.incomeBrackets, c.federalTaxableIncome);
      // If 500 of gains falls under a 15 % rate while the ordinary schedule would charge 12 % on
      // it, the tax is 60 and not 75.
      c.preferentialTaxBeforeCredits =
          std::min(computePreferentialIncomeTax(preferential, c.taxablePreferentialIncome, c.taxableOrdinaryIncome),
                   floorAtZero(ordinaryOnWhole - c.ordinaryTaxBeforeCredits));
    }
    // Preferential income is stacked on top of ordinary income, so its marginal rate is read at
    // the sum of both.
    c.marginalPreferentialRate = findMarginalRate(preferential, c.taxableOrdinaryIncome + c.taxablePreferentialIncome);
  }
  c.regularTaxBeforeCredits = c.ordinaryTaxBeforeCredits + c.preferentialTaxBeforeCredits;
  // The minimum tax is only the excess over the regular tax, so regularTaxBeforeCredits must be
  // complete by now. It receives AGI and not taxable income because it applies its own exemption.
  c.alternativeMinimumTax =
      computeAlternativeMinimumTax(context.filingStatus, pack, rule, c.federalAgi, pool, c.qbiDeduction,
                                   c.regularTaxBeforeCredits, c.taxableOrdinaryIncome);
  return c;
}

TaxEntityCalculation calculateFederal(const UsTaxEvaluation& evaluation, const IrmaaAssessment& assessment) {
  const TaxContext& context = evaluation.context;
  const UsaIncomeBreakdown& breakdown = evaluation.breakdown;
  const FederalTaxComputation& computation = evaluation.computation;
  const TaxRulePack& pack = *evaluation.taxYear.federalPack;
  const int64_t year = evaluation.taxYear.year;
  const FederalDependentCredits credits = computeFederalDependentCredits(pack, computation.federalAgi);
  // Dependants are never recorded, so no credit is ever applied.
  const double creditsApplied = 0;
  const double preferentialCreditsApplied = 0;

  TaxEntityCalculation federal;
  // The surcharge is recorded here and also enters totalLiability through the "irmaa" expense
  // further down, so a caller must not add this field to the total again.
  federal.irmaaSurcharge = assessment.annualSurcharge;
  // The liability grows whether or not expenses are kept. The details come as a callback so that
  // they need not be built when the evaluation wants only the total.
  const auto emitExpense = [&](std::string_view component, double amount, FunctionRef<UsTaxExpenseDetails()> details,
                               ExpenseType type = ExpenseType::customExpense) {
    federal.totalLiability += amount;
    if (evaluation.keepsExpenses()) keepUsTaxExpense(federal, evaluation, pack, component, amount, details, type);
  };
  // Leaves out taxes that come to zero; the income tax goes through emitExpense directly so that
  // it appears even then.
  const auto addExpense = [&](std::string_view component, double amount, FunctionRef<UsTaxExpenseDetails()> details) {
    if (positiveOrNan(amount)) emitExpense(component, amount, details);
  };

  emitExpense("income_tax", floorAtZero(computation.ordinaryTaxBeforeCredits - creditsApplied), [&] {
    return FederalIncomeTaxDetails{.computation = computation, .credits = credits, .creditsApplied = creditsApplied};
  });
  // The attributable tax needs a second full computation, so it is worked out only when its result
  // is kept. An evaluation that builds entities gets one; otherwise the same fields are stored as
  // plain figures.
  if (evaluation.keepsExpenses()) {
    const double attributable = socialSecurityAttributableTax(context, evaluation.taxYear, breakdown, computation);
    FederalTaxComputationFields fields = computationEntityFields(computation, attributable, assessment);
    if (evaluation.buildsEntities()) {
      federal.entities.push_back(std::make_shared<FederalTaxComputationEntity>(context.filingStatus, year,
                                                                               evaluation.time, std::move(fields)));
    } else {
      federal.expenseFigures.federalComputation =
          std::make_shared<const FederalTaxComputationFields>(std::move(fields));
    }
  }

  const double preferentialTax = floorAtZero(computation.preferentialTaxBeforeCredits - preferentialCreditsApplied);
  const double realizedLongTerm = floorAtZero(computation.netLongTermCapitalGain);
  const double dividends = breakdown.qualifiedDividends();
  const double pool = realizedLongTerm + dividends;
  // Splits one preferential tax between gains and dividends by their share of the pool. Gains of
  // 6,000, dividends of 2,000 and a tax of 1,200 give a dividend share of 0.25, so 900 goes to
  // gains and 300 to dividends. An empty pool gives a share of zero and avoids dividing by it.
  const double dividendShare = pool > 0 ? std::clamp(dividends / pool, 0.0, 1.0) : 0.0;
  const double capitalGainsTax = (1 - dividendShare) * preferentialTax;
  if (positiveOrNan(capitalGainsTax)) {
    emitExpense("capital_gains_tax", capitalGainsTax, [&] {
      return FederalCapitalGainsTaxDetails{.taxablePreferentialIncome = computation.taxablePreferentialIncome,
                                           .realizedLongTermCapitalGains = realizedLongTerm,
                                           .shortTermCapitalGains = computation.shortTermCapitalGains,
                                           .shareOfPreferentialPool = 1 - dividendShare,
                                           .preferentialTaxBeforeCredits = computation.preferentialTaxBeforeCredits,
                                           .preferentialCreditsApplied = preferentialCreditsApplied};
    });
  }
  // Taken as the remainder, so that the two parts add up to the whole preferential tax.
  const double dividendTax = preferentialTax - capitalGainsTax;
  if (positiveOrNan(dividendTax)) {
    emitExpense("qualified_dividend_tax", dividendTax, [&] {
      return FederalQualifiedDividendTaxDetails{
          .taxablePreferentialIncome = computation.taxablePreferentialIncome,
          .qualifiedDividends = dividends,
          .nonQualifiedDividends = breakdown.nonQualifiedDividends(),
          .shareOfPreferentialPool = dividendShare,
          .preferentialTaxBeforeCredits = computation.preferentialTaxBeforeCredits,
          .preferentialCreditsApplied = preferentialCreditsApplied};
    });
  }

  if (const auto& amt = computation.alternativeMinimumTax; amt && positiveOrNan(amt->amtDue)) {
    emitExpense("alternative_minimum_tax", amt->amtDue, [&] {
      return FederalAlternativeMinimumTaxDetails{.computation = *amt,
                                                 .regularFederalTaxBeforeCredits = computation.regularTaxBeforeCredits};
    });
  }

  if (const auto niit = netInvestmentIncomeTax(context.filingStatus, breakdown, computation, pack)) {
    addExpense("niit", niit->taxableAmount * niit->rate, [&] { return *niit; });
  }

  const double earlyDistributions = breakdown.earlyDistributionIncome();
  // A flat charge on the whole distribution, apart from the bracket tax: at a rate of 0.1, a
  // distribution of 10,000 adds 1,000.
  if (pack.unindexed->earlyDistributionTax && positiveOrNan(earlyDistributions)) {
    const double rate = pack.unindexed->earlyDistributionTax->rate;
    addExpense("early_distribution_tax", earlyDistributions * rate,
               [&] { return EarlyDistributionTaxDetails{.rate = rate, .earlyDistributions = earlyDistributions}; });
  }

  if (assessment.annualSurcharge > 0) {
    emitExpense(
        "irmaa", assessment.annualSurcharge, [&] { return assessment; }, ExpenseType::healthCare);
  }

  if (pack.unindexed->payroll && pack.unindexed->payroll->socialSecurity) {
    const PayrollTaxComponentRule& rule = *pack.unindexed->payroll->socialSecurity;
    const double earnings = socialSecurityTaxableEarnings(breakdown, rule);
    addExpense("social_security_tax", earnings * rule.rate, [&] {
      return PayrollTaxDetails{.taxableEarnings = earnings, .rate = rule.rate, .wageBase = rule.wageBase};
    });
  }
  if (pack.unindexed->payroll && pack.unindexed->payroll->medicare) {
    const PayrollTaxComponentRule& rule = *pack.unindexed->payroll->medicare;
    // No wage base applies here, unlike Social Security: all Medicare earnings are taxed at the
    // basic rate.
    const double earnings = breakdown.earnedIncomeForMedicare();
    addExpense("medicare_tax", earnings * rule.rate,
               [&] { return PayrollTaxDetails{.taxableEarnings = earnings, .rate = rule.rate}; });
    // The result is null when the filing status has no threshold, in which case the additional tax
    // stays zero and is not emitted.
    const double* threshold = rule.thresholdsByStatus.find(context.filingStatus);
    double additionalTax = 0;
    if (threshold && rule.additionalRate && earnings > *threshold) {
      // Only the part above the threshold bears the extra rate. Earnings of 250,000 with a
      // threshold of 200,000 and a rate of 0.009 add 450.
      additionalTax = (earnings - *threshold) * *rule.additionalRate;
    }
    addExpense("additional_medicare_tax", additionalTax, [&] {
      return AdditionalMedicareTaxDetails{
          .taxableEarnings = earnings,
          .additionalRate = rule.additionalRate,
          .thresholdApplied = threshold ? std::optional<double>(*threshold) : std::nullopt};
    });
  }
  return federal;
}

double socialSecurityAttributableTax(const TaxContext& context, const UsTaxYear& taxYear,
                                     const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation) {
  if (!(computation.socialSecurityBenefits > 0)) return 0;
  const TaxRulePack& pack = *taxYear.federalPack;
  // Benefits also move AGI and, through it, the senior deduction and the minimum tax. Rerunning
  // the whole computation catches these effects, which a marginal rate times the taxable benefits
  // would miss.
  const FederalTaxComputation withoutBenefits =
      computeFederalComputation(context, taxYear, *breakdown.withoutSocialSecurityBenefits());
  // Both sides hold regular tax after credits plus the minimum tax. Surtaxes such as the net
  // investment income tax are not part of the difference.
  return floorAtZero(federalIncomeLiabilityAfterCredits(pack, computation) -
                     federalIncomeLiabilityAfterCredits(pack, withoutBenefits));
}

FederalOrdinaryBracketRoomPreview federalOrdinaryBracketRoom(const TaxContext& context, const UsTaxYear& taxYear,
                                                             const UsaIncomeBreakdown& breakdown, double targetRate) {
  const TaxFilingStatusRule& rule = taxYear.federalPack->ruleFor(context.filingStatus);
  // Stops at the incomes and skips the taxes, since the search below calls this many times.
  const auto taxableOrdinaryOf = [&](const UsaIncomeBreakdown& incomes) {
    FederalTaxComputation computation;
    computeFederalIncomes(context, taxYear, incomes, computation);
    return computation.taxableOrdinaryIncome;
  };
  const double current = taxableOrdinaryOf(breakdown);

  // Rates are compared with a tolerance because equal rates may differ in their last binary
  // digits.
  const auto bracket = std::find_if(rule.incomeBrackets.begin(), rule.incomeBrackets.end(),
                                    [&](const TaxBracket& b) { return std::abs(b.rate - targetRate) < 1e-9; });
  // An unknown rate yields no ceiling and no room. The top bracket, handled next, has no upper end
  // and so has infinite room.
  if (bracket == rule.incomeBrackets.end()) return {targetRate, current, std::nullopt, 0.0};
  constexpr double infinity = std::numeric_limits<double>::infinity();
  if (!bracket->upTo) return {targetRate, current, infinity, infinity};
  const double ceiling = *bracket->upTo;
  // Room is measured from current taxable income up to the bracket's top, so when income still
  // sits in a lower bracket the room includes what is left of the lower ones.
  if (current >= ceiling) return {targetRate, current, ceiling, 0.0};

  const auto taxableOrdinaryWith = [&](double extra) {
    return taxableOrdinaryOf(*breakdown.withSettlementAdjustments(extra));
  };
  // Serves both as the smallest step of the search and as the precision of its answer.
  constexpr double minimumStep = 0.0001;

  // Secant steps first: taxable income usually grows one for one with extra income.
  double guess = std::max(1.0, ceiling - current);
  double previousGuess = 0;
  double previousTaxable = current;
  double lower = 0;
  std::optional<double> upper;
  // Take a ceiling of 50,000, no taxable income yet and 10,000 of unused deductions. The first
  // guess of 50,000 yields 40,000, the gap of 10,000 moves the guess to 60,000, and that yields
  // exactly 50,000.
  for (int probe = 0; probe < 8; ++probe) {
    const double taxable = taxableOrdinaryWith(guess);
    // The ceiling lies between the previous guess, which was not above it, and this one, so
    // bisection can take over.
    if (taxable > ceiling) {
      upper = guess;
      lower = previousGuess;
      break;
    }
    double gap = ceiling - taxable;
    if (gap == 0 || std::abs(gap) < 1e-9) {
      // Reaching the ceiling is not enough, since taxable income may stay flat there and leave
      // more room. The guess is final only if one more minimum step crosses.
      if (taxableOrdinaryWith(guess + minimumStep) > ceiling) return {targetRate, current, ceiling, guess};
    }
    if (probe > 0) {
      const double slope = (taxable - previousTaxable) / (guess - previousGuess);
      // Where extra income also makes benefits taxable, the slope can be 1.85, and a gap of 1,850
      // needs a step of only 1,000. A flat or non-finite slope is ignored, as dividing by it would
      // throw the guess far off.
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
    // Starts at least 1 above the last known lower point, so doubling makes progress.
    double candidate = std::max(guess, 1 + lower);
    for (int probe = 0; probe < 64 && !upper; ++probe) {
      if (taxableOrdinaryWith(candidate) > ceiling) {
        upper = candidate;
      } else {
        lower = candidate;
        candidate *= 2;
      }
    }
    // If no probe crossed, the last candidate closes the interval so that the bisection has an
    // upper end.
    if (!upper) upper = candidate;
  }
  double high = *upper;
  // Throughout the loop, lower holds an amount that did not push taxable income over the ceiling.
  // The step count ends the loop even when the interval is so large that doubles cannot narrow it
  // to 0.0001.
  for (int step = 0; step < 80 && high - lower > minimumStep; ++step) {
    const double mid = (lower + high) / 2;
    const double taxable = taxableOrdinaryWith(mid);
    // A NaN counts as too high, which keeps it out of lower and thus out of the result.
    if (taxable > ceiling || std::isnan(taxable)) {
      high = mid;
    } else {
      lower = mid;
    }
  }
  return {targetRate, current, ceiling, lower};
}

}  // namespace kestrova::engine
