/*
 * Turns the reference name in a rule expression into a typed `TaxFactReference`, so that the name
 * is parsed once. `to` tries the prefixed forms first, then the supplied values, then the fixed
 * facts. A name that fits none of them does not throw: it stays unresolvable and carries the
 * message to fail with.
 */
#include "engine/tax/rules/tax_fact_reference.h"

#include <utility>

#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {
namespace {

constexpr std::string_view incomeTypePrefix = "income_type:";
constexpr std::string_view ageCountPrefix = "age_count_at_least:";
constexpr std::string_view taxComponentPrefix = "tax_component:";

std::string quoted(std::string_view text) {
  std::string result = "\"";
  result += text;
  result += '"';
  return result;
}

// Binds a prefixed form; false when the name has none of the prefixes.
bool bindPrefixed(TaxFactReference& reference) {
  using Kind = TaxFactReferenceKind;
  // A view into `reference.name`, so the name must not change while the prefixes are being tried.
  const std::string_view text = reference.name;
  if (text.starts_with(incomeTypePrefix)) {
    const std::string_view key = text.substr(incomeTypePrefix.size());
    if (key.empty()) {
      // `kind` keeps its unresolvable default here. Returning true all the same stops `to` from
      // replacing this message with the general one.
      reference.failure = "income_type reference requires a non-empty key";
    } else {
      reference.kind = Kind::incomeType;
      reference.incomeType = TaxIncomeTypeKey::of(std::string(key));
    }
    return true;
  }
  if (text.starts_with(ageCountPrefix)) {
    // "age_count_at_least:65" gives an age of 65, and 0 is allowed; "-1", "6.5" and an empty rest
    // are refused.
    const auto age = parseIntegerText(text.substr(ageCountPrefix.size()));
    if (!age || *age < 0) {
      reference.failure = "Invalid age_count_at_least reference " + quoted(text);
    } else {
      reference.kind = Kind::ageCount;
      reference.atLeastAge = *age;
    }
    return true;
  }
  if (text.starts_with(taxComponentPrefix)) {
    const std::string_view key = text.substr(taxComponentPrefix.size());
    if (const auto selector = tryParseTaxComponentSelector(key)) {
      reference.kind = Kind::taxComponent;
      reference.component = *selector;
    } else {
      reference.failure = unsupportedTaxComponentMessage(key);
    }
    return true;
  }
  return false;
}

}  // namespace

TaxIncomeTypeKey TaxIncomeTypeKey::of(std::string key) {
  // Looked up before the key is moved from on the next line.
  const auto type = parseIncomeType(key);
  return {.key = std::move(key), .type = type};
}

TaxFactReference TaxFactReference::to(std::string name) {
  TaxFactReference reference;
  // The name has to be in place first, because `bindPrefixed` reads it from the reference.
  reference.name = std::move(name);
  if (bindPrefixed(reference)) return reference;
  if (const auto supplied = taxSuppliedValueNames.parse(reference.name)) {
    reference.kind = TaxFactReferenceKind::suppliedValue;
    reference.suppliedValue = *supplied;
  } else if (const auto fact = taxFactNames.parse(reference.name)) {
    reference.kind = TaxFactReferenceKind::fact;
    reference.fact = *fact;
  } else {
    reference.failure = unsupportedReferenceMessage(reference.name);
  }
  return reference;
}

std::string unsupportedReferenceMessage(std::string_view name) {
  return "Unsupported tax expression reference " + quoted(name);
}

std::string unsupportedTaxComponentMessage(std::string_view key) {
  return "Unsupported tax_component " + quoted(key);
}

}  // namespace kestrova::engine
