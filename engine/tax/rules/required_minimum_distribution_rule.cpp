/*
 * Reads and writes the `rmd` section and answers its two lookups: the start age for a birth year
 * and the divisor for an age. Reading a category sorts its brackets from the latest birth year to
 * the earliest, and the start age lookup relies on that order. The divisor table is not assumed to
 * be sorted, so its lookup searches for the highest age. Reading rejects empty brackets,
 * categories and divisors, yet both lookups still cope with a rule that was never filled.
 */
#include "engine/tax/rules/required_minimum_distribution_rule.h"

#include <algorithm>
#include <utility>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_values.h"

namespace kestrova::engine {

RmdStartAgeBracket RmdStartAgeBracket::fromJson(const Json& object, std::string_view path) {
  RmdStartAgeBracket bracket;
  // A fraction is dropped here: 1951.9 is kept as 1951.
  bracket.bornOnOrAfter =
      requiredWholeRuleNumber(object, "born_on_or_after", mustBeNumericMessage(path, "born_on_or_after"));
  bracket.startAge = requiredWholeRuleNumber(object, "start_age", mustBeNumericMessage(path, "start_age"));
  return bracket;
}

Json RmdStartAgeBracket::toJson() const {
  Json json = Json::object();
  json["born_on_or_after"] = bornOnOrAfter;
  json["start_age"] = startAge;
  return json;
}

std::optional<int64_t> RequiredMinimumDistributionCategoryRule::startAgeForBirthYear(int64_t birthYear) const {
  if (startAgeBrackets.empty()) return std::nullopt;
  // With the latest bracket first, the first one that starts at or before the birth year is the
  // closest. Given 1960 with age 75 and 1951 with age 73, a birth year of 1959 skips 1960 and gets
  // 73. A birth year of 1940 matches neither and falls through to the last bracket, also 73. A
  // list filled by hand must be in the same order.
  for (const auto& bracket : startAgeBrackets) {
    if (bracket.bornOnOrAfter <= birthYear) return bracket.startAge;
  }
  return startAgeBrackets.back().startAge;
}

RequiredMinimumDistributionCategoryRule RequiredMinimumDistributionCategoryRule::fromJson(const Json& object,
                                                                                          std::string_view path) {
  const std::string listPath = std::string(path) + ".start_age_brackets";
  const Json* list = member(object, "start_age_brackets");
  // A missing key, a value of another type and an empty list share one message.
  if (list == nullptr || !list->is_array() || list->empty()) {
    throw FormatError(listPath + " must be a non-empty array");
  }
  RequiredMinimumDistributionCategoryRule rule;
  for (size_t i = 0; i < list->size(); ++i) {
    // The index counts from 0 in the file's order, before sorting, so an error points at the
    // element as the user wrote it.
    const std::string elementPath = listPath + "[" + std::to_string(i) + "]";
    const Json& element = (*list)[i];
    if (!element.is_object()) throw FormatError(elementPath + " must be an object");
    rule.startAgeBrackets.push_back(RmdStartAgeBracket::fromJson(element, elementPath));
  }
  // Brackets of the same birth year keep the file's order.
  std::stable_sort(
      rule.startAgeBrackets.begin(), rule.startAgeBrackets.end(),
      [](const RmdStartAgeBracket& a, const RmdStartAgeBracket& b) { return a.bornOnOrAfter > b.bornOnOrAfter; });
  return rule;
}

Json RequiredMinimumDistributionCategoryRule::toJson() const {
  Json brackets = Json::array();
  for (const auto& bracket : startAgeBrackets) brackets.push_back(bracket.toJson());
  Json json = Json::object();
  json["start_age_brackets"] = std::move(brackets);
  return json;
}

std::optional<double> RequiredMinimumDistributionRule::uniformLifetimeDivisorForAge(int64_t age) const {
  if (const double* divisor = uniformLifetimeDivisors.find(age)) return *divisor;
  // Reached only when the age has no entry of its own. An age above the highest one takes that
  // entry's divisor, but a gap inside the table or an age below it gives none, with no
  // interpolation.
  const auto highest = std::max_element(uniformLifetimeDivisors.begin(), uniformLifetimeDivisors.end(),
                                        [](const auto& a, const auto& b) { return a.first < b.first; });
  if (highest != uniformLifetimeDivisors.end() && age > highest->first) return highest->second;
  return std::nullopt;
}

RequiredMinimumDistributionRule RequiredMinimumDistributionRule::fromJson(const Json& object) {
  RequiredMinimumDistributionRule rule;
  for (const auto& [name, value] : ensureMap(member(object, "categories"), "rmd.categories").items()) {
    const std::string path = "rmd.categories." + name;
    rule.categories.insertOrAssign(name,
                                   RequiredMinimumDistributionCategoryRule::fromJson(ensureMap(value, path), path));
  }
  if (rule.categories.empty()) throw FormatError("rmd.categories has no entries");
  rule.uniformLifetimeDivisors = parseIntDoubleMap(member(object, "uniform_lifetime_divisors"));
  if (rule.uniformLifetimeDivisors.empty()) throw FormatError("rmd.uniform_lifetime_divisors has no entries");
  return rule;
}

Json RequiredMinimumDistributionRule::toJson() const {
  Json categoriesJson = Json::object();
  for (const auto& [name, category] : categories) categoriesJson[name] = category.toJson();
  Json divisors = Json::object();
  // JSON object keys are text, so the whole-number ages are written as strings, the form they are
  // read from.
  for (const auto& [age, divisor] : uniformLifetimeDivisors) divisors[std::to_string(age)] = divisor;
  Json json = Json::object();
  json["categories"] = std::move(categoriesJson);
  json["uniform_lifetime_divisors"] = std::move(divisors);
  return json;
}

}  // namespace kestrova::engine
