// The rule packs that ship with the application must all read. Only their shape is checked:
// the amounts change with every yearly data refresh.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/tax/tax_jurisdiction_key.h"
#include "engine/tax/tax_rule_pack_repository.h"
#include "source_paths.h"

namespace kestrova::engine {
namespace {

namespace fs = std::filesystem;

// One pack file, with the jurisdiction and year its place in the folder stands for.
struct ShippedPackFile {
  // Used to label failures; the pack itself is loaded by year and jurisdiction, not by this path.
  std::string path;
  // Empty for federal packs, otherwise the name of the state's folder.
  std::optional<std::string> region;
  // Set only for packs below us/local, where the region is set too.
  std::optional<std::string> locality;
  int64_t year = 0;
};

// Appends an entry for each regular .json file whose whole stem is a number. Anything else in the
// folder, a subfolder included, is recorded as a failure and the scan goes on.
void addYearFiles(const fs::path& folder, const std::optional<std::string>& region,
                  const std::optional<std::string>& locality, std::vector<ShippedPackFile>& files) {
  // The iterator throws when the folder doesn't exist, so us/federal has to be there, while
  // forEachSubfolder accepts an absent state or local folder.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().stem().string();
    int64_t year = 0;
    // from_chars stops at the first character that isn't part of a number and still reports
    // success: "2025-draft" gives 2025 with `end` at the dash. Comparing `end` with the end of the
    // name rejects such files.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), year);
    if (!entry.is_regular_file() || entry.path().extension() != ".json" || error != std::errc() ||
        end != name.data() + name.size()) {
      ADD_FAILURE() << entry.path() << " is not a year's pack and would be ignored";
      continue;
    }
    files.push_back({entry.path().string(), region, locality, year});
  }
}

// Plain files lying beside the subfolders are passed over without a failure.
void forEachSubfolder(const fs::path& folder, const auto& visit) {
  if (!fs::exists(folder)) return;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_directory()) visit(entry.path());
  }
}

// Every <year>.json below us/federal, us/state/<state> and us/local/<state>/<locality>.
std::vector<ShippedPackFile> shippedPackFiles() {
  const fs::path us = fs::path(KESTROVA_RULE_PACKS) / "us";
  std::vector<ShippedPackFile> files;
  addYearFiles(us / "federal", std::nullopt, std::nullopt, files);
  forEachSubfolder(us / "state",
                   [&](const fs::path& state) { addYearFiles(state, state.filename().string(), std::nullopt, files); });
  // Local packs sit one level deeper, so the outer folder gives the region and the inner one the
  // locality.
  forEachSubfolder(us / "local", [&](const fs::path& state) {
    forEachSubfolder(state, [&](const fs::path& locality) {
      addYearFiles(locality, state.filename().string(), locality.filename().string(), files);
    });
  });
  return files;
}

// Goes from the files to the repository: each file found on disk is requested by the year and
// jurisdiction its path implies, and the pack's own content must agree with both.
TEST(ShippedRulePacksTest, EveryPackReadsAsTheJurisdictionAndYearOfItsFile) {
  const TaxRulePackRepository repository(std::string(KESTROVA_RULE_PACKS));
  const std::vector<ShippedPackFile> files = shippedPackFiles();
  // Without this, a wrong root path that yields no files would let the loop pass with nothing
  // tested.
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.path);
    // Catching inside the loop reports a pack that doesn't read and still tries the remaining
    // ones.
    try {
      const auto pack = repository.getRulePack(file.year, file.region, file.locality);
      EXPECT_EQ(pack->year, file.year);
      EXPECT_EQ(pack->jurisdictionKey().storageKey(),
                TaxJurisdictionKey::normalized("US", file.region, file.locality).storageKey());
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

// Goes the other way, from the manifest to the packs, and so notices a jurisdiction that is listed
// but has no readable pack for the manifest's current year. The disk scan can't see that.
TEST(ShippedRulePacksTest, ManifestReadsAndEveryListedJurisdictionHasAPack) {
  const TaxRulePackRepository repository(std::string(KESTROVA_RULE_PACKS));
  try {
    const auto manifest = repository.manifest();
    EXPECT_FALSE(manifest->jurisdictions.empty());
    for (const auto& key : manifest->jurisdictions) {
      SCOPED_TRACE(key.storageKey());
      EXPECT_NO_THROW(repository.getRulePack(key, manifest->currentYear));
    }
    // Local entries are a separate list whose items wrap the key, hence the second loop.
    for (const auto& local : manifest->localJurisdictions) {
      SCOPED_TRACE(local.key.storageKey());
      EXPECT_NO_THROW(repository.getRulePack(local.key, manifest->currentYear));
    }
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
  }
}

}  // namespace
}  // namespace kestrova::engine
