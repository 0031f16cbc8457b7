#include "engine/tax/tax_rule_pack_repository.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "engine/base/errors.h"
#include "engine/tax/tax_configuration_error.h"

namespace kestrova::engine {
namespace {

// Joins with exactly one "/" between the parts.
std::string joinPath(const std::string& first, const std::string& second) {
  const bool firstHasSlash = !first.empty() && first.back() == '/';
  const bool secondHasSlash = !second.empty() && second.front() == '/';
  if (firstHasSlash && secondHasSlash) return first + second.substr(1);
  if (firstHasSlash || secondHasSlash) return first + second;
  return first + "/" + second;
}

std::optional<std::string> readFile(const std::string& location) {
  std::error_code ignored;
  if (std::filesystem::is_directory(location, ignored)) return std::nullopt;
  std::ifstream file(location, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return std::move(text).str();
}

TaxRulePackManifest loadManifest(const std::string& baseDirectory) {
  const std::string location = joinPath(baseDirectory, "manifest.json");
  const std::optional<std::string> text = readFile(location);
  if (!text) {
    throw MissingTaxRulePackError("Tax rule pack manifest not found at " + location);
  }
  Json json;
  try {
    json = Json::parse(*text);
  } catch (const Json::parse_error& error) {
    throw TaxConfigurationError("Invalid tax rule pack manifest: Invalid JSON at byte " + std::to_string(error.byte));
  }
  try {
    return TaxRulePackManifest::fromJson(json);
  } catch (const FormatError& error) {
    throw TaxConfigurationError(std::string("Invalid tax rule pack manifest: ") + error.what());
  }
}

// Read-only manifests shared by every thread, keyed by absolute folder.
struct ManifestCache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const TaxRulePackManifest>, std::less<>> byFolder;
};

// A relative folder is prefixed with the working folder and a separator; nothing is resolved.
std::string absoluteFolder(std::string_view folder) {
  if (std::filesystem::path(folder).is_absolute()) return std::string(folder);
  return joinPath(std::filesystem::current_path().string(), std::string(folder));
}

ManifestCache& manifestCache() {
  static ManifestCache cache;
  return cache;
}

}  // namespace

TaxRulePackRepository::TaxRulePackRepository(std::string_view baseDirectory)
    : baseDirectory_(absoluteFolder(baseDirectory)) {}

TaxRulePackRepository::TaxRulePackRepository(const std::optional<std::string>& baseDirectory,
                                             std::string_view defaultDirectory)
    : TaxRulePackRepository(baseDirectory ? std::string_view(*baseDirectory) : defaultDirectory) {}

std::shared_ptr<const TaxRulePackManifest> TaxRulePackRepository::manifest() const {
  ManifestCache& cache = manifestCache();
  // Held while loading so that a folder is read once even when threads ask at the same time.
  const std::lock_guard lock(cache.mutex);
  if (const auto found = cache.byFolder.find(baseDirectory_); found != cache.byFolder.end()) return found->second;
  auto loaded = std::make_shared<const TaxRulePackManifest>(loadManifest(baseDirectory_));
  cache.byFolder.emplace(baseDirectory_, loaded);
  return loaded;
}

}  // namespace kestrova::engine
