#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/results/projection_tax_key.h"
#include "engine/state/income_type.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_jurisdiction_key.h"

namespace kestrova::engine {

// The kinds of input a single-year tax question takes.
enum class TaxableEntityKind { income };

inline constexpr EnumNames<TaxableEntityKind, 1> taxableEntityKindNames{"TaxableEntityKind", {"income"}};

inline std::string_view jsonName(TaxableEntityKind value) {
  return taxableEntityKindNames.name(value);
}
inline std::string textForm(TaxableEntityKind value) {
  return taxableEntityKindNames.textForm(value);
}

enum class TaxCalculationWarningSeverity { warning };

inline constexpr EnumNames<TaxCalculationWarningSeverity, 1> taxCalculationWarningSeverityNames{
    "TaxCalculationWarningSeverity", {"warning"}};

inline std::string_view jsonName(TaxCalculationWarningSeverity value) {
  return taxCalculationWarningSeverityNames.name(value);
}
inline std::string textForm(TaxCalculationWarningSeverity value) {
  return taxCalculationWarningSeverityNames.textForm(value);
}

// One taxable amount of the year.
struct TaxableEntityInput {
  TaxableEntityKind kind = TaxableEntityKind::income;
  std::string id;
  std::string name;
  // The year's amount.
  double amount = 0;
  IncomeType incomeType = IncomeType::customIncome;
  std::string sourceName;

  // {"kind", "id", "name", "amount", "incomeType", "sourceName"}.
  Json toJson() const;
};

// A single-year tax question.
struct TaxCalculationRequest {
  TaxContext taxContext;
  std::vector<TaxableEntityInput> taxableEntities;
  bool includeComputedRmdAsTaxableIncome = true;

  // {"taxContext", "taxableEntities", "includeComputedRmdAsTaxableIncome"}; the context writes
  // only what is set or not empty, plus the fixed dependent counts and credits of 0.
  Json toJson() const;
  // Strict reader of what toJson writes; the dependent counts, adjustments and credits must be 0
  // when given, and the context's taxInflationRate defaults to 0.03. TypeError or FormatError
  // naming the field by its path ("taxContext.residency.countryCode") on the first bad or
  // unknown value.
  static TaxCalculationRequest fromJson(const Json& json);
};

// One tax of the report.
struct TaxLineItem {
  std::string id;
  std::string name;
  ProjectionTaxCategory category = ProjectionTaxCategory::other;
  double amount = 0;
  std::optional<std::string> jurisdictionCode;
  std::optional<std::string> rawLabel;
  // A JSON object: the figures behind the amount.
  std::optional<Json> details;

  // {"id", "name", "category", "amount"}, then "jurisdictionCode", "rawLabel" and "details"
  // when present.
  Json toJson() const;
};

struct TaxOwnedTotals {
  double federal = 0;
  double federalIncomeTaxOnly = 0;
  double state = 0;
  double local = 0;

  Json toJson() const;
};

struct TaxPaidAlreadyBreakdown {
  double withholding = 0;
  double additionalPayments = 0;

  Json toJson() const;
};

struct TaxIncomeBreakdown {
  double ordinaryIncome = 0;
  double earnedIncome = 0;
  double earnedIncomeForSocialSecurity = 0;
  double earnedIncomeForMedicare = 0;
  double shortTermCapitalGains = 0;
  // Qualified dividends plus realised long-term gains.
  double longTermCapitalGains = 0;
  double qualifiedDividends = 0;
  double qualifiedSection199aDividends = 0;
  double nonQualifiedDividends = 0;
  double taxableInterest = 0;
  OrderedMap<IncomeType, double> incomeTypeAmounts;

  Json toJson() const;
};

// Required minimum distributions of the year. The service computes none, so there are no
// per-account lines and the JSON list of accounts is always empty.
struct RmdReport {
  double totalRequiredWithdrawal = 0;
  double totalAlreadyDistributed = 0;
  double totalRemainingShortfall = 0;

  Json toJson() const;
};

// An input the service had to assume.
struct TaxCalculationWarning {
  std::string code;
  TaxCalculationWarningSeverity severity = TaxCalculationWarningSeverity::warning;
  std::string message;
  // A JSON object, possibly empty.
  Json details = Json::object();

  // {"code", "severity", "message"}, then "details" when not empty.
  Json toJson() const;
};

// The answer to a single-year tax question.
struct TaxCalculationReport {
  int64_t taxYear = 0;
  TaxJurisdictionKey jurisdiction;
  TaxFilingStatus filingStatus = TaxFilingStatus::single;
  TaxIncomeBreakdown incomeBreakdown;
  std::vector<TaxLineItem> lineItems;
  OrderedMap<ProjectionTaxKey, double> taxesByType;
  double totalTaxOwed = 0;
  TaxOwnedTotals totalTaxOwned;
  double totalTaxPaidAlready = 0;
  TaxPaidAlreadyBreakdown paidAlreadyBreakdown;
  double amountDue = 0;
  double refundDue = 0;
  double amtImpact = 0;
  RmdReport rmd;
  std::vector<TaxCalculationWarning> warnings;

  // Keys in field order; "warnings" only when there is one.
  Json toJson() const;
};

}  // namespace kestrova::engine
