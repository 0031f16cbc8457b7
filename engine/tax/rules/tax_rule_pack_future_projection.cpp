/*
 * Converts the inflation-indexing settings of a tax rule pack from and to JSON. One table pairs
 * each JSON key with the optional member it fills, and both directions walk that table, so the
 * keys read and the keys written cannot drift apart. The pack-level functions handle which
 * settings are present and leave the content of each one to the value-level functions.
 */
#include "engine/tax/rules/tax_rule_pack_future_projection.h"

#include <array>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {
namespace {

using Setting = std::optional<TaxIndexedValueProjection> TaxRulePackFutureProjection::*;

// The settings in document order.
constexpr std::array<std::pair<std::string_view, Setting>, 12> settings{{
    {"standard_deduction", &TaxRulePackFutureProjection::standardDeduction},
    {"personal_exemption", &TaxRulePackFutureProjection::personalExemption},
    {"dependent_exemption", &TaxRulePackFutureProjection::dependentExemption},
    {"income_brackets", &TaxRulePackFutureProjection::incomeBrackets},
    {"preferential_income_brackets", &TaxRulePackFutureProjection::preferentialIncomeBrackets},
    {"amt_exemption_amounts", &TaxRulePackFutureProjection::amtExemptionAmounts},
    {"amt_exemption_phaseout_thresholds", &TaxRulePackFutureProjection::amtExemptionPhaseoutThresholds},
    {"amt_income_brackets", &TaxRulePackFutureProjection::amtIncomeBrackets},
    {"qbi_taxable_income_thresholds", &TaxRulePackFutureProjection::qbiTaxableIncomeThresholds},
    {"irmaa_thresholds", &TaxRulePackFutureProjection::irmaaThresholds},
    {"irmaa_surcharges", &TaxRulePackFutureProjection::irmaaSurcharges},
    {"retirement_contribution_limits", &TaxRulePackFutureProjection::retirementContributionLimits},
}};

}  // namespace

// `path` serves only to name the setting in error messages. Fields that are absent or null keep
// their defaults, and members with other names are ignored.
TaxIndexedValueProjection TaxIndexedValueProjection::fromJson(const Json& value, std::string_view path) {
  // Only true takes this exit. The value false goes on to ensureMap and is rejected, so a setting
  // is switched off by leaving out its key.
  if (value.is_boolean() && value.get<bool>()) return {};
  const Json& object = ensureMap(value, path);
  TaxIndexedValueProjection result;
  if (const Json* increment = member(object, "rounding_increment"); increment != nullptr && !increment->is_null()) {
    // An explicit 0 is refused although 0 is the default, and the negated comparison refuses NaN
    // too.
    if (!increment->is_number() || !(jsonread::toDouble(*increment) > 0)) {
      throw FormatError(std::string(path) + ".rounding_increment must be positive");
    }
    result.roundingIncrement = jsonread::toDouble(*increment);
  }
  if (const Json* mode = member(object, "rounding_mode"); mode != nullptr && !mode->is_null()) {
    // A mode that is no string becomes nullopt here, so 1 and "Down" end in the same FormatError.
    const auto parsed =
        mode->is_string() ? taxProjectionRoundingModeNames.parse(mode->get_ref<const std::string&>()) : std::nullopt;
    if (!parsed) throw FormatError(std::string(path) + ".rounding_mode must be nearest or down");
    result.roundingMode = *parsed;
  }
  return result;
}

Json TaxIndexedValueProjection::toJson() const {
  // The mode is dropped without an increment, which loses nothing in the amounts because scale
  // then returns before it looks at the mode.
  if (!(roundingIncrement > 0)) return true;
  return Json{{"rounding_increment", roundingIncrement}, {"rounding_mode", jsonName(roundingMode)}};
}

TaxRulePackFutureProjection TaxRulePackFutureProjection::fromJson(const Json& object) {
  TaxRulePackFutureProjection result;
  for (const auto& [key, setting] : settings) {
    // A key holding null is present, so it reaches the value reader and throws, unlike a null
    // field inside a setting.
    if (const Json* value = member(object, key)) {
      result.*setting = TaxIndexedValueProjection::fromJson(*value, "future_year_projection." + std::string(key));
    }
  }
  return result;
}

Json TaxRulePackFutureProjection::toJson() const {
  Json json = Json::object();
  for (const auto& [key, setting] : settings) {
    if (this->*setting) json[std::string(key)] = (this->*setting)->toJson();
  }
  return json;
}

}  // namespace kestrova::engine
