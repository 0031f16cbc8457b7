#include "tools/rule_pack_lint.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "engine/state/tax_filing_status.h"
#include "engine/tax/locality_code.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_jurisdiction_key.h"
#include "engine/tax/tax_rule_pack_repository.h"
#include "engine/tax/us/us_household_tax_year.h"

namespace kestrova::tools {
namespace {

using namespace kestrova::engine;
namespace fs = std::filesystem;

// A folder of one jurisdiction's packs, as found on disk.
struct JurisdictionFolder {
  std::optional<std::string> region;
  std::optional<std::string> locality;
  std::string place;                                       // below the rule-pack folder
  std::vector<std::pair<int64_t, std::string>> yearFiles;  // year, place of the file

  TaxJurisdictionKey key() const { return TaxJurisdictionKey::normalized("US", region, locality); }
};

bool isLowerCase(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); });
}

// The sample household of a dry run: a 67-year-old, and a 62-year-old spouse when filing
// jointly, with every kind of income a retired or working household commonly has.
UsHouseholdTaxYear sampleHousehold(int64_t year, TaxFilingStatus status, const JurisdictionFolder& folder,
                                   double scale) {
  UsHouseholdTaxYear sample;
  sample.taxYear = year;
  sample.filingStatus = status;
  sample.household.primaryUserId = "primary";
  sample.household.users.push_back({.id = "primary", .birthYear = year - 67});
  std::string earner = "primary";
  if (status == TaxFilingStatus::marriedFilingJointly) {
    sample.household.users.push_back({.id = "spouse", .birthYear = year - 62});
    earner = "spouse";
  }
  sample.household.countryCode = "US";
  sample.household.stateCode = folder.region;
  if (folder.region && folder.locality)
    sample.household.localityCode = LocalityCode::format(*folder.region, *folder.locality);
  // The look-back income puts the high-income household into the Medicare surcharge.
  sample.priorMagi[year - 2] = 90000 * scale;
  using K = HouseholdTaxItemKind;
  sample.items = {
      {K::wages, earner, 60000 * scale},
      {K::pension, "primary", 18000 * scale},
      {K::iraDistribution, {}, 12000 * scale},
      {K::socialSecurity, "primary", 26000 * scale},
      {K::interest, {}, 1500 * scale},
      {K::qualifiedDividends, {}, 3000 * scale},
      {K::longTermCapitalGain, {}, 8000 * scale},
  };
  return sample;
}

class Linter {
 public:
  explicit Linter(const std::string& folder) : base_(folder), repository_(folder) {}

  RulePackLintReport run() {
    readManifest();
    findFolders();
    for (const JurisdictionFolder& folder : folders_) {
      for (const auto& [year, place] : folder.yearFiles) readPack(folder, year, place);
    }
    if (manifest_) checkManifestAgainstFolders();
    for (const JurisdictionFolder& folder : folders_) {
      for (const auto& [year, place] : folder.yearFiles) dryRun(folder, year, place);
    }
    // Each file's errors together, in the order they were found.
    std::stable_sort(report_.errors.begin(), report_.errors.end(), [](const std::string& a, const std::string& b) {
      return a.substr(0, a.find(": ")) < b.substr(0, b.find(": "));
    });
    return std::move(report_);
  }

 private:
  void error(const std::string& place, const std::string& message) { report_.errors.push_back(place + ": " + message); }

  void readManifest() {
    try {
      manifest_ = repository_.manifest();
    } catch (const std::exception& failure) {
      error("manifest.json", failure.what());
    }
  }

  // Every folder the engine reads packs from, and whatever lies there that it would pass over.
  void findFolders() {
    const fs::path us = base_ / "us";
    if (!fs::is_directory(us)) {
      error("us", "the folder of the United States packs is missing");
      return;
    }
    for (const fs::directory_entry& entry : sortedEntries(us)) {
      const std::string name = entry.path().filename().string();
      if (name != "federal" && name != "state" && name != "local") {
        error(place(entry), "the engine reads only us/federal, us/state and us/local");
      }
    }
    if (fs::is_directory(us / "federal")) {
      addJurisdiction(us / "federal", std::nullopt, std::nullopt);
    } else {
      error("us/federal", "the folder of the federal packs is missing");
    }
    forEachSubfolder(us / "state",
                     [&](const fs::path& state) { addJurisdiction(state, state.filename().string(), std::nullopt); });
    forEachSubfolder(us / "local", [&](const fs::path& state) {
      forEachSubfolder(state, [&](const fs::path& locality) {
        addJurisdiction(locality, state.filename().string(), locality.filename().string());
      });
    });
  }

