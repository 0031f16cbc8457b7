#include "tools/json_file.h"

#include <fstream>
#include <stdexcept>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"

namespace kestrova::tools {

namespace {

// The file's text, read in pieces so that an endless stream (/dev/zero) stops at the limit.
std::string readTextWithinLimit(std::ifstream& file, const std::string& path) {
  std::string text;
  char piece[65'536];
  while (file.read(piece, sizeof piece) || file.gcount() > 0) {
    text.append(piece, static_cast<size_t>(file.gcount()));
    if (text.size() > maxJsonFileBytes) {
      throw std::runtime_error(path + " is larger than " + std::to_string(maxJsonFileBytes / (1024 * 1024)) + " MiB");
    }
  }
  if (file.bad()) throw std::runtime_error("Cannot read " + path);
  return text;
}

}  // namespace

engine::Json readJsonFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("Cannot read " + path);
  const std::string text = readTextWithinLimit(file, path);
  engine::Json json;
  try {
    json = engine::parseJsonDocument(text);
  } catch (const engine::FormatError& error) {
    throw std::runtime_error(path + " is not valid JSON: " + error.what());
  }
  // The readers take any value, and a state reader given a list would see an empty state.
  if (!json.is_object()) throw std::runtime_error(path + " is not a JSON object");
  return json;
}

}  // namespace kestrova::tools
