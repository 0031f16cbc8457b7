/*
 * Converts the configuration keys of the state and local rule enumerations to their values. The
 * four public functions differ only in the key table and the error wording they pass to one shared
 * template, so matching and failure work alike for all of them.
 */
#include "engine/tax/rules/tax_base_sources.h"

#include <cstddef>
#include <string>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Returns the table's value or throws with the key in quotes after the given text, such as:
// Unsupported starting_base "x".
template <typename E, size_t N>
E fromConfigKey(const EnumNames<E, N>& keys, std::string_view key, std::string_view unsupported) {
  if (const auto value = keys.parse(key)) return *value;
  throw FormatError(std::string(unsupported) + " \"" + std::string(key) + "\"");
}

}  // namespace

TaxBaseSource taxBaseSourceFromConfigKey(std::string_view key) {
  return fromConfigKey(taxBaseSourceKeys, key, "Unsupported starting_base");
}

LocalTaxBaseSource localTaxBaseSourceFromConfigKey(std::string_view key) {
  return fromConfigKey(localTaxBaseSourceKeys, key, "Unsupported local_pipeline starting_base");
}

TaxIncomeClassReporting taxIncomeClassReportingFromConfigKey(std::string_view key) {
  return fromConfigKey(taxIncomeClassReportingKeys, key, "Unsupported income class reporting");
}

StateCapitalLossOffsetBase stateCapitalLossOffsetBaseFromConfigKey(std::string_view key) {
  return fromConfigKey(stateCapitalLossOffsetBaseKeys, key, "Unsupported state_capital_loss.deductible_against");
}

}  // namespace kestrova::engine
