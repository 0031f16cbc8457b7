/*
 * Finds, reads and caches tax rule packs and their manifest below one base folder. Look-ups check
 * that the repository has a folder before they take the lock of a process-wide cache, and read
 * from disk only on a miss. A pack request tries the file of the exact year and otherwise falls
 * back to the jurisdiction's largest year. Missing files and format errors become separate
 * exception types, and a result enters a cache only after it has loaded.
 */
#include "engine/tax/tax_rule_pack_repository.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/text.h"
#include "engine/tax/rules/tax_rule_reading.h"
#include "engine/tax/tax_configuration_error.h"

namespace kestrova::engine {
namespace {

namespace fs = std::filesystem;

// Joins with exactly one "/" between the parts.
std::string joinPath(const std::string& first, const std::string& second) {
  const bool firstHasSlash = !first.empty() && first.back() == '/';
  const bool secondHasSlash = !second.empty() && second.front() == '/';
  // Both sides bring a slash, so one is dropped: "a/" and "/b" give "a/b".
  if (firstHasSlash && secondHasSlash) return first + second.substr(1);
  if (firstHasSlash || secondHasSlash) return first + second;
  return first + "/" + second;
}

// Changes only A to Z, so the result does not depend on the locale and the bytes of multi-byte
// characters stay as they are.
std::string toLowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; });
  return text;
}

// Walks the text one character at a time: the lead byte gives the length and the first bits, and
// each continuation byte adds six more. For example, 0xC3 0xA9 starts with 3 and becomes 3 * 64 +
// 41 = 233, a valid two-byte character.
bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, codePoint = lead & 0x07;
    } else {
      // Reached by a stray continuation byte (0x80 to 0xBF) and by 0xF8 to 0xFF, none of which can
      // start a character.
      return false;
    }
    // A character cut off at the end of the text must be refused here, or the loop below would
    // read past the end.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length: 0xC0 0x80 decodes to 0, below the two-byte minimum of 0x80,
    // and is refused.
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// The whole file as UTF-8 text; none when it cannot be opened or read or is not UTF-8.
std::optional<std::string> readTextFile(const std::string& location) {
  std::error_code ignored;
  // Opening a folder as a stream can succeed on some platforms, so folders are ruled out first.
  if (fs::is_directory(location, ignored)) return std::nullopt;
  std::ifstream file(location, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  // An empty file sets a failure flag only on the output stream, so it comes back as empty text,
  // not as none.
  if (file.bad()) return std::nullopt;
  std::string result = std::move(text).str();
  if (!isValidUtf8(result)) return std::nullopt;
  return result;
}

TaxRulePackManifest loadManifest(const std::string& baseDirectory) {
  const std::string location = joinPath(baseDirectory, "manifest.json");
  const std::optional<std::string> text = readTextFile(location);
  if (!text) throw MissingTaxRulePackError("Tax rule pack manifest not found at " + location);
  try {
    return TaxRulePackManifest::fromJson(parseJsonDocument(*text));
  } catch (const FormatError& error) {
    // Only format errors are translated; other exceptions keep their type.
    throw TaxConfigurationError(std::string("Invalid tax rule pack manifest: ") + error.what());
  }
}

// us/federal, us/state/<state> or us/local/<state>/<locality>, lower case.
std::string jurisdictionFolderIn(const std::string& baseDirectory, const TaxJurisdictionKey& key) {
  std::string folder = joinPath(baseDirectory, toLowerAscii(key.country()));
  // An absent or empty region means federal, whatever the locality holds. With base /data, US
  // alone gives /data/us/federal, while US, NY and NYC give /data/us/local/ny/nyc.
  if (!key.region() || key.region()->empty()) return joinPath(folder, "federal");
  if (!key.locality()) return joinPath(joinPath(folder, "state"), toLowerAscii(*key.region()));
  return joinPath(joinPath(joinPath(folder, "local"), toLowerAscii(*key.region())), toLowerAscii(*key.locality()));
}

std::string packFile(const std::string& folder, int64_t year) {
  return joinPath(folder, std::to_string(year) + ".json");
}

std::shared_ptr<const TaxRulePack> loadRulePack(const TaxJurisdictionKey& key, int64_t year, const std::string& file) {
  const std::string subject = key.storageKey() + " " + std::to_string(year);
  const std::optional<std::string> text = readTextFile(file);
  if (!text) throw MissingTaxRulePackError("Tax rule pack not found for " + subject + " at " + file);
  try {
    const Json json = parseJsonDocument(*text);
    if (!json.is_object()) throw TypeError("Tax rule pack must be a JSON object");
    return std::make_shared<const TaxRulePack>(TaxRulePack::fromJson(json));
  } catch (const FormatError& error) {
    throw TaxConfigurationError("Invalid tax rule pack for " + subject + ": " + error.what());
  }
}

// The largest year N of the folder's N.json files; none when there is no such file.
std::optional<int64_t> largestYearFile(const std::string& folder) {
  std::optional<int64_t> largest;
  std::error_code error;
  // A missing folder yields none instead of an exception.
  if (!fs::is_directory(folder, error)) return largest;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const auto year = TaxRulePackRepository::yearOfPackFileName(entry.path().filename().string());
    // Skips names without a year and also folders that happen to be called N.json.
    if (!year || !entry.is_regular_file(error)) continue;
    // Directory order is unspecified, so years are compared as numbers: 2023.json and 2025.json
    // give 2025 in either order.
    if (!largest || *year > *largest) largest = year;
  }
  return largest;
}

