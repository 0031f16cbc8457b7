/*
 * Converts loan terms to JSON and back, filling absent keys with defaults on the way in.
 */
#include "engine/state/asset_loan_terms.h"

#include "engine/base/json_read.h"
#include "engine/state/state_json.h"

namespace kestrova::engine {

Json AssetLoanTerms::toJson() const {
  Json json = Json::object();
  json["principal"] = principal;
  json["currentBalance"] = currentBalance;
  json["annualInterestRate"] = annualInterestRate;
  json["termMonths"] = termMonths;
  json["startDate"] = statejson::dateJson(startDate);
  // Left out when absent, so that a later read finds it absent again instead of as a payment of 0.
  if (monthlyPayment) json["monthlyPayment"] = *monthlyPayment;
  return json;
}

AssetLoanTerms AssetLoanTerms::fromJson(const Json& json, const DateTime& currentDate) {
  using namespace jsonread;
  // Read ahead of the other fields because it is also the default for currentBalance: a principal
  // of 300,000 alone gives a balance of 300,000.
  const double principal = optionalNumber(json, "principal").value_or(0);
  return {
      .principal = principal,
      .currentBalance = optionalNumber(json, "currentBalance").value_or(principal),
      .annualInterestRate = optionalNumber(json, "annualInterestRate").value_or(0),
      .termMonths = optionalWholeNumber(json, "termMonths").value_or(0),
      .startDate = statejson::readDate(json, "startDate").value_or(currentDate),
      .monthlyPayment = optionalNumber(json, "monthlyPayment"),
  };
}

}  // namespace kestrova::engine