  template <typename Visit>
  void forEachSubfolder(const fs::path& folder, const Visit& visit) {
    if (!fs::exists(folder)) return;
    if (!fs::is_directory(folder)) {
      error(place(folder), "not a folder; the engine cannot read packs from it");
      return;
    }
    for (const fs::directory_entry& entry : sortedEntries(folder)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_directory()) {
        error(place(entry), "not a folder; the engine passes it over");
      } else if (!isLowerCase(name)) {
        error(place(entry), "folder names must be lower case; the engine looks for the lower-case name");
      } else {
        visit(entry.path());
      }
    }
  }

  void addJurisdiction(const fs::path& path, std::optional<std::string> region, std::optional<std::string> locality) {
    JurisdictionFolder folder{std::move(region), std::move(locality), place(path), {}};
    for (const fs::directory_entry& entry : sortedEntries(path)) {
      const std::optional<int64_t> year = TaxRulePackRepository::yearOfPackFileName(entry.path().filename().string());
      if (!year || *year <= 0 || !entry.is_regular_file()) {
        error(place(entry), "not a pack file named <year>.json; the engine passes it over");
        continue;
      }
      folder.yearFiles.emplace_back(*year, place(entry));
    }
    if (folder.yearFiles.empty()) error(folder.place, "holds no pack files");
    folders_.push_back(std::move(folder));
  }

  void readPack(const JurisdictionFolder& folder, int64_t year, const std::string& file) {
    const TaxJurisdictionKey key = folder.key();
    std::shared_ptr<const TaxRulePack> pack;
    try {
      pack = repository_.getRulePack(key, year);
    } catch (const std::exception& failure) {
      error(file, failure.what());
      unreadable_.insert({key.storageKey(), year});
      return;
    }
    ++report_.packs;
    const std::string held = pack->jurisdictionKey().storageKey() + " " + std::to_string(pack->year);
    const std::string expected = key.storageKey() + " " + std::to_string(year);
    if (held != expected) error(file, "holds the pack of " + held + ", but its place stands for " + expected);
    checkRoundTrip(*pack, file);
  }

  // Read, write, read and write again: both written forms must be the same.
  void checkRoundTrip(const TaxRulePack& pack, const std::string& file) {
    const Json written = pack.toJson();
    Json rewritten;
    try {
      rewritten = TaxRulePack::fromJson(written).toJson();
    } catch (const std::exception& failure) {
      error(file, std::string("the pack's written form does not read back: ") + failure.what());
      return;
    }
    if (written == rewritten) return;
    const Json changes = Json::diff(written, rewritten);
    const std::string at = changes.empty() ? "" : changes.front().value("path", "");
    error(file, "the pack's written form, read back and written again, differs at \"" + at + "\"");
  }

  void checkManifestAgainstFolders() {
    std::set<std::string> withPacks;
    for (const JurisdictionFolder& folder : folders_) {
      if (!folder.yearFiles.empty()) withPacks.insert(folder.key().storageKey());
    }
    std::set<std::string> listed;
    const auto requirePacks = [&](const TaxJurisdictionKey& key) {
      listed.insert(key.storageKey());
      if (withPacks.contains(key.storageKey())) return;
      error("manifest.json",
            "lists " + key.storageKey() + ", but " + place(repository_.jurisdictionFolder(key)) + " holds no packs");
    };
    for (const TaxJurisdictionKey& key : manifest_->jurisdictions) requirePacks(key);
    for (const LocalTaxJurisdictionEntry& entry : manifest_->localJurisdictions) requirePacks(entry.key);
    for (const JurisdictionFolder& folder : folders_) {
      const std::string key = folder.key().storageKey();
      if (!listed.contains(key)) error(folder.place, key + " is not listed in manifest.json");
    }
  }

  // Runs the packs a household of the folder's jurisdiction uses in `year` on the sample
  // households. Packs that did not read were reported already; a locality the manifest does not
  // list is never taxed, and that was reported too.
  void dryRun(const JurisdictionFolder& folder, int64_t year, const std::string& file) {
    const TaxJurisdictionKey key = folder.key();
    const auto unreadable = [&](const TaxJurisdictionKey& used) {
      return unreadable_.contains({used.storageKey(), year});
    };
    if (unreadable(key) || unreadable(TaxJurisdictionKey::normalized("US", std::nullopt))) return;
    if (folder.locality) {
      if (unreadable(TaxJurisdictionKey::normalized("US", folder.region)) || !manifest_ ||
          !repository_.supports(folder.region, folder.locality)) {
        return;
      }
    }
    // One line per distinct failure, naming the statuses it shows under.
    std::vector<std::pair<std::string, std::string>> failures;  // message, statuses
    for (const TaxFilingStatus status : allTaxFilingStatuses) {
      for (const double scale : {1.0, 20.0}) {
        ++report_.dryRuns;
        try {
          sampleHousehold(year, status, folder, scale).calculate(repository_);
        } catch (const std::exception& failure) {
          const std::string message = failure.what();
          const auto same =
              std::find_if(failures.begin(), failures.end(), [&](const auto& known) { return known.first == message; });
          if (same == failures.end()) {
            failures.emplace_back(message, configKey(status));
          } else {
            same->second += ", " + std::string(configKey(status));
          }
          break;
        }
      }
    }
    for (const auto& [message, statuses] : failures) {
      error(file, "taxing a sample household filing " + statuses + " fails: " + message);
    }
  }

  static std::vector<fs::directory_entry> sortedEntries(const fs::path& folder) {
    const fs::directory_iterator first(folder), end;
    std::vector<fs::directory_entry> entries(first, end);
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  std::string place(const fs::path& path) const { return fs::relative(path, base_).generic_string(); }
  std::string place(const fs::directory_entry& entry) const { return place(entry.path()); }

  fs::path base_;
  TaxRulePackRepository repository_;
  std::shared_ptr<const TaxRulePackManifest> manifest_;
  std::vector<JurisdictionFolder> folders_;
  std::set<std::pair<std::string, int64_t>> unreadable_;
  RulePackLintReport report_;
};

}  // namespace

Json RulePackLintReport::summary() const {
  return {{"packs", packs}, {"dryRuns", dryRuns}, {"errors", errors.size()}};
}

RulePackLintReport lintRulePacks(const std::string& folder) {
  if (!std::filesystem::is_directory(folder)) return {.errors = {folder + ": not a folder"}};
  return Linter(folder).run();
}

}  // namespace kestrova::tools