// Read-only data shared by every thread, keyed first by absolute folder. Each lock is held
// while loading, so that a file is read once even when threads ask at the same time.
struct ManifestCache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const TaxRulePackManifest>, std::less<>> byFolder;
};

// One mutex guards both maps, so loading a pack for one jurisdiction also holds up requests for
// the others.
struct PackCache {
  using FolderAndJurisdiction = std::pair<std::string, std::string>;  // folder, storage key
  std::mutex mutex;
  // Packs by requested year, which for a year without a file is the newest pack.
  std::map<FolderAndJurisdiction, std::map<int64_t, std::shared_ptr<const TaxRulePack>>> packs;
  // An entry stays for the life of the process, so a newer file added later does not change the
  // fallback year.
  std::map<FolderAndJurisdiction, int64_t> latestYears;
};

// The function-local static is built on first use, and the language guarantees that just one
// thread builds it while others wait.
ManifestCache& manifestCache() {
  static ManifestCache cache;
  return cache;
}

PackCache& packCache() {
  static PackCache cache;
  return cache;
}

// Called with the pack cache locked.
int64_t latestYearFor(PackCache& cache, const std::string& baseDirectory, const TaxJurisdictionKey& key) {
  const PackCache::FolderAndJurisdiction cacheKey{baseDirectory, key.storageKey()};
  if (const auto found = cache.latestYears.find(cacheKey); found != cache.latestYears.end()) return found->second;
  const std::string folder = jurisdictionFolderIn(baseDirectory, key);
  const std::optional<int64_t> largest = largestYearFile(folder);
  // The largest year being 0 or less means that no file has a positive year, so a folder with only
  // 0.json counts as having no packs.
  if (!largest || *largest <= 0) {
    throw MissingTaxRulePackError("No tax rule packs found for " + key.storageKey() + " at " + folder);
  }
  // Stored only on success, so a jurisdiction without packs is looked up on disk again at the next
  // request.
  cache.latestYears.emplace(cacheKey, *largest);
  return *largest;
}

// A relative folder is prefixed with the working folder and a separator; nothing is resolved.
std::string absoluteFolder(const std::string& folder) {
  // The text serves as a cache key as written, so two spellings of the same folder get separate
  // entries.
  if (fs::path(folder).is_absolute()) return folder;
  return joinPath(fs::current_path().string(), folder);
}

// The error-code overloads turn a missing folder into a plain no instead of an exception, so a
// search can go on to its next candidate.
bool holdsManifest(const fs::path& folder) {
  std::error_code ignored;
  return fs::is_directory(folder, ignored) && fs::is_regular_file(folder / "manifest.json", ignored);
}

}  // namespace

std::optional<int64_t> TaxRulePackRepository::yearOfPackFileName(std::string_view fileName) {
  constexpr std::string_view suffix = ".json";
  // The match is case-sensitive: "2025.json" leaves "2025" to be parsed, while "2025.JSON" names
  // no year.
  if (!fileName.ends_with(suffix)) return std::nullopt;
  return parseIntegerText(fileName.substr(0, fileName.size() - suffix.size()));
}

std::optional<std::string> TaxRulePackRepository::findDefaultDirectory(bool searchDevelopmentTree) {
  if (const char* variable = std::getenv("TAVORIN_TAX_RULE_PACKS")) {
    const std::string folder = trim(variable);
    // A blank variable or a folder without a manifest is passed over, not reported as an error.
    if (!folder.empty() && holdsManifest(folder)) return folder;
  }
  if (!searchDevelopmentTree) return std::nullopt;
  const fs::path packs = fs::path("assets") / "rule_packs";
  std::error_code error;
  // This link exists on Linux. Where it cannot be read, error is set and the walk up from the
  // program is skipped.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    // For /opt/app/bin/run this tries assets/rule_packs below /opt/app/bin, /opt/app, /opt and
    // then the root, so the nearest match wins.
    for (fs::path folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
      if (holdsManifest(folder / packs)) return (folder / packs).string();
      // The root is its own parent and never becomes empty, so without this break the loop would
      // not end.
      if (folder == folder.parent_path()) break;
    }
  }
  // Like every other candidate, the working directory's folder counts only with a manifest.
  if (const std::string relative = absoluteFolder(packs.string()); holdsManifest(relative)) return relative;
  return std::nullopt;
}

