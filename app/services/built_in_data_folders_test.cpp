/*
 * Runs BuiltInDataFolders against real files in a scratch folder, feeding it in-memory assets that
 * count their reads. Paths are remembered inside the object, so a test that needs the state of a
 * newly started process builds another one over the same support folder. The read count tells how
 * many copies ran, since one rule-pack pass over the full fixture reads three assets. The last
 * test takes the same object through the provider container up to the engine's list of localities.
 */
#include "app/services/built_in_data_folders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/store/store_file_test_support.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;
using reactive::testing::waitForOutcome;
using testing::ScratchFolder;

// The leading "assets/" is not part of the folder the resolver looks for, which shows that it is
// matched inside the key and not only at its start.
const std::string packKey = "assets/finance_engine/lib/src/core/tax/rule_packs/";
const std::string datasetKey = "assets/finance_engine/lib/src/core/historical/dataset/";
// Lists the MD locality before the DE one; the last test expects them the other way round, so the
// result cannot simply be in file order.
const std::string manifest = R"({"current_year": 2025, "jurisdictions": [{"country": "US"}], "local_jurisdictions": [
  {"country": "US", "region": "MD", "locality": "BAL", "name": "Baltimore City", "locality_type": "city"},
  {"country": "US", "region": "DE", "locality": "WIL", "name": "Wilmington", "locality_type": "city"}]})";

// Fixture assets that count how often their bytes are read.
class CountingAssets : public AssetsInMemory {
 public:
  using AssetsInMemory::AssetsInMemory;
  // Called on the resolver's worker thread while the test body runs on its own thread, hence the
  // atomic counter; it is mutable because this method is const.
  std::string bytes(const std::string& key) const override {
    ++reads;
    return AssetsInMemory::bytes(key);
  }
  mutable std::atomic<int> reads = 0;
};

// Three keys count as rule packs when the manifest is included: the manifest, the federal pack and
// the MD pack, whose capital ".JSON" must be accepted and kept in the file name. The README is
// below the same folder but is not JSON, and the release notes are JSON but lie outside it.
std::shared_ptr<CountingAssets> fixtureAssets(bool withManifest = true) {
  std::map<std::string, std::string> files = {
      {packKey + "us/federal/2025.json", R"({"year": 2025})"},
      {packKey + "us/state/md/2025.JSON", R"({"region": "MD"})"},
      {packKey + "README.md", "not a pack"},
      {packKey, "an empty relative path"},
      {datasetKey + "cpi_data.csv", "year,cpi\n2020,1\n"},
      {datasetKey + "financial_performance_data.csv", "year,return\n2020,0.1\n"},
      {"assets/release_notes/releases.json", "{}"},
  };
  if (withManifest) files.emplace(packKey + "manifest.json", manifest);
  return std::make_shared<CountingAssets>(std::move(files));
}

// Keeps TAVORIN_TAX_RULE_PACKS unset around each test, whatever the runner's environment.
class DataFoldersTest : public ::testing::Test {
 protected:
  // Saves the value before unsetting it, so that the destructor can put the runner's own setting
  // back.
  DataFoldersTest() {
    if (const char* value = std::getenv("TAVORIN_TAX_RULE_PACKS")) saved_ = value;
    ::unsetenv("TAVORIN_TAX_RULE_PACKS");
  }
  ~DataFoldersTest() override {
    if (saved_)
      ::setenv("TAVORIN_TAX_RULE_PACKS", saved_->c_str(), 1);
    else
      ::unsetenv("TAVORIN_TAX_RULE_PACKS");
  }

  // The order of these members matters: `support` is built from `scratch`, and `packs` from
  // `support`.
  ScratchFolder scratch;
  fs::path support = scratch.path("support");
  fs::path packs = support / "tavorin_tax_rule_packs";
  std::shared_ptr<CountingAssets> assets = fixtureAssets();

  // Reads `assets` at the time of the call, so a test can replace the fixture and then build a
  // resolver over the new one. The returned temporary is constructed directly in the caller's
  // variable, so no move is needed.
  BuiltInDataFolders folders(DataFolderLookups lookups = {}) { return BuiltInDataFolders(assets, support, lookups); }

