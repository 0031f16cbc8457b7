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
  try {
    return engine::parseJsonDocument(text.str());
  } catch (const engine::FormatError& error) {
    throw std::runtime_error(path + " is not valid JSON: " + error.what());
  }
}

}  // namespace kestrova::tools
