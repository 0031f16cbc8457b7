#include "tools/json_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"

namespace kestrova::tools {

engine::Json readJsonFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("Cannot read " + path);
  std::stringstream text;
  text << file.rdbuf();
  engine::Json json;
  try {
    json = engine::parseJsonDocument(text.str());
  } catch (const engine::FormatError& error) {
    throw std::runtime_error(path + " is not valid JSON: " + error.what());
  }
  // The readers take any value, and a state reader given a list would see an empty state.
  if (!json.is_object()) throw std::runtime_error(path + " is not a JSON object");
  return json;
}

}  // namespace kestrova::tools
