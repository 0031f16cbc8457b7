/*
 * Reads and writes a single state surtax entry. The caller passes the entry's path, which starts
 * each error text and so tells entries of a list apart.
 */
#include "engine/tax/rules/state_income_surtax_rule.h"

#include "engine/base/errors.h"
#include "engine/base/text.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

StateIncomeSurtaxRule StateIncomeSurtaxRule::fromJson(const Json& object, std::string_view path) {
  const std::string prefix(path);
  const Json* name = member(object, "name");
  // Trimming serves this test alone; the name is stored with its blanks.
  if (name == nullptr || !name->is_string() || trim(name->get_ref<const std::string&>()).empty()) {
    throw FormatError(prefix + ".name must be a non-empty string");
  }
  const auto rate = finiteNumber(member(object, "rate"));
  // Both ends are excluded and the rate is a fraction, so 0.04 passes while 0, 1 and 4 throw.
  if (!rate || *rate <= 0 || *rate >= 1) throw FormatError(prefix + ".rate must be between 0 and 1");
  const auto threshold = finiteNumber(member(object, "threshold"));
  if (!threshold || *threshold < 0) throw FormatError(prefix + ".threshold must be non-negative numeric");
  return {name->get<std::string>(), *rate, *threshold};
}

Json StateIncomeSurtaxRule::toJson() const {
  Json json = Json::object();
  json["name"] = name;
  json["rate"] = rate;
  json["threshold"] = threshold;
  return json;
}

}  // namespace kestrova::engine
