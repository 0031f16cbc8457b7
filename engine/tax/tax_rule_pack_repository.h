#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_jurisdiction_key.h"
#include "engine/tax/tax_rule_pack_manifest.h"

namespace kestrova::engine {

// The tax rule packs of one folder: us/federal/<year>.json, us/state/<state>/<year>.json,
// us/local/<state>/<locality>/<year>.json and manifest.json, all lower case. Its only state is
// the absolute folder; what it reads from disk is cached for the whole process, keyed by that
// folder, and shared by every repository and worker thread on the same folder. Nothing is ever
// re-read, and a failed read caches nothing.
class TaxRulePackRepository {
 public:
  // The given folder, or `defaultDirectory()` when none is given, made absolute against the
  // working folder (".." and links are kept as written). Without either, every look-up fails
  // with MissingTaxRulePackError.
  explicit TaxRulePackRepository(const std::optional<std::string>& baseDirectory = std::nullopt);

  // TAVORIN_TAX_RULE_PACKS when it names a folder holding manifest.json. Only when
  // `searchDevelopmentTree`: else the assets/rule_packs beside the program or in a folder above
  // it, else assets/rule_packs in the working folder. An installed program must never pick up
  // tax data from wherever it was started.
  static std::optional<std::string> findDefaultDirectory(bool searchDevelopmentTree);
  // findDefaultDirectory, searching the development tree only in development builds; worked
  // out once per process.
  static const std::optional<std::string>& defaultDirectory();

  // The year N of a file named N.json, whatever its sign; none for any other name. Only years
  // above 0 name packs.
  static std::optional<int64_t> yearOfPackFileName(std::string_view fileName);

  // Empty when the repository has no folder.
  const std::string& baseDirectory() const { return baseDirectory_; }

  // The folder's manifest.json. MissingTaxRulePackError when it cannot be read,
  // TaxConfigurationError when it is not valid.
  std::shared_ptr<const TaxRulePackManifest> manifest() const;

  // The United States pack of `year`: federal without a region, a state's with a region only,
  // a locality's with both (`localityCode` is the locality alone). ArgumentError
  // "Year must be positive" (name "year") for a year of 0 or less.
  std::shared_ptr<const TaxRulePack> getRulePack(int64_t year,
                                                 const std::optional<std::string>& regionCode = std::nullopt,
                                                 const std::optional<std::string>& localityCode = std::nullopt) const;
  // The pack of `key` for `year`; when the year has no file, the jurisdiction's newest pack,
  // unchanged (carrying it into the year is the caller's step). MissingTaxRulePackError when
  // the jurisdiction has no pack or the file cannot be read, TaxConfigurationError when it is
  // not a valid pack.
  std::shared_ptr<const TaxRulePack> getRulePack(const TaxJurisdictionKey& key, int64_t year) const;

  // The folder that holds the packs of `key`: <base>/us/federal, <base>/us/state/<state> or
  // <base>/us/local/<state>/<locality>, lower case.
  std::string jurisdictionFolder(const TaxJurisdictionKey& key) const;

  // Whether the manifest lists the state (without a locality) or the locality.
  bool supports(const std::optional<std::string>& regionCode = std::nullopt,
                const std::optional<std::string>& localityCode = std::nullopt) const;

 private:
  void requireFolder() const;

  std::string baseDirectory_;
};

}  // namespace kestrova::engine