  static std::optional<std::string> rulePackFolder(BuiltInDataFolders& folders) {
    return waitForOutcome(folders.resolveTaxRulePackBaseDirectory()).value();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(DataFoldersTest, AFreshCopyHoldsTheJsonPacksAndTwoConcurrentCallersShareIt) {
  BuiltInDataFolders shared = folders();
  auto both = [&]() -> QCoro::Task<std::pair<std::optional<std::string>, std::optional<std::string>>> {
    // A QCoro task starts running when it is created, so the second call is made while the copy
    // started by the first may still be in progress. Awaiting the first before creating the second
    // would test only the remembered path.
    auto first = shared.resolveTaxRulePackBaseDirectory();
    auto second = shared.resolveTaxRulePackBaseDirectory();
    co_return std::pair{co_await first, co_await second};
  };
  const auto [first, second] = waitForOutcome(both()).value();
  EXPECT_EQ(first, packs.string());
  EXPECT_EQ(second, packs.string());
  EXPECT_EQ(assets->reads.load(), 3);  // manifest.json and two packs, read by one copy
  EXPECT_EQ(ScratchFolder::read(packs / "manifest.json"), manifest);
  EXPECT_EQ(ScratchFolder::read(packs / "us/state/md/2025.JSON"), R"({"region": "MD"})");
  EXPECT_FALSE(fs::exists(packs / "README.md"));

  // Later calls answer from memory without touching the disk.
  fs::remove_all(packs);
  EXPECT_EQ(rulePackFolder(shared), packs.string());
  EXPECT_EQ(assets->reads.load(), 3);
  EXPECT_FALSE(fs::exists(packs));
}

TEST_F(DataFoldersTest, AStaleCopyIsRewrittenOnceAndOtherFilesDoNotCount) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> change;
    bool rewritten;
  };
  // Target of the links below. Its file has the same bytes as the built-in federal pack, so a
  // comparison that followed links would find no difference.
  const fs::path outside = scratch.path("outside");
  fs::create_directories(outside);
  ScratchFolder::write(outside / "2025.json", R"({"year": 2025})");
  const std::vector<Case> cases = {
      {"Unchanged", [](const fs::path&) {}, false},
      {"AnExtraFileOfAnotherKind", [](const fs::path& target) { ScratchFolder::write(target / "notes.txt", "x"); },
       false},
      {"OneChangedByte",
       [](const fs::path& target) { ScratchFolder::write(target / "us/federal/2025.json", R"({"year": 2026})"); },
       true},
      {"OneByteMore",
       [](const fs::path& target) { ScratchFolder::write(target / "us/federal/2025.json", R"({"year": 2025} )"); },
       true},
      {"AnExtraJsonFile", [](const fs::path& target) { ScratchFolder::write(target / "us/extra.Json", "{}"); }, true},
      {"AMissingPack", [](const fs::path& target) { fs::remove(target / "us/state/md/2025.JSON"); }, true},
      {"APackThatIsALinkToAnIdenticalFile",
       [&](const fs::path& target) {
         // The linked pack is skipped, so only two of three files match and the folder is
         // rewritten, although the bytes behind the link are right.
         fs::remove(target / "us/federal/2025.json");
         fs::create_symlink(outside / "2025.json", target / "us/federal/2025.json");
       },
       true},
      {"ALinkToAFolderOutside",
       [&](const fs::path& target) { fs::create_directory_symlink(outside, target / "linked"); }, false},
      {"ALinkToAFolderOutsideAndAMissingPack",
       [&](const fs::path& target) {
         // The link alone would not cause a rewrite. The missing manifest does, and deleting the
         // folder must then remove the link without emptying the folder it points to.
         fs::create_directory_symlink(outside, target / "linked");
         fs::remove(target / "manifest.json");
       },
       true},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Each case starts from no folder at all, so a change made by an earlier case cannot affect
    // it.
    fs::remove_all(support);
    BuiltInDataFolders first = folders();
    ASSERT_EQ(rulePackFolder(first), packs.string());
    testCase.change(packs);
    // Not a JSON file, so the comparison ignores it; it disappears only when the whole folder is
    // deleted.
    ScratchFolder::write(packs / "sentinel.txt", "gone when the folder is rewritten");

    // Has nothing remembered, so it must judge the folder on disk, as a new process would.
    BuiltInDataFolders nextProcess = folders();
    auto both = [&]() -> QCoro::Task<int> {
      auto one = nextProcess.resolveTaxRulePackBaseDirectory();
      auto two = nextProcess.resolveTaxRulePackBaseDirectory();
      co_await one;
      co_await two;
      co_return 0;
    };
    assets->reads = 0;
    waitForOutcome(both()).value();
    // Three in either outcome, because the assets are read in order to compare them, before it is
    // known whether a rewrite is needed. Two separate copies would give six.
    EXPECT_EQ(assets->reads.load(), 3);
    EXPECT_EQ(fs::exists(packs / "sentinel.txt"), !testCase.rewritten);
    EXPECT_TRUE(
        BuiltInDataFolders::materializedRulePacksMatch(packs, {{"manifest.json", manifest},
                                                               {"us/federal/2025.json", R"({"year": 2025})"},
                                                               {"us/state/md/2025.JSON", R"({"region": "MD"})"}}));
    // Deleting never followed a link out of the folder.
    EXPECT_EQ(ScratchFolder::read(outside / "2025.json"), R"({"year": 2025})");
  }
}

