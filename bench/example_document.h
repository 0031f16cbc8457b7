#pragma once

#include <fstream>
#include <string>

#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "source_paths.h"

namespace kestrova::bench {

// A document of the examples in tools/examples.
inline engine::Json example(const std::string& name) {
  std::ifstream file(std::string(KESTROVA_TOOLS_EXAMPLES) + "/" + name);
  return engine::Json::parse(file);
}

// The reference plan of the examples under another id, for benchmarks that store many copies.
inline engine::FinancialPlan referencePlanWithId(const std::string& id) {
  engine::Json document = example("reference_plan.json");
  document["id"] = id;
  return engine::FinancialPlan::decode(document).plan;
}

}  // namespace kestrova::bench
