#include "engine/tax/us/us_household_tax_year.h"

#include <iterator>
#include <string>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_fields.h"
#include "engine/tax/rules/tax_rule_reading.h"
#include "engine/tax/tax_code_text.h"
#include "engine/tax/tax_year_context.h"

namespace kestrova::engine {
namespace {

// The millisecond of December 31, 23:59:59 at which a run settles a tax year.
constexpr int64_t taxEventMillisecond = 888;

std::string itemPath(size_t index) {
  return "items[" + std::to_string(index) + "]";
}

TaxFilingStatus readFilingStatus(const std::string& text) {
  for (const TaxFilingStatus status : allTaxFilingStatuses) {
    if (configKey(status) == text) return status;
  }
  throwNotOneOf("filingStatus", text, filingStatusConfigKeys, std::size(filingStatusConfigKeys));
}

std::map<int64_t, double> readPriorMagi(const JsonFields& fields) {
  std::map<int64_t, double> magi;
  for (const auto& [key, value] : fields.value().items()) {
    const std::optional<int64_t> year = parseIntegerText(key);
    if (!year || *year <= 0) throw FormatError("priorMagi key \"" + key + "\" must be a year");
    const double amount = numberAt(value, fields.pathOf(key));
    if (amount < 0) throw FormatError(fields.pathOf(key) + " must not be negative");
    magi[*year] = amount;
  }
  return magi;
}

HouseholdTaxItem readItem(const JsonFields& fields) {
  fields.allowOnly({"kind", "ownerId", "amount"});
  return {.kind = fields.requiredEnum("kind", householdTaxItemKindNames),
          .ownerId = fields.optionalText("ownerId"),
          .amount = fields.requiredNumber("amount")};
}

void checkOwner(const HouseholdTaxItem& item, size_t index, const UserAccountContext& household) {
  if (!item.ownerId) return;
  const std::string subject = itemPath(index) + " (" + std::string(jsonName(item.kind)) + ")";
  if (!householdTaxItemHasOwner(item.kind)) {
    throw ArgumentError(subject + " cannot have an ownerId: a run's record of it belongs to no member", "ownerId");
  }
  if (!household.byId(*item.ownerId)) {
    throw ArgumentError(subject + " names ownerId \"" + *item.ownerId + "\", who is not a member of the household",
                        "ownerId");
  }
}

}  // namespace

UsHouseholdTaxYear UsHouseholdTaxYear::fromJson(const Json& json) {
  requireJsonNestingWithinLimit(json);
  const JsonFields fields(json, "");
  fields.allowOnly({"taxYear", "household", "filingStatus", "priorMagi", "items"});
  UsHouseholdTaxYear year;
  year.taxYear = fields.requiredWholeNumber("taxYear");
  if (year.taxYear <= 0 || year.taxYear > 9999) throw FormatError("taxYear must be a year from 1 to 9999");
  year.household = UserAccountContext::fromJson(fields.requiredObject("household").value());
  if (const auto status = fields.optionalText("filingStatus")) year.filingStatus = readFilingStatus(*status);
  if (fields.has("priorMagi")) year.priorMagi = readPriorMagi(fields.requiredObject("priorMagi"));
  const Json& items = fields.requiredList("items");
  for (size_t i = 0; i < items.size(); ++i) year.items.push_back(readItem(JsonFields(items[i], itemPath(i))));
  return year;
}

DateTime UsHouseholdTaxYear::taxEventTime() const {
  return DateTime::utc(taxYear, 12, 31, 23, 59, 59, taxEventMillisecond);
}

TaxContext UsHouseholdTaxYear::taxContext() const {
  TaxContext context = taxContextForYear(TaxContext::fromUserAccountContext(household), {.year = taxYear});
  if (filingStatus) context.filingStatus = *filingStatus;
  if (const auto magi = priorMagi.find(taxYear - 2); magi != priorMagi.end()) {
    context.irmaaLookback = IrmaaLookback{context.filingStatus, magi->second, magi->first};
  }
  // A run names the dividends of the holdings that pay non-qualified dividends.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind == HouseholdTaxItemKind::nonQualifiedDividends) {
      context.nonQualifiedDividendEntityIds.insert(items[i].recordId(i));
    }
  }
  return context;
}

std::vector<TaxableRecord> UsHouseholdTaxYear::taxableRecords() const {
  std::vector<TaxableRecord> records;
  for (size_t i = 0; i < items.size(); ++i) {
    checkOwner(items[i], i, household);
    records.push_back(items[i].taxableRecord(i, taxEventTime()));
  }
  return records;
}

UsTaxRulePackCalculator UsHouseholdTaxYear::calculator(const TaxRulePackRepository& repository) const {
  const TaxContext context = taxContext();
  if (!isUnitedStatesCode(context.residency.countryCode)) {
    throw ArgumentError(
        "The household's countryCode \"" + context.residency.countryCode + "\" is not the United States (US or USA)",
        "countryCode");
  }
  if (const auto& locality = context.residency.localityCode) {
    const auto key = context.localJurisdictionKey();
    if (!key) {
      throw ArgumentError("Locality " + *locality + " is not a locality of the residence state " +
                              context.residency.regionCode.value_or("(none)"),
                          "localityCode");
    }
    if (!repository.supports(key->region(), key->locality())) {
      throw ArgumentError("Locality " + *locality + " is not a supported local income tax jurisdiction",
                          "localityCode");
    }
  }
  return UsTaxRulePackCalculator(context, repository);
}

std::vector<EntityPtr> UsHouseholdTaxYear::calculate(const UsTaxRulePackCalculator& calculator) const {
  std::vector<EntityPtr> taxable;
  for (const TaxableRecord& record : taxableRecords()) taxable.push_back(record.toEntity());
  return calculator.calculate(taxEventTime(), taxable);
}

}  // namespace kestrova::engine
