/*
 * Reads the whole numbers of a run's parameter document at construction and keeps each outcome, a
 * number, none or an error, for the accessors to hand out. An error therefore surfaces only from
 * the accessor of its own key.
 */
#include "engine/simulation/simulation_run_params.h"

#include <string_view>
#include <utility>

#include "engine/base/json_read.h"

namespace kestrova::engine {
namespace {

// The lambda refers to the arguments, so it has to run before this function returns. A missing key
// or a value such as "12" in quotes gives none; only a number reaches toWholeNumber, which may
// throw.
DecodedValue<std::optional<int64_t>> wholeNumberAt(const Json& document, std::string_view key) {
  return DecodedValue<std::optional<int64_t>>::of([&]() -> std::optional<int64_t> {
    const Json* value = jsonread::find(document, key);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    return jsonread::toWholeNumber(*value, key);
  });
}

// Made once: a simulation deals out thousands of runs without parameters.
const std::shared_ptr<const Json>& emptyDocument() {
  // Sharing one object between runs is possible because it is const: no holder can change what
  // another sees.
  static const std::shared_ptr<const Json> empty = std::make_shared<const Json>(Json::object());
  return empty;
}

DecodedValue<std::optional<int64_t>> none() {
  return DecodedValue<std::optional<int64_t>>::of([] { return std::optional<int64_t>(); });
}

}  // namespace

SimulationRunParams::SimulationRunParams()
    : document_(emptyDocument()),
      datasetMinMonthIndex_(none()),
      datasetMonths_(none()),
      bootstrapVersion_(none()),
      meanBlockMonths_(none()),
      prehistoryMonths_(none()) {}

// The readers dereference document_, so it must stay the first member declared: members are
// initialised in declaration order, not in the order of this list.
SimulationRunParams::SimulationRunParams(Json document)
    : document_(std::make_shared<const Json>(std::move(document))),
      datasetMinMonthIndex_(wholeNumberAt(*document_, "datasetMinMonthIndex")),
      datasetMonths_(wholeNumberAt(*document_, "datasetMonths")),
      bootstrapVersion_(wholeNumberAt(*document_, "bootstrapVersion")),
      meanBlockMonths_(wholeNumberAt(*document_, "meanBlockMonths")),
      prehistoryMonths_(wholeNumberAt(*document_, "prehistoryMonths")) {}

}  // namespace kestrova::engine
