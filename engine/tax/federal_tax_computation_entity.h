#pragma once

#include <memory>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/ordered_map.h"
#include "engine/state/entity.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/capital_loss_carryforward.h"
#include "engine/tax/irmaa_assessment_status.h"

namespace kestrova::engine {

// The figures of a year's federal computation that the tax calculator passes on among the
// year's tax entities, so that summaries and the settlement need not compute them again.
struct FederalTaxComputationFields {
  double federalAgi = 0;
  double federalCapitalGainOrLoss = 0;
  CapitalLossCarryforward capitalLossCarryforward;
  double federalTaxableIncome = 0;
  double taxableOrdinaryIncome = 0;
  double taxablePreferentialIncome = 0;
  double marginalOrdinaryRate = 0;
  std::optional<double> marginalPreferentialRate;
  double socialSecurityBenefits = 0;
  double taxableSocialSecurity = 0;
  double socialSecurityAttributableTax = 0;
  double irmaaSurcharge = 0;
  IrmaaAssessmentStatus irmaaStatus = IrmaaAssessmentStatus::notEligible;
  OrderedMap<std::string, int64_t> coveredMonthsByUser;
  int64_t totalCoveredMonths = 0;
  bool coverageAssumed = true;
  std::optional<int64_t> magiYear;
  std::optional<std::string> irmaaFilingStatus;
};

// "usa_federal_tax_computation_<filing status key>_<year>", worth 0.
class FederalTaxComputationEntity : public Entity {
 public:
  FederalTaxComputationEntity(TaxFilingStatus filingStatus, int64_t year, const DateTime& eventTime,
                              FederalTaxComputationFields fields);

  FederalTaxComputationFields fields;

  std::shared_ptr<Entity> clone() const override { return std::make_shared<FederalTaxComputationEntity>(*this); }
  EntityMeta meta() const override { return {EntityType::expense, "US federal tax computation metadata for a period"}; }

  // A copy with other dates; every figure is kept.
  FederalTaxComputationEntity copyWith(std::optional<DateTime> startDate, std::optional<DateTime> endDate) const;

  static bool classof(const Entity& entity) { return entity.kind() == EntityKind::federalTaxComputation; }
};

}  // namespace kestrova::engine
