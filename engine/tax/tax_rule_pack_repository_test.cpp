#include "engine/tax/tax_rule_pack_repository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "engine/tax/tax_configuration_error.h"
#include "engine/tax/temp_rule_pack_folder.h"

namespace kestrova::engine {
namespace {

constexpr const char* kManifest2025 = R"({"current_year": 2025, "jurisdictions": [{"country": "US"}]})";
constexpr const char* kManifest2026 = R"({"current_year": 2026, "jurisdictions": [{"country": "US"}]})";

TEST(TaxRulePackRepositoryTest, BaseDirectoryIsMadeAbsoluteWithoutResolving) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(TaxRulePackRepository("packs/../us").baseDirectory(), cwd + "/packs/../us");
  EXPECT_EQ(TaxRulePackRepository("/opt/packs").baseDirectory(), "/opt/packs");
  EXPECT_EQ(TaxRulePackRepository(std::nullopt, "/opt/default").baseDirectory(), "/opt/default");
  EXPECT_EQ(TaxRulePackRepository(std::string("/opt/given"), "/opt/default").baseDirectory(), "/opt/given");
}

TEST(TaxRulePackRepositoryTest, ManifestIsReadOncePerFolderAndShared) {
  const TempRulePackFolder folder;
  folder.writeManifest(kManifest2025);
  const auto first = TaxRulePackRepository(folder.path()).manifest();
  EXPECT_EQ(first->currentYear, 2025);

  // A change on disk is not seen, by this or any other repository on the folder.
  folder.writeManifest(kManifest2026);
  EXPECT_EQ(TaxRulePackRepository(folder.path()).manifest(), first);
  EXPECT_EQ(TaxRulePackRepository(folder.path() + "/").manifest()->currentYear, 2026)
      << "a differently written folder is a different cache key";
}

TEST(TaxRulePackRepositoryTest, ThreadsAskingAtOnceShareOneManifest) {
  const TempRulePackFolder folder;
  folder.writeManifest(kManifest2025);
  std::vector<std::shared_ptr<const TaxRulePackManifest>> seen(8);
  std::vector<std::thread> threads;
  for (auto& manifest : seen) {
    threads.emplace_back([&folder, &manifest] { manifest = TaxRulePackRepository(folder.path()).manifest(); });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& manifest : seen) EXPECT_EQ(manifest, seen.front());
}

TEST(TaxRulePackRepositoryTest, MissingManifestFailsAndIsRetriedOnNextRequest) {
  const TempRulePackFolder folder;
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
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"current_year": 2025})", "Invalid tax rule pack manifest: Tax rule pack manifest missing jurisdictions"},
      // The 18th byte, x, is where the text stops being JSON.
      {R"({"current_year": x})", "Invalid tax rule pack manifest: Invalid JSON at byte 18"},
  };
  for (const auto& c : cases) {
    const TempRulePackFolder folder;
    folder.writeManifest(c.text);
    try {
      TaxRulePackRepository(folder.path()).manifest();
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const TaxConfigurationError& error) {
      EXPECT_EQ(dynamic_cast<const MissingTaxRulePackError*>(&error), nullptr);
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(TaxRulePackRepositoryTest, ConfigurationErrorsAreStateErrors) {
  const TempRulePackFolder folder;
  EXPECT_THROW(TaxRulePackRepository(folder.path()).manifest(), StateError);
}

}  // namespace
}  // namespace kestrova::engine
