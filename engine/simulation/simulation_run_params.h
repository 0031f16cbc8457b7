#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/base/json.h"
#include "engine/simulation/decoded_value.h"

namespace kestrova::engine {

// The scenario factory's parameters of one run, read once: the whole numbers a resampled-history
// run reads, each with its error, beside the document as it came, which outputs echo. Copies
// share the document.
class SimulationRunParams {
 public:
  // No parameters: an empty object, which every run without parameters shares.
  SimulationRunParams();
  // A document reads as its parameters, as a run read them from it.
  SimulationRunParams(Json document);                     // NOLINT(google-explicit-constructor)
  SimulationRunParams(Json::initializer_list_t document)  // NOLINT(google-explicit-constructor)
      : SimulationRunParams(Json(document)) {}

  // The document as it came.
  const Json& toJson() const { return *document_; }
  bool empty() const { return document_->empty(); }

  // The whole number under its key; none when absent or not a number. The whole-number reader's
  // error for a number out of range.
  std::optional<int64_t> datasetMinMonthIndex() const { return datasetMinMonthIndex_.value(); }
  std::optional<int64_t> datasetMonths() const { return datasetMonths_.value(); }
  std::optional<int64_t> bootstrapVersion() const { return bootstrapVersion_.value(); }
  std::optional<int64_t> meanBlockMonths() const { return meanBlockMonths_.value(); }
  std::optional<int64_t> prehistoryMonths() const { return prehistoryMonths_.value(); }

 private:
  using WholeNumber = DecodedValue<std::optional<int64_t>>;

  std::shared_ptr<const Json> document_;
  WholeNumber datasetMinMonthIndex_;
  WholeNumber datasetMonths_;
  WholeNumber bootstrapVersion_;
  WholeNumber meanBlockMonths_;
  WholeNumber prehistoryMonths_;
};

}  // namespace kestrova::engine
