/*
 * Exercises how a repository locates a folder of tax rule packs, reads its manifest and year
 * files, and shares the parsed results. Most tests write JSON into a temporary folder, build a
 * repository on its path, and check the returned object or the exact error text. Comparing
 * returned pointers shows whether two requests got the same cached object, and rewriting or
 * deleting files after a successful read shows that the disk is no longer consulted. Failed reads
 * must leave nothing behind, so several tests repair a file and ask the same repository again.
 */
#include "engine/tax/tax_rule_pack_repository.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "engine/base/json_document_test_support.h"
#include "engine/tax/tax_configuration_error.h"
#include "engine/tax/temp_rule_pack_folder.h"

namespace kestrova::engine {
namespace {

// The two manifests differ only in current_year, so the year read back tells which version of the
// file was parsed.
constexpr const char* kManifest2025 = R"({"current_year": 2025, "jurisdictions": [{"country": "US"}]})";
constexpr const char* kManifest2026 = R"({"current_year": 2026, "jurisdictions": [{"country": "US"}]})";

TEST(TaxRulePackRepositoryTest, BaseDirectoryIsMadeAbsoluteWithoutResolving) {
  const std::string cwd = std::filesystem::current_path().string();
  // The ".." must survive: the working directory is only put in front, and the path is not
  // shortened to cwd + "/us".
  EXPECT_EQ(TaxRulePackRepository("packs/../us").baseDirectory(), cwd + "/packs/../us");
  EXPECT_EQ(TaxRulePackRepository("/opt/packs").baseDirectory(), "/opt/packs");
  EXPECT_EQ(TaxRulePackRepository(std::string("/opt/given")).baseDirectory(), "/opt/given");
  // Held by reference, not copied, because the last check of this test compares addresses.
  const std::optional<std::string>& fallback = TaxRulePackRepository::defaultDirectory();
  if (fallback) {
    EXPECT_EQ(TaxRulePackRepository().baseDirectory(), TaxRulePackRepository(fallback).baseDirectory());
  } else {
    // Run without TAVORIN_TAX_RULE_PACKS, a build that is not a development build or one whose
    // program and working directory lie outside the source tree.
    EXPECT_EQ(TaxRulePackRepository().baseDirectory(), "");
    // 2025 is a valid year, so the error comes from having no folder, not from the argument.
    EXPECT_THROW(TaxRulePackRepository().getRulePack(2025), MissingTaxRulePackError);
  }
  // Equal addresses prove that both calls return the same stored object; comparing the values
  // would also pass for two separate searches.
  EXPECT_EQ(&TaxRulePackRepository::defaultDirectory(), &fallback) << "worked out once";
}

// Changes the working directory for the life of the object.
class WorkingDirectory {
 public:
  // The initialiser list runs before the body, so previous_ holds the old directory before it is
  // changed.
  explicit WorkingDirectory(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }
  // A copy would restore the directory a second time, possibly after other code has moved on.
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// The environment variable belongs to the whole process, so it is cleared first, lest an inherited
// value answer the searches below, and cleared again at the end for later tests.
TEST(TaxRulePackRepositoryTest, OnlyDevelopmentBuildsLookForPacksBesideTheProgram) {
  ::unsetenv("TAVORIN_TAX_RULE_PACKS");
  EXPECT_EQ(TaxRulePackRepository::findDefaultDirectory(false), std::nullopt);
  // The program's folders are searched first: in a build below the sources they find the sources'
  // packs, in a build elsewhere nothing, and then the working directory's folder counts only with
  // a manifest, however the build was configured.
  const TempRulePackFolder workingDirectory;
  // Creates assets/rule_packs with content but no manifest, so that the folder's mere existence
  // cannot make it count.
  workingDirectory.writeFile("assets/rule_packs/us/README.md", "no manifest here");
  {
    // Lives in an inner block, so the old working directory is back before the temporary folder
    // object is destroyed.
    const WorkingDirectory inside(workingDirectory.path());
    const auto development = TaxRulePackRepository::findDefaultDirectory(true);
    // Either outcome is right here, depending on where the test program was built; a folder that
    // is found must have a manifest, which rules out the temporary one.
    if (development) {
      EXPECT_TRUE(std::filesystem::is_regular_file(*development + "/manifest.json")) << *development;
    }
    workingDirectory.writeFile("assets/rule_packs/manifest.json", kManifest2025);
    const auto withManifest = TaxRulePackRepository::findDefaultDirectory(true);
    // Now at least the working directory qualifies, so an empty result is an error. ASSERT leaves
    // the test at once, because the next line dereferences the result.
    ASSERT_TRUE(withManifest);
    EXPECT_TRUE(std::filesystem::is_regular_file(*withManifest + "/manifest.json")) << *withManifest;
  }

  const TempRulePackFolder folder;
  folder.writeManifest(R"({"current_year": 2025, "jurisdictions": []})");
  ::setenv("TAVORIN_TAX_RULE_PACKS", (" " + folder.path() + " ").c_str(), 1);
  // The variable was set with a space on each side, so equality with the bare path shows that it
  // is trimmed. It counts in both kinds of build.
  EXPECT_EQ(TaxRulePackRepository::findDefaultDirectory(false), folder.path());
  EXPECT_EQ(TaxRulePackRepository::findDefaultDirectory(true), folder.path());
  // A folder without a manifest is passed over.
  ::setenv("TAVORIN_TAX_RULE_PACKS", (folder.path() + "/us").c_str(), 1);
  EXPECT_EQ(TaxRulePackRepository::findDefaultDirectory(false), std::nullopt);
  ::unsetenv("TAVORIN_TAX_RULE_PACKS");
}

TEST(TaxRulePackRepositoryTest, ManifestIsReadOncePerFolderAndShared) {
  const TempRulePackFolder folder;
  folder.writeManifest(kManifest2025);
  // The repository is a temporary and is gone after this statement; the shared pointer keeps the
  // manifest alive.
  const auto first = TaxRulePackRepository(folder.path()).manifest();
  EXPECT_EQ(first->currentYear, 2025);

  // A change on disk is not seen, by this or any other repository on the folder.
  folder.writeManifest(kManifest2026);
  // Compares pointers: a new repository on the same path gets the very object read before,
  // although the file now says 2026. The cache therefore does not belong to a single repository.
  EXPECT_EQ(TaxRulePackRepository(folder.path()).manifest(), first);
  EXPECT_EQ(TaxRulePackRepository(folder.path() + "/").manifest()->currentYear, 2026)
      << "a differently written folder is a different cache key";
}

TEST(TaxRulePackRepositoryTest, ThreadsAskingAtOnceShareOneManifest) {
  const TempRulePackFolder folder;
  folder.writeManifest(kManifest2025);
  // Sized before any thread starts, so the elements never move and each thread writes only its own
  // slot.
  std::vector<std::shared_ptr<const TaxRulePackManifest>> seen(8);
  std::vector<std::thread> threads;
  for (auto& manifest : seen) {
    // The captured reference names the vector's element, not a loop copy, so it stays valid after
    // the loop has gone on.
    threads.emplace_back([&folder, &manifest] { manifest = TaxRulePackRepository(folder.path()).manifest(); });
  }
  // All threads must be joined before the slots are read, or the reads would race with the writes;
  // destroying an unjoined thread would also end the program.
  for (auto& thread : threads) thread.join();
  for (const auto& manifest : seen) EXPECT_EQ(manifest, seen.front());
}

TEST(TaxRulePackRepositoryTest, MissingManifestFailsAndIsRetriedOnNextRequest) {
  const TempRulePackFolder folder;
  // One repository is kept for both requests, so the second can succeed only if the first failure
  // was not remembered.
  const TaxRulePackRepository repository(folder.path());
  try {
    repository.manifest();
    ADD_FAILURE() << "no error for a missing manifest";
  } catch (const MissingTaxRulePackError& error) {
    EXPECT_EQ(std::string(error.what()), "Tax rule pack manifest not found at " + folder.path() + "/manifest.json");
  }
  folder.writeManifest(kManifest2026);
  EXPECT_EQ(repository.manifest()->currentYear, 2026);
}

TEST(TaxRulePackRepositoryTest, InvalidManifestIsAConfigurationError) {
  // Each message is the common prefix plus the cause. The two large numbers fail at different
  // stages: 1e999 exceeds the largest double, about 1.8e308, while 1e300 fits a double but not a
  // 64-bit integer, whose limit is about 9.2e18.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"current_year": 2025})", "Invalid tax rule pack manifest: Tax rule pack manifest missing jurisdictions"},
      // The 18th byte, x, is where the text stops being JSON.
      {R"({"current_year": x})", "Invalid tax rule pack manifest: Invalid JSON at byte 18"},
      {R"({"current_year": 1e999, "jurisdictions": []})", "Invalid tax rule pack manifest: JSON number out of range"},
      {R"({"current_year": 1e300, "jurisdictions": []})",
       "Invalid tax rule pack manifest: Expected a whole number within the 64-bit range for \"current_year\", got "
       "1e+300"},
  };
  for (const auto& c : cases) {
    // A new folder for each case gives each its own path, so no case can meet another's cached
    // result.
    const TempRulePackFolder folder;
    folder.writeManifest(c.text);
    try {
      TaxRulePackRepository(folder.path()).manifest();
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const TaxConfigurationError& error) {
      // The handler also accepts more specific errors, so the cast makes sure that a manifest
      // which exists but is broken is not reported as missing.
      EXPECT_EQ(dynamic_cast<const MissingTaxRulePackError*>(&error), nullptr);
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(TaxRulePackRepositoryTest, ConfigurationErrorsAreStateErrors) {
  const TempRulePackFolder folder;
  // The folder has no manifest, so this is the missing-manifest error, caught here by callers that
  // know only StateError.
  EXPECT_THROW(TaxRulePackRepository(folder.path()).manifest(), StateError);
}

// A pack file with only what the reader requires; `year` is the year written inside.
std::string packText(const std::string& year, const std::string& name = "United States") {
  // The year goes in without quotes, so text such as "-1e300" becomes a JSON number. The name goes
  // between quotes unescaped and must not contain a quote or backslash.
  return R"({"country": "US", "jurisdiction_name": ")" + name + R"(", "year": )" + year +
         R"(, "kind": "federal", "filing_statuses": {"single": {"income_brackets": [{"rate": 0.1}]}},
         "expense_descriptors": {"income_tax": {"label": "Income tax", "id_prefix": "income_tax"}}})";
}

std::string packText(int64_t year, const std::string& name = "United States") {
  return packText(std::to_string(year), name);
}

TEST(TaxRulePackRepositoryTest, AYearWithoutAFileGetsTheNewestPackUnchanged) {
  const TempRulePackFolder folder;
  folder.writeFile("us/federal/2024.json", packText(2024));
  folder.writeFile("us/federal/2025.json", packText(2025));
  const TaxRulePackRepository repository(folder.path());

  EXPECT_EQ(repository.getRulePack(2024)->year, 2024);
  // No 2030 file exists, so the newest pack is returned, and its year stays 2025 instead of being
  // relabelled to the year asked for.
  const auto later = repository.getRulePack(2030);
  EXPECT_EQ(later->year, 2025);
  // Before the oldest pack too, the newest one is taken.
  EXPECT_EQ(repository.getRulePack(2020)->year, 2025);

  // Served from the cache from now on, by every repository on the folder.
  std::filesystem::remove_all(folder.path() + "/us");
  // With the files deleted, only a cached entry can answer, and the pointer must be the one handed
  // out before. The next check reaches the same entry through the overload that takes a
  // jurisdiction key.
  EXPECT_EQ(TaxRulePackRepository(folder.path()).getRulePack(2030), later);
  EXPECT_EQ(repository.getRulePack(TaxJurisdictionKey::normalized("US", std::nullopt), 2030), later);
}

TEST(TaxRulePackRepositoryTest, FindsStateAndLocalPacksByNormalisedCodes) {
  const TempRulePackFolder folder;
  // State packs lie under us/state/<region> and local ones under us/local/<region>/<locality>, in
  // lower case, whatever the case of the codes asked for.
  folder.writeFile("us/federal/2025.json", packText(2025));
  folder.writeFile("us/state/ca/2025.json", packText(2025, "California"));
  folder.writeFile("us/local/ny/nyc/2025.json", packText(2025, "New York City"));
  const TaxRulePackRepository repository(folder.path());

  const auto california = repository.getRulePack(2025, std::string("CA"));
  EXPECT_EQ(california->unindexed->jurisdictionName, "California");
  EXPECT_EQ(repository.getRulePack(2025, std::string(" ca ")), california) << "the same cache entry";
  // There is no us/state/ny folder here, so a local pack is found without a state pack beside it.
  EXPECT_EQ(repository.getRulePack(2025, std::string("ny"), std::string(" Nyc"))->unindexed->jurisdictionName,
            "New York City");
  EXPECT_EQ(repository.getRulePack(2025, std::nullopt, std::string("NYC"))->unindexed->jurisdictionName,
            "United States")
      << "a locality without a state is the federal level";
}

// Codes come from stored and imported documents and become path components.
TEST(TaxRulePackRepositoryTest, CodesThatCouldLeaveTheirFolderAreUnsupportedJurisdictions) {
  const TempRulePackFolder folder;
  folder.writeFile("us/state/ca/2025.json", packText(2025, "California"));
  folder.writeFile("us/local/ny/nyc/2025.json", packText(2025, "New York City"));
  // Sits where an unchecked region ".." would lead: us/state/../2025.json is us/2025.json. If the
  // code were used as a path component, the first case would return "Planted" instead of failing.
  folder.writeFile("us/2025.json", packText(2025, "Planted"));
  const TaxRulePackRepository repository(folder.path());
  // Besides separators and dots, the cases cover a space, a third letter and a digit in the
  // region. The storage key in the message repeats the code as it was given.
  const struct {
    std::string region;
    std::optional<std::string> locality;
    std::string storageKey;
  } cases[] = {
      {"..", std::nullopt, "US-.."},    {"../CA", std::nullopt, "US-../CA"}, {"C/A", std::nullopt, "US-C/A"},
      {"N Y", std::nullopt, "US-N Y"},  {"CAL", std::nullopt, "US-CAL"},     {"C1", std::nullopt, "US-C1"},
      {"NY", "../NYC", "US-NY-../NYC"}, {"NY", "N.Y.C", "US-NY-N.Y.C"},
  };
  for (const auto& c : cases) {
    try {
      repository.getRulePack(2025, c.region, c.locality);
      ADD_FAILURE() << "no error for " << c.storageKey;
    } catch (const UnsupportedTaxJurisdictionError& error) {
      EXPECT_EQ(error.what(), "No tax plugin registered for jurisdiction " + c.storageKey);
    }
  }
  // The same repository still serves ordinary codes, so the refusals above come from the codes and
  // not from the folder.
  EXPECT_EQ(repository.getRulePack(2025, std::string(" ca "))->unindexed->jurisdictionName, "California");
  EXPECT_EQ(repository.getRulePack(2025, std::string("ny"), std::string("nyc"))->unindexed->jurisdictionName,
            "New York City");
}

TEST(TaxRulePackRepositoryTest, AFolderWithoutYearFilesHasNoPacks) {
  const TempRulePackFolder folder;
  // Every file holds a valid pack, so only the name can exclude it: a further extension, no
  // number, zero and a negative year.
  for (const char* name : {"2025.json.bak", "notes.json", "0.json", "-5.json"}) {
    folder.writeFile(std::string("us/state/tx/") + name, packText(2025));
  }
  // A directory with a year file's name must not be taken for the newest pack.
  std::filesystem::create_directories(folder.path() + "/us/state/tx/2026.json");
  const TaxRulePackRepository repository(folder.path());
  // TX has a folder without usable files and NV has no folder at all; both must give the same kind
  // of error.
  for (const char* region : {"TX", "NV"}) {
    try {
      repository.getRulePack(2030, std::string(region));
      ADD_FAILURE() << "no error for " << region;
    } catch (const MissingTaxRulePackError& error) {
      // The message shows the code in upper case within the key but in lower case within the path,
      // as in "US-TX" and "/us/state/tx".
      const std::string lower = region == std::string("TX") ? "tx" : "nv";
      EXPECT_EQ(error.what(), "No tax rule packs found for US-" + std::string(region) + " at " + folder.path() +
                                  "/us/state/" + lower);
    }
  }
}

TEST(TaxRulePackRepositoryTest, RefusesAYearBelowOneBeforeTouchingTheDisk) {
  // This folder is not expected to exist, so looking at the disk first would give a missing-pack
  // error instead of the ArgumentError.
  const TaxRulePackRepository repository("/nonexistent/rule/packs");
  for (const int64_t year : {0, -2025}) {
    try {
      repository.getRulePack(year);
      ADD_FAILURE() << "no error for " << year;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "Year must be positive");
      EXPECT_EQ(error.name(), "year");
    }
  }
}

TEST(TaxRulePackRepositoryTest, ABrokenPackIsReadAgainOnceFixed) {
  const TempRulePackFolder folder;
  const std::string file = folder.path() + "/us/federal/2025.json";
  const TaxRulePackRepository repository(folder.path());
  // The second text is 12 bytes long, so byte 13 is just past its end. In the third, \xC3 opens a
  // two-byte UTF-8 sequence that the closing quote cannot complete; such a file is reported as not
  // found, with its path.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {R"({"country": "US"})", "Invalid tax rule pack for US 2025: Tax rule pack missing \"jurisdiction_name\""},
      {"{\"country\": ", "Invalid tax rule pack for US 2025: Invalid JSON at byte 13"},
      {"\"caf\xC3\"", "Tax rule pack not found for US 2025 at " + file},
      {R"({"country": "US", "jurisdiction_name": "United States", "year": 1e999})",
       "Invalid tax rule pack for US 2025: JSON number out of range"},
      {packText("-1e300"),
       "Invalid tax rule pack for US 2025: Expected a whole number within the 64-bit range for \"year\", got -1e+300"},
  };
  // All cases use one repository and one year, so each message can appear only if the failure
  // before it was not cached.
  for (const auto& c : cases) {
    folder.writeFile("us/federal/2025.json", c.text);
    try {
      repository.getRulePack(2025);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const TaxConfigurationError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  folder.writeFile("us/federal/2025.json", "[]");
  // Valid JSON whose top level is not an object surfaces as a TypeError, unlike the cases above.
  EXPECT_THROW(repository.getRulePack(2025), TypeError);

  folder.writeFile("us/federal/2025.json", packText(2025));
  const auto pack = repository.getRulePack(2025);
  EXPECT_EQ(pack->year, 2025);
  folder.writeFile("us/federal/2025.json", packText(2025, "Changed"));
  // Success, unlike failure, is final: the rewritten name is not seen.
  EXPECT_EQ(repository.getRulePack(2025), pack) << "a file read once is never read again";
}

// A pack or manifest nested beyond the limit is a broken file like any other, also for a reader
// on the stack of a small worker, which following it would overflow.
TEST(TaxRulePackRepositoryTest, DeepFilesAreConfigurationErrorsOnAWorkerSizedStack) {
  const TempRulePackFolder folder;
  const std::string deep = testing::nestedArraysText(100'000);
  folder.writeManifest(R"({"current_year": 2025, "jurisdictions": )" + deep + "}");
  // The pack also lacks jurisdiction_name, yet the error expected is the nesting one, so depth is
  // refused before required fields are checked.
  folder.writeFile("us/federal/2025.json", R"({"country": "US", "filing_statuses": )" + deep + "}");
  const TaxRulePackRepository repository(folder.path());
  // Both reads run inside the callback, because a larger stack could hide a reader that recurses
  // without a limit.
  testing::runOnWorkerStack([&repository] {
    try {
      repository.manifest();
      ADD_FAILURE();
    } catch (const TaxConfigurationError& error) {
      EXPECT_STREQ(error.what(), "Invalid tax rule pack manifest: JSON nested deeper than 512 levels");
    }
    try {
      repository.getRulePack(2025);
      ADD_FAILURE();
    } catch (const TaxConfigurationError& error) {
      EXPECT_STREQ(error.what(), "Invalid tax rule pack for US 2025: JSON nested deeper than 512 levels");
    }
  });
}

TEST(TaxRulePackRepositoryTest, SupportsWhatTheManifestLists) {
  // Only a manifest is written and no pack files, so support is answered from the manifest's lists
  // alone.
  const TempRulePackFolder folder;
  folder.writeManifest(
      R"({"current_year": 2025, "jurisdictions": [{"country": "US"}, {"country": "US", "region": "CA"}],
    "local_jurisdictions": [{"country": "US", "region": "NY", "locality": "NYC", "name": "New York City",
                             "locality_type": "city"}]})");
  const TaxRulePackRepository repository(folder.path());
  EXPECT_TRUE(repository.supports());
  EXPECT_TRUE(repository.supports(std::string(" ca")));
  // New York is listed only together with a locality, which does not make the state itself
  // supported.
  EXPECT_FALSE(repository.supports(std::string("NY")));
  EXPECT_TRUE(repository.supports(std::string("ny"), std::string("nyc")));
  EXPECT_FALSE(repository.supports(std::string("CA"), std::string("NYC")));
  // Differs from getRulePack, which answers a locality without a state with the federal pack.
  EXPECT_FALSE(repository.supports(std::nullopt, std::string("NYC")));
}

}  // namespace
}  // namespace kestrova::engine
