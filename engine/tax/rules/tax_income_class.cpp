/*
 * Reads a state's income classes and the residual they leave over from JSON, and writes them back
 * in canonical form. The schedule reader checks the residual map, the base rate and the residual's
 * detail keys, then reads the classes in list order, and compares detail keys across the whole
 * schedule last. The order of checks decides which error a rule with several mistakes reports, and
 * the tests pin it.
 */
#include "engine/tax/rules/tax_income_class.h"

#include <string>
#include <unordered_set>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {
namespace {

// The non-empty text under `key`; FormatError "<path>.<key> must be a non-empty string".
std::string requiredText(const Json& object, std::string_view key, std::string_view path) {
  if (const std::string* text = nonEmptyText(member(object, key))) return *text;
  throw FormatError(std::string(path) + "." + std::string(key) + " must be a non-empty string");
}

}  // namespace

// `path` leads the messages raised here, for example "income_classes.classes[1]". Presence and
// type checks on the keys come before the nested amount and method are parsed.
TaxIncomeClassRule TaxIncomeClassRule::fromJson(const Json& object, std::string_view path) {
  const std::string prefix(path);
  TaxIncomeClassRule rule;
  rule.name = requiredText(object, "name", path);
  rule.taxableDetail = requiredText(object, "taxable_detail", path);
  rule.taxDetail = requiredText(object, "tax_detail", path);
  const Json* amount = member(object, "amount");
  if (amount == nullptr) throw FormatError(prefix + " requires amount");
  const Json* reporting = member(object, "reporting");
  // A null `reporting` counts as absent and leaves the default, `separate`.
  const bool hasReporting = reporting != nullptr && !reporting->is_null();
  if (hasReporting && !reporting->is_string()) throw FormatError(prefix + ".reporting must be a string");
  rule.amount = TaxValueRule::fromJsonValue(*amount, prefix + ".amount");
  rule.liabilityMethod =
      TaxLiabilityMethod::fromJson(ensureMap(member(object, "liability_method"), prefix + ".liability_method"));
  // Converted last, so a bad liability method is reported ahead of an unknown reporting name.
  if (hasReporting) rule.reporting = taxIncomeClassReportingFromConfigKey(reporting->get_ref<const std::string&>());
  return rule;
}

Json TaxIncomeClassRule::toJson() const {
  Json json = Json::object();
  json["name"] = name;
  json["amount"] = amount.toJson();
  json["liability_method"] = liabilityMethod.toJson();
  json["taxable_detail"] = taxableDetail;
  json["tax_detail"] = taxDetail;
  // The default is left out, so a class read without `reporting` is written without it.
  if (reporting != TaxIncomeClassReporting::separate) json["reporting"] = jsonName(reporting);
  return json;
}

TaxIncomeClassSchedule TaxIncomeClassSchedule::fromJson(const Json& object) {
  const Json& residual = ensureMap(member(object, "residual"), "income_classes.residual");
  const auto baseRate = finiteNumber(member(object, "base_rate"));
  // A fraction, not a percentage: 0.05 passes, as do both ends, while 1.01 fails.
  if (!baseRate || *baseRate < 0 || *baseRate > 1)
    throw FormatError("income_classes.base_rate must be between 0 and 1");
  TaxIncomeClassSchedule schedule;
  schedule.baseRate = *baseRate;
  schedule.residualTaxableDetail = requiredText(residual, "taxable_detail", "income_classes.residual");
  schedule.residualTaxDetail = requiredText(residual, "tax_detail", "income_classes.residual");

  const Json* classes = member(object, "classes");
  if (classes == nullptr || !classes->is_array() || classes->empty()) {
    throw FormatError("income_classes.classes must be a non-empty list");
  }
  for (size_t i = 0; i < classes->size(); ++i) {
    // The zero-based index goes into the path, so the second class reports as
    // "income_classes.classes[1]".
    const std::string classPath = "income_classes.classes[" + std::to_string(i) + "]";
    schedule.classes.push_back(TaxIncomeClassRule::fromJson(ensureMap((*classes)[i], classPath), classPath));
  }

  // The residual's two keys may coincide; every class key must be new.
  std::unordered_set<std::string> detailKeys{schedule.residualTaxableDetail, schedule.residualTaxDetail};
  for (const TaxIncomeClassRule& rule : schedule.classes) {
    // `insert` gives false in `second` for a key already present. Since a class's two keys go in
    // one after the other, a class that uses one name for both fails as well.
    for (const std::string* key : {&rule.taxableDetail, &rule.taxDetail}) {
      if (!detailKeys.insert(*key).second) throw FormatError("income_classes report detail keys must be unique");
    }
  }
  return schedule;
}

Json TaxIncomeClassSchedule::toJson() const {
  Json classesJson = Json::array();
  for (const TaxIncomeClassRule& rule : classes) classesJson.push_back(rule.toJson());
  Json json = Json::object();
  json["base_rate"] = baseRate;
  // Each inner pair starts with a string, so the JSON library builds an object here and not an
  // array of arrays.
  json["residual"] = {{"taxable_detail", residualTaxableDetail}, {"tax_detail", residualTaxDetail}};
  json["classes"] = std::move(classesJson);
  return json;
}

}  // namespace kestrova::engine
