/*
 * Holds the table of states and checks selections against it. The code set is filled from the
 * table, the state check looks codes up in that set, and the locality check begins with the state
 * check, so a state missing from the table fails both. Input that does not fit gives no value
 * rather than an error.
 */
#include "app/data/us_state_selection.h"

#include <array>

#include "engine/base/text.h"
#include "engine/tax/locality_code.h"

namespace kestrova::app {

namespace {

// Kept in order of name, not code, so DE stands before DC; usStates hands the rows out as they
// stand, without sorting. The size is fixed: a further row needs a larger count.
constexpr std::array<UsState, 51> states{{
    {"AL", "Alabama"},        {"AK", "Alaska"},         {"AZ", "Arizona"},
    {"AR", "Arkansas"},       {"CA", "California"},     {"CO", "Colorado"},
    {"CT", "Connecticut"},    {"DE", "Delaware"},       {"DC", "District of Columbia"},
    {"FL", "Florida"},        {"GA", "Georgia"},        {"HI", "Hawaii"},
    {"ID", "Idaho"},          {"IL", "Illinois"},       {"IN", "Indiana"},
    {"IA", "Iowa"},           {"KS", "Kansas"},         {"KY", "Kentucky"},
    {"LA", "Louisiana"},      {"ME", "Maine"},          {"MD", "Maryland"},
    {"MA", "Massachusetts"},  {"MI", "Michigan"},       {"MN", "Minnesota"},
    {"MS", "Mississippi"},    {"MO", "Missouri"},       {"MT", "Montana"},
    {"NE", "Nebraska"},       {"NV", "Nevada"},         {"NH", "New Hampshire"},
    {"NJ", "New Jersey"},     {"NM", "New Mexico"},     {"NY", "New York"},
    {"NC", "North Carolina"}, {"ND", "North Dakota"},   {"OH", "Ohio"},
    {"OK", "Oklahoma"},       {"OR", "Oregon"},         {"PA", "Pennsylvania"},
    {"RI", "Rhode Island"},   {"SC", "South Carolina"}, {"SD", "South Dakota"},
    {"TN", "Tennessee"},      {"TX", "Texas"},          {"UT", "Utah"},
    {"VT", "Vermont"},        {"VA", "Virginia"},       {"WA", "Washington"},
    {"WV", "West Virginia"},  {"WI", "Wisconsin"},      {"WY", "Wyoming"},
}};

}  // namespace

std::span<const UsState> usStates() {
  return states;
}

const std::unordered_set<std::string>& usStateCodeSet() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. C++ runs this initialisation once even when several threads arrive together.
  static const std::unordered_set<std::string> codes = [] {
    std::unordered_set<std::string> set;
    for (const UsState& state : states) set.emplace(state.code);
    return set;
  }();
  return codes;
}

std::optional<std::string> normalizeUsStateSelection(const std::optional<std::string>& code) {
  if (!code) return std::nullopt;
  // Only outer blanks go: " ca " becomes "CA", while "C A" keeps its inner blank and is not found
  // below.
  std::string normalized = engine::toUpperAscii(engine::trim(*code));
  if (!usStateCodeSet().contains(normalized)) return std::nullopt;
  return normalized;
}

std::optional<std::string> normalizeLocalitySelection(const std::optional<std::string>& stateCode,
                                                      const std::optional<std::string>& localityCode) {
  const std::optional<std::string> state = normalizeUsStateSelection(stateCode);
  if (!state) return std::nullopt;
  const auto locality = engine::LocalityCode::tryParse(localityCode);
  // Both halves may be valid and still not belong together: "ny-nyc" passes for NY and is dropped
  // for NJ.
  if (!locality || locality->first != *state) return std::nullopt;
  // Put together from the parsed parts instead of returning the input, so its case and outer
  // blanks do not survive: " ny-yonkers_1 " gives "NY-YONKERS_1".
  return engine::LocalityCode::format(locality->first, locality->second);
}

}  // namespace kestrova::app
