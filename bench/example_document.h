#pragma once

#include <fstream>
#include <string>

#include "engine/base/json.h"
#include "source_paths.h"

namespace kestrova::bench {

// A document of the examples in tools/examples.
inline engine::Json example(const std::string& name) {
  std::ifstream file(std::string(KESTROVA_TOOLS_EXAMPLES) + "/" + name);
  return engine::Json::parse(file);
}

}  // namespace kestrova::bench
