/*
 * Reads the Medicare surcharge rule from a rule pack, picks the bracket for a status and income,
 * and writes the rule back. Reading goes from the rule to each status's list and on to the single
 * bracket, with the path so far carried along for error messages. Brackets keep their file order
 * throughout, and the lookup depends on that order.
 */
#include "engine/tax/rules/irmaa_rule.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_values.h"

namespace kestrova::engine {
namespace {

std::vector<IrmaaBracket> readBrackets(const Json& list, const std::string& key) {
  // The key is the file's own spelling, so an error under "hoh" names "hoh" and not the canonical
  // status key.
  const std::string listPath = "irmaa.brackets_by_status." + key;
  if (!list.is_array()) throw FormatError(listPath + " must be an array");
  std::vector<IrmaaBracket> brackets;
  for (const Json& element : list) brackets.push_back(IrmaaBracket::fromJson(ensureMap(element, listPath + "[]")));
  return brackets;
}

}  // namespace

IrmaaBracket IrmaaBracket::fromJson(const Json& object) {
  const std::string amountMessage = "irmaa bracket part_b_annual/part_d_annual must be numeric";
  IrmaaBracket bracket;
  bracket.magiUpTo = optionalRuleNumber(object, "magi_up_to", "irmaa bracket magi_up_to must be numeric");
  bracket.partBAnnual = requiredRuleNumber(object, "part_b_annual", amountMessage);
  bracket.partDAnnual = requiredRuleNumber(object, "part_d_annual", amountMessage);
  return bracket;
}

Json IrmaaBracket::toJson() const {
  Json json = Json::object();
  // The open top bracket is written without a limit, which reads back as none.
  if (magiUpTo) json["magi_up_to"] = *magiUpTo;
  json["part_b_annual"] = partBAnnual;
  json["part_d_annual"] = partDAnnual;
  return json;
}

std::optional<IrmaaBracket> IrmaaRule::bracketFor(TaxFilingStatus status, double magi) const {
  const auto* brackets = bracketsByStatus.find(status);
  // A status that is absent and one with an empty list give the same answer.
  if (brackets == nullptr || brackets->empty()) return std::nullopt;
  for (const auto& bracket : *brackets) {
    // Limits are inclusive and the first match wins, so lists must run from low to high with the
    // open bracket last; nothing here sorts them. With limits 100 and 200, an income of 100 takes
    // the first bracket and 100.01 the second.
    if (!bracket.magiUpTo || *bracket.magiUpTo >= magi) return bracket;
  }
  return brackets->back();
}

IrmaaRule IrmaaRule::fromJson(const Json& object) {
  const std::string countMessage = "irmaa.lookback_years and irmaa.eligibility_age must be numeric";
  IrmaaRule rule;
  rule.lookbackYears = requiredWholeRuleNumber(object, "lookback_years", countMessage);
  rule.eligibilityAge = requiredWholeRuleNumber(object, "eligibility_age", countMessage);
  for (const auto& [key, list] : ensureMap(member(object, "brackets_by_status"), "irmaa.brackets_by_status").items()) {
    // A key that names no known status is skipped before its value is read, so whatever stands
    // there cannot fail the load.
    if (const auto status = tryParseFilingStatusConfigKey(std::string_view(key))) {
      // If two spellings of one status appear, the later list replaces the earlier one.
      rule.bracketsByStatus.insertOrAssign(*status, readBrackets(list, key));
    }
  }
  return rule;
}

Json IrmaaRule::toJson() const {
  Json byStatus = Json::object();
  for (const auto& [status, brackets] : bracketsByStatus) {
    Json list = Json::array();
    for (const auto& bracket : brackets) list.push_back(bracket.toJson());
    byStatus[std::string(configKey(status))] = std::move(list);
  }
  Json json = Json::object();
  json["lookback_years"] = lookbackYears;
  json["eligibility_age"] = eligibilityAge;
  json["brackets_by_status"] = std::move(byStatus);
  return json;
}

}  // namespace kestrova::engine
