#include "engine/tax/us/us_tax_computation_types.h"

#include <string>

#include "engine/tax/us/us_tax_rule_pack_calculator.h"

namespace kestrova::engine {

std::vector<EntityPtr> UsTaxLiabilityQuote::materialize(bool withDetails) const {
  const UsTaxEntityOutput output = withDetails ? UsTaxEntityOutput::withEntities : UsTaxEntityOutput::withBareEntities;
  return calculator->calculateSettlementFromBreakdown(*breakdown, time, output).entities;
}

UsTaxExpenseFigures UsTaxLiabilityQuote::materializeFigures() const {
  return calculator->calculateSettlementFromBreakdown(*breakdown, time, UsTaxEntityOutput::withExpenseFigures)
      .expenseFigures;
}

int64_t IrmaaCoverage::totalCoveredMonths() const {
  int64_t total = 0;
  for (const auto& [userId, months] : monthsByUser) total += months;
  return total;
}

const IrmaaCoverage& IrmaaCoverage::none() {
  static const IrmaaCoverage nobody;
  return nobody;
}

Json IrmaaAssessment::details() const {
  Json json = Json::object();
  if (jurisdiction) json["jurisdiction"] = *jurisdiction;
  if (magi) json["magi"] = *magi;
  if (magiYear) json["magiYear"] = *magiYear;
  if (lookbackFilingStatus) json["historicalFilingStatus"] = std::string(configKey(*lookbackFilingStatus));
  if (lookbackYears) json["lookbackYears"] = *lookbackYears;
  if (eligibilityAge) json["eligibilityAge"] = *eligibilityAge;
  if (annualSurchargePerEnrollee) json["annualSurchargePerEnrollee"] = *annualSurchargePerEnrollee;
  if (partBAnnualPerEnrollee) json["partBAnnualPerEnrollee"] = *partBAnnualPerEnrollee;
  if (partDAnnualPerEnrollee) json["partDAnnualPerEnrollee"] = *partDAnnualPerEnrollee;
  Json months = Json::object();
  for (const auto& [userId, count] : coverage->monthsByUser) months[userId] = count;
  json["coveredMonthsByUser"] = std::move(months);
  json["totalCoveredMonths"] = totalCoveredMonths;
  json["coverageAssumed"] = true;
  return json;
}

}  // namespace kestrova::engine
