/*
 * Works out a US state's income tax for one evaluation from the rules of the state's pack, the
 * income breakdown and the federal computation. The general path settles a starting income, copies
 * it into one TaxDerivedFacts, lets rule lists move a running taxable amount, taxes the outcome,
 * and then applies credits and surtaxes. That facts object is rewritten before each adjustment,
 * credit and surtax rule, so a rule's amount can depend on its place in the sequence. Washington
 * has a path of its own that runs no rule list. Both paths end in stateIncomeTaxResult with a
 * callable that supplies the details.
 */
#include "engine/tax/us/us_state_pipeline.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/base/numbers.h"
#include "engine/tax/tax_math.h"
#include "engine/tax/tax_rule_engine.h"
#include "engine/tax/us/us_household_ages.h"
#include "engine/tax/us/us_payroll_deductions.h"
#include "engine/tax/us/us_state_income_base.h"
#include "engine/tax/us/us_state_social_security.h"
#include "engine/tax/us/us_state_tax_result.h"

namespace kestrova::engine {
namespace {

// A state amount of the context under the pack's region as the pack writes it; 0 when absent.
double stateAmountFor(const StateAmounts& amounts, const std::optional<std::string>& region) {
  // A pack without a region and a region without an entry both end in the null pointer. The amount
  // keeps its sign, so a caller that must not see a negative one has to floor it.
  const double* amount = region ? amounts.find(*region) : nullptr;
  return amount ? *amount : 0.0;
}

// Qualified dividends with the state's net long-term gain: the state's preferential income.
double statePreferentialIncome(const UsaIncomeBreakdown& breakdown, const StateCapitalResult& capital) {
  // The sum is floored, not the gain alone, so a negative gain figure uses up dividends first:
  // 2,000 and -500 give 1,500, while 2,000 and -3,000 give 0.
  return floorAtZero(breakdown.qualifiedDividends() + capital.netLongTermGain);
}

// The running totals of one pipeline run, as the notes report them.
struct PipelineTotals {
  // The totals of the four taxable lists hold the rules' full amounts, so they can exceed what the
  // floored running income really lost.
  double subtractions = 0;
  double deductions = 0;
  double exemptions = 0;
  double addbacks = 0;
  // The whole liability on the taxable amount, or just the base rate on the residual when the
  // pipeline has income classes.
  double ordinaryTax = 0;
  // Filled either by the classes reported as preferential or by the filing status's preferential
  // method; one run takes only one of these two ways.
  double preferentialTax = 0;
  double classSum = 0;
  // What the liability exceeds the base rate by. It is charged before the credits, yet reported
  // together with the surtaxes.
  double classExcess = 0;
  // Unlike the list totals above, the credits count only what the tax could absorb.
  double credits = 0;
  double socialSecurityCredit = 0;
  double surtaxes = 0;
  // Filled only when the entities carry their details.
  std::vector<NamedTaxDetail> classDetails;
};

// The tax of the income classes and of the residual at the base rate, into `totals`.
void taxIncomeClasses(const TaxIncomeClassSchedule& schedule, const TaxDerivedFacts& facts, double liability,
                      double taxable, UsTaxEntityOutput output, PipelineTotals& totals) {
  // The flag decides only whether the named details are collected; the tax figures come out the
  // same either way.
  const bool build = output == UsTaxEntityOutput::withEntities;
  // With a base rate of 5 percent, a liability of 68,000 on 1,200,000 exceeds the flat 60,000 by
  // 8,000. A liability below the flat amount gives 0 and does not lower the tax of the classes.
  totals.classExcess = floorAtZero(liability - taxable * schedule.baseRate);
  double remaining = taxable;
  // Classes are served in the pack's order, and an earlier one can leave nothing for a later one.
  // The facts stay constant here, so a class rule reads the full taxable amount, not what remains.
  for (const TaxIncomeClassRule& incomeClass : schedule.classes) {
    // A negative rule amount counts as 0, and a class never takes more than is left: with
    // 1,000,000 remaining, a class that asks for 5,000,000 gets 1,000,000.
    const double amount = std::min(floorAtZero(evaluateTaxValueRule(incomeClass.amount, facts)), remaining);
    // An empty class is taxed at 0 without running its liability method, whatever that method
    // would give for 0.
    const double tax = amount == 0 ? 0.0 : evaluateTaxLiabilityMethod(facts, incomeClass.liabilityMethod, amount);
    if (build) {
      totals.classDetails.push_back({incomeClass.taxableDetail, amount});
      totals.classDetails.push_back({incomeClass.taxDetail, tax});
    }
    (incomeClass.reporting == TaxIncomeClassReporting::preferential ? totals.preferentialTax : totals.classSum) += tax;
    // The cap above keeps this from falling below 0, so the residual taxed after the loop is never
    // negative for a taxable amount of 0 or more.
    remaining -= amount;
  }
  totals.ordinaryTax = schedule.baseRate * remaining;
  if (build) {
    totals.classDetails.push_back({schedule.residualTaxableDetail, remaining});
    totals.classDetails.push_back({schedule.residualTaxDetail, totals.ordinaryTax});
  }
}

// The starting income of a state pipeline.
double resolveStartingBase(const UsaIncomeBreakdown& breakdown, const StateCapitalResult& capital,
                           const FederalTaxComputation& computation, TaxBaseSource source) {
  // The two federal bases are returned as they stand, without a floor; the caller floors the
  // figure once the Social Security subtraction is off.
  switch (source) {
    case TaxBaseSource::ordinaryPlusPreferential:
      return stateOrdinaryIncomeBase(breakdown, computation, capital) + statePreferentialIncome(breakdown, capital);
    case TaxBaseSource::federalAgi: return computation.federalAgi;
    case TaxBaseSource::federalTaxableIncome: return computation.federalTaxableIncome;
    case TaxBaseSource::ordinaryIncomeOnly: return stateOrdinaryIncomeBase(breakdown, computation, capital);
    case TaxBaseSource::preferentialIncomeOnly: return statePreferentialIncome(breakdown, capital);
  }
  // Reached only when no case matches. Leaving out a default lets a compiler warn about an
  // enumerator without a case.
  return 0;
}

}  // namespace

// The same pointer is returned on each call, so callers can recognise the empty adjustments by
// comparing pointers, and the object behind it is const because they all share it.
const std::shared_ptr<const StateSpecificAdjustments>& StateSpecificAdjustments::none() {
  static const std::shared_ptr<const StateSpecificAdjustments> empty =
      std::make_shared<const StateSpecificAdjustments>();
  return empty;
}

// A cache with a single entry. The deduction is computed from the context, but the key does not
// hold the context, so one cache must serve one context. The packs are compared by address and
// must outlive the cache's use.
std::shared_ptr<const StateSpecificAdjustments> buildStateSpecificAdjustments(const TaxContext& context,
                                                                              const UsaIncomeBreakdown& breakdown,
                                                                              const TaxRulePack& federalPack,
                                                                              const TaxRulePack& statePack,
                                                                              StateSpecificAdjustmentsCache& cache) {
  const auto& rule = statePack.unindexed->payrollTaxDeduction;
  // Returns before the cache is read or written, so an entry built for another state stays as it
  // was.
  if (!rule || !rule->enabled) return StateSpecificAdjustments::none();

  // Addresses stand in for the contents of the wage maps, which keeps the comparison cheap. Two
  // breakdowns with equal wages but maps of their own therefore miss, while breakdowns that share
  // the maps hit.
  StateSpecificAdjustmentsCache::Key key{
      .statePack = &statePack,
      .federalPack = &federalPack,
      .earnedIncomeForSocialSecurity = breakdown.earnedIncomeForSocialSecurity(),
      .earnedIncomeForMedicare = breakdown.earnedIncomeForMedicare(),
      .wageMaps = {&breakdown.earnedIncomeForSocialSecurityByOwner(),
                   &breakdown.earnedIncomeForSocialSecurityByOwnerAndSource(),
                   &breakdown.earnedIncomeForMedicareByOwner(), &breakdown.earnedIncomeForMedicareByOwnerAndSource()},
  };
  // An optional without a value never equals a key, so a fresh cache always goes on to compute.
  if (cache.key == key) return cache.adjustments;

  // Runs before the cache is touched, so an exception from the computation leaves the former entry
  // whole.
  const PayrollTaxDeductionComputation deduction = computePayrollTaxDeduction(context, breakdown, federalPack, *rule);
  StateSpecificAdjustments adjustments{.payrollTaxDeduction = deduction};

  cache.key = key;
  // The breakdown must already be owned by a shared_ptr, as the ones from fromTotals are.
  cache.breakdown = breakdown.shared_from_this();
  cache.adjustments = std::make_shared<const StateSpecificAdjustments>(std::move(adjustments));
  return cache.adjustments;
}

// Fills just the common figures. The caller still has to set its own, as calculatePipelineState
// does with the ordinary and preferential income, the standard deduction and the supplied values.
TaxDerivedFacts pipelineDerivedFacts(const UsTaxEvaluation& evaluation, const TaxRulePack& pack, double netLongTermGain,
                                     double startingIncome) {
  const TaxContext& context = evaluation.context;
  const UsaIncomeBreakdown& breakdown = evaluation.breakdown;
  const FederalTaxComputation& computation = evaluation.computation;
  TaxDerivedFacts facts;
  facts.filingStatus = context.filingStatus;
  facts.federalAgi = computation.federalAgi;
  facts.federalTaxableIncome = computation.federalTaxableIncome;
  facts.taxableSocialSecurity = computation.taxableSocialSecurity;
  facts.qbiDeduction = computation.qbiDeduction;
  facts.ageCountsAtLeast = evaluation.taxYear.factAgeCounts();
  facts.incomeTypeAmounts = breakdown.sharedIncomeTypeAmounts();
  facts.earnedIncome = breakdown.earnedIncome();
  facts.taxableInterest = breakdown.taxableInterest();
  facts.qualifiedDividends = breakdown.qualifiedDividends();
  facts.nonQualifiedDividends = breakdown.nonQualifiedDividends();
  facts.federalCapitalGainOrLoss = computation.federalCapitalGainOrLoss;
  // A gain of 4,000 with an exclusion of 1,500 gives 2,500, and a larger exclusion gives 0. The
  // exclusion lowers this fact alone, not the starting income passed in.
  facts.netCapitalGain =
      floorAtZero(netLongTermGain - stateAmountFor(context.stateCapitalGainsExclusions(), pack.unindexed->region));
  facts.stateItemizedDeduction = stateAmountFor(context.stateItemizedDeductions(), pack.unindexed->region);
  // Fixed, so a rule that names federal_itemizes reads 0 whatever the federal return does.
  facts.federalItemizes = false;
  facts.otherNetInvestmentIncome = breakdown.netInvestmentIncomeFromIncomes();
  // Both figures start out equal. The starting income then stays, while the second one is
  // overwritten as the taxable rules run.
  facts.stateStartingIncome = startingIncome;
  facts.taxableIncomeBeforeCurrentRule = startingIncome;
  return facts;
}

// The tax must come in at 0 or more, which the caller ensures with a floor; a negative one would
// win the min below and be counted as a negative credit.
double applyTaxCredits(const std::vector<TaxAdjustmentRule>& credits, TaxDerivedFacts& facts, double& tax) {
  double applied = 0;
  for (const TaxAdjustmentRule& credit : credits) {
    // Written before the amount is evaluated, so a credit defined as a share of the tax works on
    // what the credits before it left.
    facts.taxBeforeCurrentAdjustment = tax;
    double amount = floorAtZero(evaluateTaxValueRule(credit.amount, facts));
    if (amount > 0) {
      // A credit of 5,000 against a tax of 1,000 takes 1,000; the unused 4,000 is dropped, and a
      // later credit finds a tax of 0.
      amount = std::min(amount, tax);
      tax -= amount;
      applied += amount;
    }
  }
  return applied;
}

TaxEntityCalculation calculatePipelineState(const UsTaxEvaluation& evaluation, const TaxRulePack& statePack,
                                            const TaxFilingStatusRule& rule, UsPipelineCaches& caches) {
  // Stands in for a pack without a pipeline: its lists are empty, so the liability falls on the
  // starting income itself. It is static so that the reference below can bind to it without a
  // copy.
  static const TaxComputationPipeline emptyPipeline;
  const TaxContext& context = evaluation.context;
  const UsTaxYear& taxYear = evaluation.taxYear;
  const UsaIncomeBreakdown& breakdown = evaluation.breakdown;
  const FederalTaxComputation& computation = evaluation.computation;
  const TaxComputationPipeline& pipeline =
      statePack.unindexed->statePipeline ? *statePack.unindexed->statePipeline : emptyPipeline;
  // Resolved first because the starting income, the ordinary income and the preferential income
  // all read it, and its carryforward goes into the result.
  const StateCapitalResult capital =
      resolveStateCapital(context.stateCapitalLossCarryforward, breakdown, computation, statePack);
  double startingIncome = resolveStartingBase(breakdown, capital, computation, pipeline.startingBase);
  // Kept beside the starting income for the rules that name ordinary_income. It takes the Social
  // Security subtraction, but neither the retirement adjustment nor the state income adjustment.
  double ordinaryIncome = stateOrdinaryIncomeBase(breakdown, computation, capital);

  // The subtraction applies whatever the starting base.
  const StateSocialSecurityAdjustment socialSecurity =
      computation.taxableSocialSecurity > 0
          ? computeStateSocialSecurityAdjustment(context, breakdown, computation, *taxYear.federalPack, statePack,
                                                 taxYear.year)
          : StateSocialSecurityAdjustment{};
  // Floored after each step, so an excess is lost and not carried on: 6,000 less 8,500 gives 0,
  // and a retirement adjustment of 2,000 then changes nothing.
  startingIncome = floorAtZero(startingIncome - socialSecurity.subtraction);
  ordinaryIncome = floorAtZero(ordinaryIncome - socialSecurity.subtraction);

  // Federal AGI and taxable income already exclude the retirement contributions.
  const bool federalBase = pipeline.startingBase == TaxBaseSource::federalAgi ||
                           pipeline.startingBase == TaxBaseSource::federalTaxableIncome;
  const double retirement = federalBase ? 0.0
                                        : stateRetirementAdjustment(statePack.unindexed->stateRetirementDeduction,
                                                                    taxYear.payrollDeferral, computation);
  startingIncome = floorAtZero(startingIncome - retirement);
  // The adjustment is subtracted, so a negative entry raises the income: -1,000 turns 45,000 into
  // 46,000.
  startingIncome =
      floorAtZero(startingIncome - stateAmountFor(context.stateIncomeAdjustments(), statePack.unindexed->region));

  const double preferentialIncome = statePreferentialIncome(breakdown, capital);
  // Built only now because the facts copy the starting income; a later change to the local
  // variable would not reach the rules.
  TaxDerivedFacts facts = pipelineDerivedFacts(evaluation, statePack, capital.netLongTermGain, startingIncome);
  facts.ordinaryIncome = ordinaryIncome;
  facts.preferentialIncome = preferentialIncome;
  // Offered as a fact only. Nothing is deducted unless a rule of the pack names it.
  facts.standardDeduction = standardDeductionFor(rule, taxYear.ageCounts());
  // Rules see 0 for a negative adjustment, while the starting income and the reported figures use
  // it with its sign.
  facts.additionalAdjustments = floorAtZero(retirement);
  facts.shortTermCapitalGains = capital.netShortTermGain;
  // Includes the qualified dividends: gains of 4,000 and dividends of 2,000 make 6,000.
  facts.longTermCapitalGains = preferentialIncome;
  const std::shared_ptr<const StateSpecificAdjustments> adjustments = buildStateSpecificAdjustments(
      context, breakdown, *taxYear.federalPack, statePack, caches.stateSpecificAdjustments);
  if (adjustments->payrollTaxDeduction) {
    facts.suppliedValues.supply(TaxSuppliedValue::payrollTaxDeduction, adjustments->payrollTaxDeduction->applied);
  }
  // Every state's rules may name the year's distributions from tax-deferred accounts.
  facts.suppliedValues.supply(TaxSuppliedValue::retirementDistributions, breakdown.retirementDistributions());

  // The retirement adjustment counts among the deductions applied.
  PipelineTotals totals{.deductions = retirement};
  // Each closure refers to one field of the totals. As a temporary it lives until the call it is
  // passed to has returned, which is as long as it is needed.
  const auto addTo = [](double& total) { return [&total](double amount) { total += amount; }; };
  double taxable = startingIncome;
  constexpr auto subtract = TaxableAdjustmentDirection::subtract;
  taxable = applyTaxableAdjustments(pipeline.subtractions, facts, addTo(totals.subtractions), subtract, taxable);
  taxable = applyTaxableAdjustments(pipeline.deductions, facts, addTo(totals.deductions), subtract, taxable);
  taxable = applyTaxableAdjustments(pipeline.exemptions, facts, addTo(totals.exemptions), subtract, taxable);
  // Addbacks follow the floored lists, so they count in full: 60,000 less 76,000 of deductions
  // stops at 0, and an addback of 2,000 then leaves 2,000 taxable.
  taxable = applyTaxableAdjustments(pipeline.addbacks, facts, addTo(totals.addbacks), TaxableAdjustmentDirection::add,
                                    taxable);

  // The last list rule left the amount from before itself in the facts. Without this line the
  // liability, class and credit rules would read that outdated figure.
  facts.taxableIncomeBeforeCurrentRule = taxable;
  // A liability method takes precedence; the brackets are used only where the filing status has
  // none.
  const double liability = rule.liabilityMethod ? evaluateTaxLiabilityMethod(facts, *rule.liabilityMethod, taxable)
                                                : computeProgressiveTax(rule.incomeBrackets, taxable);
  if (pipeline.incomeClasses) {
    taxIncomeClasses(*pipeline.incomeClasses, facts, liability, taxable, evaluation.output, totals);
  } else {
    totals.ordinaryTax = liability;
    // This tax comes on top of the liability above, which is not reduced for the preferential
    // income.
    if (rule.preferentialLiabilityMethod && preferentialIncome > 0) {
      // Works on a copy, so the credits and surtaxes below still see the real taxable income in
      // the facts.
      totals.preferentialTax =
          evaluateTaxLiabilityMethod(facts.copyWith({.taxableIncomeBeforeCurrentRule = preferentialIncome}),
                                     *rule.preferentialLiabilityMethod, preferentialIncome);
    }
  }

  // The class excess is part of the tax before credits, so credits can absorb it, unlike the
  // surtaxes of the pipeline.
  double tax = floorAtZero(totals.ordinaryTax + totals.preferentialTax + totals.classSum + totals.classExcess);
  totals.credits = applyTaxCredits(pipeline.credits, facts, tax);
  // Comes after the pipeline's own credits and gets only the tax they left; the rest of it is
  // lost.
  if (socialSecurity.credit > 0) {
    totals.socialSecurityCredit = std::min(socialSecurity.credit, tax);
    tax -= totals.socialSecurityCredit;
  }
  // Surtaxes come after every credit and can make the tax positive again.
  for (const TaxAdjustmentRule& surtax : pipeline.surtaxes) {
    // Each surtax builds on the ones before it: a tenth of 250 adds 25, and a second tenth then
    // works on 275 and adds 27.5.
    facts.taxBeforeCurrentAdjustment = tax;
    const double amount = floorAtZero(evaluateTaxValueRule(surtax.amount, facts));
    if (amount > 0) {
      tax += amount;
      totals.surtaxes += amount;
    }
  }
  tax = floorAtZero(tax);

  // The callable refers to locals and moves the class details out of the totals, so it must run
  // before this function returns and yields those details only once.
  return stateIncomeTaxResult(evaluation, statePack, tax, taxable, capital.carryforward, [&] {
    return StatePipelineTaxDetails{.capital = capital,
                                   .stateStartingIncome = startingIncome,
                                   .retirementAdjustmentsApplied = retirement,
                                   .taxableIncome = taxable,
                                   .subtractionsApplied = totals.subtractions,
                                   .deductionsApplied = totals.deductions,
                                   .exemptionsApplied = totals.exemptions,
                                   .addbacksApplied = totals.addbacks,
                                   .ordinaryTax = totals.ordinaryTax,
                                   .preferentialTax = totals.preferentialTax,
                                   .pipelineCreditsApplied = totals.credits,
                                   .socialSecuritySubtraction = socialSecurity.subtraction,
                                   .socialSecurityCreditApplied = totals.socialSecurityCredit,
                                   .surtaxesApplied = totals.classExcess + totals.surtaxes,
                                   .incomeClasses = std::move(totals.classDetails),
                                   .payrollTaxDeduction = adjustments->payrollTaxDeduction,
                                   .federalAgi = computation.federalAgi,
                                   .federalTaxableIncome = computation.federalTaxableIncome};
  });
}

// The pack must carry the Washington rule, since it is read without a check.
TaxEntityCalculation calculateWashington(const UsTaxEvaluation& evaluation, const TaxRulePack& statePack) {
  static const std::optional<std::string> state = "WA";
  const TaxContext& context = evaluation.context;
  const UsaIncomeBreakdown& breakdown = evaluation.breakdown;
  const FederalTaxComputation& computation = evaluation.computation;
  const int64_t year = evaluation.taxYear.year;
  const WashingtonTaxRule& rule = *statePack.unindexed->washingtonTax;

  // Floored so that a negative entry cannot raise the gains.
  const double exclusion = floorAtZero(stateAmountFor(context.stateCapitalGainsExclusions(), state));
  // Only the long-term part of the carryforward counts; a short-term loss has no effect on the
  // excise.
  const double carriedLongTermLoss = context.capitalLossCarryforward ? context.capitalLossCarryforward->longTerm : 0.0;
  // Preferential income of 445,000 with dividends of 40,000, a carried loss of 30,000 and an
  // exclusion of 20,000 leaves gains of 355,000.
  const double gains =
      floorAtZero(breakdown.preferentialIncome() - breakdown.qualifiedDividends() - carriedLongTermLoss - exclusion);
  // A deduction of 250,000 set for 2024 becomes 255,000 in 2025 at 2 percent inflation. The
  // details call it estimated when its year lies before the tax year.
  const double deduction = rule.capitalGainDeduction * context.taxInflationFactorFor(rule.deductionYear, year);
  // Both rates work on the amount after the deduction: gains of 1,355,000 leave 1,100,000, taxed
  // with 77,000 at 7 percent plus 2,900 at 2.9 percent on the part above 1,000,000.
  const double taxableGains = floorAtZero(gains - deduction);
  // The threshold of the additional rate is not inflated.
  const double excise =
      rule.capitalGainRate * taxableGains +
      floorAtZero(taxableGains - rule.additionalCapitalGainThreshold) * rule.additionalCapitalGainRate;

  double incomeTax = 0;
  double taxableIncome = 0;
  if (year >= rule.incomeTaxStartYear) {
    // Gains that bore the excise tax join the income tax base, which then credits the excise.
    const double taxedGains = excise > 0 ? gains : 0.0;
    // The federal long-term figure is taken out and the gains come back only if they bore the
    // excise: 455,000 - 355,000 + 355,000 - 20,000 = 435,000, but 300,000 - 200,000 - 20,000 =
    // 80,000 when the gains stay under the deduction.
    taxableIncome = floorAtZero(computation.federalAgi - computation.netLongTermCapitalGainOrLoss + taxedGains -
                                rule.incomeTaxDeduction - stateAmountFor(context.stateIncomeAdjustments(), state));
    incomeTax = rule.incomeTaxRate * taxableIncome;
  }
  // Taking the smaller tax off the sum leaves the larger one: an excise of 7,000 and an income tax
  // of 43,500 cost 43,500 together.
  const double credit = std::min(incomeTax, excise);
  const double tax = excise + incomeTax - credit;

  // An empty carryforward is passed on, even when the context came with a carried loss.
  return stateIncomeTaxResult(evaluation, statePack, tax, taxableIncome, CapitalLossCarryforward{}, [&] {
    return WashingtonTaxDetails{.capitalGainsExciseTax = excise,
                                .capitalGainsTaxableIncome = taxableGains,
                                .capitalGainsDeduction = deduction,
                                .capitalGainsDeductionEstimated = rule.deductionYear < year,
                                .taxableIncome = taxableIncome,
                                .incomeTaxBeforeCredit = incomeTax,
                                .capitalGainsIncomeTaxCredit = credit};
  });
}

double applyTaxableAdjustments(const std::vector<TaxAdjustmentRule>& rules, TaxDerivedFacts& facts,
                               FunctionRef<void(double)> onAmount, TaxableAdjustmentDirection direction,
                               double running) {
  for (const TaxAdjustmentRule& rule : rules) {
    // Written to the caller's facts and left there, so after the call they hold the amount from
    // before the last rule.
    facts.taxableIncomeBeforeCurrentRule = running;
    // The sign is kept, unlike with credits and surtaxes: a negative amount in a subtracting list
    // raises the running amount and lowers the reported total.
    const double amount = evaluateTaxValueRule(rule.amount, facts);
    running = floorAtZero(direction == TaxableAdjustmentDirection::subtract ? running - amount : running + amount);
    // The full amount, even when the running amount could absorb less.
    onAmount(amount);
  }
  return running;
}

}  // namespace kestrova::engine
