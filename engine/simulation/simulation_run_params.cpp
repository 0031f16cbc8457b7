#include "engine/simulation/simulation_run_params.h"

#include <string_view>
#include <utility>

#include "engine/base/json_read.h"

namespace kestrova::engine {
namespace {

DecodedValue<std::optional<int64_t>> wholeNumberAt(const Json& document, std::string_view key) {
  return DecodedValue<std::optional<int64_t>>::of([&]() -> std::optional<int64_t> {
    const Json* value = jsonread::find(document, key);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    return jsonread::toWholeNumber(*value, key);
  });
}

}  // namespace

SimulationRunParams::SimulationRunParams(Json document)
    : document_(std::make_shared<const Json>(std::move(document))),
      datasetMinMonthIndex_(wholeNumberAt(*document_, "datasetMinMonthIndex")),
      datasetMonths_(wholeNumberAt(*document_, "datasetMonths")),
      bootstrapVersion_(wholeNumberAt(*document_, "bootstrapVersion")),
      meanBlockMonths_(wholeNumberAt(*document_, "meanBlockMonths")),
      prehistoryMonths_(wholeNumberAt(*document_, "prehistoryMonths")) {}

}  // namespace kestrova::engine