// The fixture still holds two JSON packs here, so it is the missing manifest, not an empty
// selection, that yields no folder.
TEST_F(DataFoldersTest, WithoutABuiltInManifestThereIsNoFolderAndNothingIsWritten) {
  assets = fixtureAssets(false);
  BuiltInDataFolders withoutManifest = folders();
  EXPECT_EQ(rulePackFolder(withoutManifest), std::nullopt);
  EXPECT_FALSE(fs::exists(packs));
}

// Blank text, a folder without a manifest and a missing folder must all fall through to the
// built-in copy. The first case writes that copy and the later ones find it matching.
TEST_F(DataFoldersTest, TheEnvironmentFolderCountsOnlyWithAManifest) {
  const fs::path named = scratch.path("named");
  fs::create_directories(named);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  \t", packs.string()},
      {named.string(), packs.string()},
      {scratch.path("missing").string(), packs.string()},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    ::setenv("TAVORIN_TAX_RULE_PACKS", value.c_str(), 1);
    BuiltInDataFolders resolver = folders();
    EXPECT_EQ(rulePackFolder(resolver), expected);
  }
  // The same folder becomes usable once it holds a manifest. The spaces added around its path must
  // be trimmed, or no such folder would be found.
  ScratchFolder::write(named / "manifest.json", manifest);
  ::setenv("TAVORIN_TAX_RULE_PACKS", (" " + named.string() + " ").c_str(), 1);
  BuiltInDataFolders resolver = folders();
  EXPECT_EQ(rulePackFolder(resolver), named.string());
}

TEST_F(DataFoldersTest, TheDevelopmentTreeIsSearchedOnlyWhenAsked) {
  const fs::path tree = scratch.path("tree");
  fs::create_directories(tree / "assets/rule_packs");
  fs::create_directories(tree / "assets/historical_dataset/dataset");
  fs::create_directories(tree / "build/app");
  ScratchFolder::write(tree / "assets/rule_packs/manifest.json", manifest);
  ScratchFolder::write(tree / "assets/historical_dataset/dataset/cpi_data.csv", "year,cpi\n");

  // The grandparent of tree/build/app is `tree`, the first of the two places searched.
  BuiltInDataFolders development = folders({.searchDevelopmentTree = true, .workingFolder = tree / "build/app"});
  EXPECT_EQ(rulePackFolder(development), (tree / "assets/rule_packs").string());
  EXPECT_EQ(waitForOutcome(development.resolveHistoricalDatasetBaseDirectory()).value(),
            (tree / "assets/historical_dataset").string());
  // Here the grandparent lies above the scratch tree, so the match comes from the second place,
  // the working folder itself.
  BuiltInDataFolders fromTheTreeItself = folders({.searchDevelopmentTree = true, .workingFolder = tree});
  EXPECT_EQ(rulePackFolder(fromTheTreeItself), (tree / "assets/rule_packs").string());

  // The working folder is the one that was just found usable, so only the switched-off search
  // explains the built-in copy.
  BuiltInDataFolders release = folders({.searchDevelopmentTree = false, .workingFolder = tree});
  EXPECT_EQ(rulePackFolder(release), packs.string());
}

