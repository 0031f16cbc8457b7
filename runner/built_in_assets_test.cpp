#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/reactive/reactive_test_support.h"
#include "app/services/built_in_assets.h"
#include "app/services/built_in_data_folders.h"
#include "app/store/store_file_test_support.h"
#include "source_paths.h"

// The program carries its rule packs, historical dataset and release notes; the app finds them
// under the keys it reads and copies the data folders out byte for byte.
namespace kestrova::runner {
namespace {

namespace fs = std::filesystem;
using app::reactive::testing::waitForOutcome;
using app::testing::ScratchFolder;

const fs::path sourceAssets = KESTROVA_SOURCE_ASSETS;

TEST(BuiltInAssetsTest, TheProgramsDataFoldersAreCopiedOutWhereNoOtherSourceIsAllowed) {
  const auto assets = std::make_shared<app::ResourceAssets>();
  EXPECT_EQ(assets->bytes("assets/release_notes/releases.json"),
            ScratchFolder::read(sourceAssets / "release_notes/releases.json"));

  const ScratchFolder support;
  app::BuiltInDataFolders folders(assets, support.path("support"), app::DataFolderLookups{});
  const auto packs = waitForOutcome(folders.resolveTaxRulePackBaseDirectory()).value();
  ASSERT_TRUE(packs);
  for (const char* file : {"manifest.json", "us/federal/2025.json", "us/state/ca/2025.json"}) {
    EXPECT_EQ(ScratchFolder::read(fs::path(*packs) / file), ScratchFolder::read(sourceAssets / "rule_packs" / file))
        << file;
  }
  const auto dataset = waitForOutcome(folders.resolveHistoricalDatasetBaseDirectory()).value();
  ASSERT_TRUE(dataset);
  EXPECT_EQ(ScratchFolder::read(fs::path(*dataset) / "dataset/cpi_data.csv"),
            ScratchFolder::read(sourceAssets / "historical_dataset/dataset/cpi_data.csv"));
}

}  // namespace
}  // namespace kestrova::runner