TaxRulePackRepository::TaxRulePackRepository(const std::optional<std::string>& baseDirectory) {
  const std::optional<std::string>& folder = baseDirectory ? baseDirectory : defaultDirectory();
  // A folder passed in is not checked for a manifest here; a wrong one shows up at the first
  // look-up. With no folder at all, baseDirectory_ stays empty.
  if (folder) baseDirectory_ = absoluteFolder(*folder);
}

// The static keeps the first answer, so changing the environment variable afterwards has no
// effect.
const std::optional<std::string>& TaxRulePackRepository::defaultDirectory() {
#ifdef KESTROVA_DEVELOPMENT_BUILD
  static const std::optional<std::string> folder = findDefaultDirectory(true);
#else
  static const std::optional<std::string> folder = findDefaultDirectory(false);
#endif
  return folder;
}

void TaxRulePackRepository::requireFolder() const {
  // An empty base must not reach joinPath, which would turn it into "/manifest.json" and read from
  // the root folder.
  if (baseDirectory_.empty()) {
    throw MissingTaxRulePackError(
        "No tax rule pack folder: TAVORIN_TAX_RULE_PACKS does not name a folder holding manifest.json");
  }
}

std::shared_ptr<const TaxRulePackManifest> TaxRulePackRepository::manifest() const {
  requireFolder();
  ManifestCache& cache = manifestCache();
  const std::lock_guard lock(cache.mutex);
  if (const auto found = cache.byFolder.find(baseDirectory_); found != cache.byFolder.end()) return found->second;
  // Loading may throw, which skips the emplace below and releases the lock, so the next call tries
  // again.
  auto loaded = std::make_shared<const TaxRulePackManifest>(loadManifest(baseDirectory_));
  cache.byFolder.emplace(baseDirectory_, loaded);
  return loaded;
}

std::shared_ptr<const TaxRulePack> TaxRulePackRepository::getRulePack(
    int64_t year, const std::optional<std::string>& regionCode, const std::optional<std::string>& localityCode) const {
  // The overload that takes a key does not check the year, so the check has to happen here.
  if (year <= 0) throw ArgumentError("Year must be positive", "year");
  return getRulePack(TaxJurisdictionKey::normalized("US", regionCode, localityCode), year);
}

std::shared_ptr<const TaxRulePack> TaxRulePackRepository::getRulePack(const TaxJurisdictionKey& key,
                                                                      int64_t year) const {
  requireFolder();
  // The codes are checked before they become part of a cache key or a file path.
  key.requireValidCodes();
  PackCache& cache = packCache();
  const std::lock_guard lock(cache.mutex);
  // Creates an empty inner map on first use. The reference stays valid because std::map does not
  // move its elements on insertion.
  auto& packsByYear = cache.packs[{baseDirectory_, key.storageKey()}];
  if (const auto found = packsByYear.find(year); found != packsByYear.end()) return found->second;
  const std::string folder = jurisdictionFolderIn(baseDirectory_, key);
  const std::string file = packFile(folder, year);
  std::error_code ignored;
  std::shared_ptr<const TaxRulePack> pack;
  if (fs::is_regular_file(file, ignored)) {
    // Once the exact year's file exists, a failure to load it reaches the caller; the newest pack
    // does not stand in for it.
    pack = loadRulePack(key, year, file);
  } else {
    // Every later year shares the newest pack, read once.
    const int64_t latest = latestYearFor(cache, baseDirectory_, key);
    const auto newest = packsByYear.find(latest);
    pack = newest != packsByYear.end() ? newest->second : loadRulePack(key, latest, packFile(folder, latest));
    // With files for 2024 and 2025, a request for 2027 stores the 2025 pack under both 2025 and
    // 2027, so a later request for 2025 needs no read. If 2025 was already cached, this changes
    // nothing.
    packsByYear.emplace(latest, pack);
  }
  packsByYear.emplace(year, pack);
  return pack;
}

// Only builds the path; the folder need not exist.
std::string TaxRulePackRepository::jurisdictionFolder(const TaxJurisdictionKey& key) const {
  return jurisdictionFolderIn(baseDirectory_, key);
}

bool TaxRulePackRepository::supports(const std::optional<std::string>& regionCode,
                                     const std::optional<std::string>& localityCode) const {
  const TaxJurisdictionKey key = TaxJurisdictionKey::normalized("US", regionCode, localityCode);
  const auto manifest = this->manifest();
  // Without a region either, the key is the federal one, so the manifest must list it for the
  // answer to be true. Only the manifest is consulted, not the pack files.
  if (!key.locality()) {
    return std::find(manifest->jurisdictions.begin(), manifest->jurisdictions.end(), key) !=
           manifest->jurisdictions.end();
  }
  return std::any_of(manifest->localJurisdictions.begin(), manifest->localJurisdictions.end(),
                     [&key](const LocalTaxJurisdictionEntry& entry) { return entry.key == key; });
}

}  // namespace kestrova::engine
