#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/state/entity.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/capital_loss_carryforward.h"
#include "engine/tax/federal_ordinary_bracket_room_preview.h"
#include "engine/tax/irmaa_assessment_status.h"
#include "engine/tax/tax_expense_figure.h"
#include "engine/tax/us/us_tax_entity_output.h"
#include "engine/tax/us/usa_income_breakdown.h"

// The intermediate figures of the United States calculator. Plain values: a calculator builds
// them for one breakdown and year and hands them between its federal, state and local steps.
namespace kestrova::engine {

// Capital gains and losses netted with last year's carry-forward.
struct NetCapitalResult {
  double shortTermCapitalGains = 0;  // the breakdown's, unadjusted
  double netLongTermCapitalGain = 0;
  double netCapitalGainOrLoss = 0;
  double capitalLossApplied = 0;
  double longTermLossApplied = 0;
  CapitalLossCarryforward capitalLossCarryforward;
};

struct SocialSecurityInclusion {
  double benefits = 0;
  double provisionalIncome = 0;
  double taxableAmount = 0;
};

struct AlternativeMinimumTaxComputation {
  double amti = 0;
  double exemptionAmount = 0;
  double exemptionPhaseout = 0;
  double amtTaxableIncome = 0;
  double amtTaxableOrdinaryIncome = 0;
  double amtTaxablePreferentialIncome = 0;
  double ordinaryAmtTax = 0;
  double preferentialAmtTax = 0;
  double tentativeMinimumTax = 0;
  double amtDue = 0;
};

struct FederalDependentCredits {
  double childTaxCredit = 0;
  double otherDependentCredit = 0;
};

// The federal figures of one breakdown and year.
struct FederalTaxComputation {
  double standardDeduction = 0;
  double seniorDeduction = 0;
  double adjustments = 0;
  double qbiDeduction = 0;
  double federalAgi = 0;
  double federalTaxableIncome = 0;
  double taxableOrdinaryIncome = 0;
  double taxablePreferentialIncome = 0;
  double capitalLossApplied = 0;
  double federalCapitalGainOrLoss = 0;
  double netLongTermCapitalGainOrLoss = 0;
  double shortTermCapitalGains = 0;
  double netLongTermCapitalGain = 0;
  CapitalLossCarryforward capitalLossCarryforward;
  double ordinaryTaxBeforeCredits = 0;
  double preferentialTaxBeforeCredits = 0;
  double marginalOrdinaryRate = 0;
  std::optional<double> marginalPreferentialRate;  // none without preferential brackets
  double regularTaxBeforeCredits = 0;
  std::optional<AlternativeMinimumTaxComputation> alternativeMinimumTax;
  double socialSecurityBenefits = 0;
  double socialSecurityProvisionalIncome = 0;
  double taxableSocialSecurity = 0;
};

// The result of the federal, the state or the local step.
struct TaxEntityCalculation {
  double totalLiability = 0;
  double irmaaSurcharge = 0;         // federal only
  std::vector<EntityPtr> entities;   // empty when entities are not built
  TaxExpenseFigures expenseFigures;  // empty unless expenses are kept as figures
  CapitalLossCarryforward stateCapitalLossCarryforward;
  double stateTaxableIncome = 0;
  double stateIncomeTax = 0;
};

// The figures of one evaluation that a settlement reads.
struct UsTaxLiabilityFigures {
  double totalLiability = 0;
  double irmaaSurcharge = 0;
  double taxableOrdinaryIncome = 0;
  double federalAgi = 0;
  double federalCapitalGainOrLoss = 0;
  CapitalLossCarryforward capitalLossCarryforward;
  std::optional<std::string> stateCapitalLossCarryforwardRegion;
  CapitalLossCarryforward stateCapitalLossCarryforward;
};

struct UsTaxCalculationResult {
  UsTaxLiabilityFigures figures;
  std::vector<EntityPtr> entities;
  TaxExpenseFigures expenseFigures;
};

class UsTaxRulePackCalculator;

// The figures of an evaluation without its entities; materialize() evaluates again with
// entities built, on every call, with their details as notes or without, and
// materializeFigures() with the expenses kept as figures. What it evaluates again is held as
// plain values: a settlement makes and copies quotes at every trial.
struct UsTaxLiabilityQuote {
  UsTaxLiabilityFigures figures;
  // Read while the calculator lives (one settlement of one year).
  const UsTaxRulePackCalculator* calculator = nullptr;
  UsaIncomeBreakdownPtr breakdown;
  DateTime time;

  std::vector<EntityPtr> materialize(bool withDetails) const;
  TaxExpenseFigures materializeFigures() const;
};

// Months each household member counts for Medicare in a year.
struct IrmaaCoverage {
  OrderedMap<std::string, int64_t> monthsByUser;
  int64_t totalCoveredMonths() const;

  // The coverage of nobody.
  static const IrmaaCoverage& none();
};

struct IrmaaAssessment {
  IrmaaAssessmentStatus status = IrmaaAssessmentStatus::notEligible;
  double annualSurcharge = 0;
  // The coverage it was assessed on, lent by whoever keeps both: a run's calculators assess
  // every year anew and read the months by member only for details.
  const IrmaaCoverage* coverage = &IrmaaCoverage::none();
  int64_t totalCoveredMonths = 0;
  std::optional<double> magi;
  std::optional<int64_t> magiYear;
  std::optional<TaxFilingStatus> lookbackFilingStatus;
  std::optional<double> annualSurchargePerEnrollee;
  std::optional<double> partBAnnualPerEnrollee;
  std::optional<double> partDAnnualPerEnrollee;
  std::optional<std::string> jurisdiction;
  std::optional<int64_t> lookbackYears;
  std::optional<int64_t> eligibilityAge;
};

struct SeniorDeductionParams {
  double amountPerEligiblePerson = 0;
  double phaseoutRate = 0;
  double phaseoutThreshold = 0;
  double eligibleCount = 0;
};

}  // namespace kestrova::engine