TEST_F(DataFoldersTest, TheDatasetIsWrittenOnlyWhenAFileIsMissing) {
  const fs::path base = support / "tavorin_historical_dataset";
  BuiltInDataFolders first = folders();
  EXPECT_EQ(waitForOutcome(first.resolveHistoricalDatasetBaseDirectory()).value(), base.string());
  EXPECT_EQ(ScratchFolder::read(base / "dataset/cpi_data.csv"), "year,cpi\n2020,1\n");

  // Both files are still present, so the altered text must survive the next resolve.
  ScratchFolder::write(base / "dataset/cpi_data.csv", "stale");
  BuiltInDataFolders stale = folders();
  EXPECT_EQ(waitForOutcome(stale.resolveHistoricalDatasetBaseDirectory()).value(), base.string());
  EXPECT_EQ(ScratchFolder::read(base / "dataset/cpi_data.csv"), "stale");

  // One missing file causes the whole dataset folder to be rewritten, which is why the altered CPI
  // file has its built-in text again below.
  fs::remove(base / "dataset/financial_performance_data.csv");
  BuiltInDataFolders missing = folders();
  EXPECT_EQ(waitForOutcome(missing.resolveHistoricalDatasetBaseDirectory()).value(), base.string());
  EXPECT_EQ(ScratchFolder::read(base / "dataset/cpi_data.csv"), "year,cpi\n2020,1\n");

  // These assets hold a manifest but no dataset key, so the resolver must return none before it
  // creates any folder.
  assets = std::make_shared<CountingAssets>(std::map<std::string, std::string>{{packKey + "manifest.json", manifest}});
  fs::remove_all(support);
  BuiltInDataFolders none = folders();
  EXPECT_EQ(waitForOutcome(none.resolveHistoricalDatasetBaseDirectory()).value(), std::nullopt);
  EXPECT_FALSE(fs::exists(base));
}

// Guards the copy made in guarded() when it answers from its record. The first look-up fills the
// record and the second is answered from it; if that answer were moved out, the second would still
// be right and the third would be an empty string. One repeat would therefore not be enough.
TEST_F(DataFoldersTest, EveryLaterLookUpOfACopiedFolderAnswersTheSameFolder) {
  BuiltInDataFolders shared = folders();
  const std::string rulePacks = packs.string();
  const std::string dataset = (support / "tavorin_historical_dataset").string();
  for (int lookUp = 1; lookUp <= 5; ++lookUp) {
    EXPECT_EQ(rulePackFolder(shared), rulePacks) << "rule packs, look-up " << lookUp;
    EXPECT_EQ(waitForOutcome(shared.resolveHistoricalDatasetBaseDirectory()).value(), dataset)
        << "dataset, look-up " << lookUp;
  }
}

// Overrides only the folders provider, so the path travels through the real rule-pack and
// jurisdiction providers, and the engine parses the manifest that was copied to disk.
TEST_F(DataFoldersTest, TheLocalJurisdictionsComeFromTheResolvedFolder) {
  reactive::ProviderContainer container{{
      builtInDataFoldersProvider.overrideWithValue(
          std::make_shared<BuiltInDataFolders>(assets, support, DataFolderLookups{})),
  }};
  const auto entries = waitForOutcome(container.readFuture(localTaxJurisdictionsProvider)).value();
  ASSERT_EQ(entries.size(), 2U);
  // DE comes before MD here, the reverse of the manifest.
  EXPECT_EQ(entries[0].name, "Wilmington");
  EXPECT_EQ(entries[1].name, "Baltimore City");
}

}  // namespace
}  // namespace kestrova::app
