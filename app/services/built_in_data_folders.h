#pragma once

#include <QFuture>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/providers.h"
#include "app/services/built_in_assets.h"
#include "app/store/serial_worker.h"
#include "engine/tax/local_tax_jurisdiction_entry.h"

namespace kestrova::app {

// Where the engine's data folders may come from besides the built-in copies.
struct DataFolderLookups {
  // The source tree's assets/rule_packs and assets/historical_dataset, below the grandparent of
  // the working folder and then below the working folder: development builds only.
  bool searchDevelopmentTree = false;
  std::filesystem::path workingFolder;
};

// Decides which rule-pack folder and historical-dataset folder the engine is given: a folder
// named by TAVORIN_TAX_RULE_PACKS (rule packs only), the development tree, or a copy of the
// built-in assets written into the application-support folder and reused while it still
// matches. The copy is made on a background thread; concurrent callers share one copy in
// progress, and the first path copied is remembered for the life of this object.
class BuiltInDataFolders {
 public:
  BuiltInDataFolders(std::shared_ptr<const BuiltInAssets> assets, std::filesystem::path supportFolder,
                     DataFolderLookups lookups);

  // The rule-pack folder, or none when no source is usable. File-system errors of the copy
  // propagate, and the next call tries again.
  QCoro::Task<std::optional<std::string>> resolveTaxRulePackBaseDirectory();
  // The folder that holds dataset/cpi_data.csv, or none.
  QCoro::Task<std::optional<std::string>> resolveHistoricalDatasetBaseDirectory();

  // Whether every built-in file (by path relative to `target`, "/"-separated) is present byte
  // for byte and no other ".json" file is. Only regular files count: symbolic links are not.
  static bool materializedRulePacksMatch(const std::filesystem::path& target,
                                         const std::map<std::string, std::string>& files);

 private:
  // One copy at a time, remembered once it succeeds.
  struct Guard {
    std::optional<std::string> materialized;
    std::optional<QFuture<std::optional<std::string>>> inProgress;
    uint64_t generation = 0;
  };

  QCoro::Task<std::optional<std::string>> guarded(Guard& guard, std::function<std::optional<std::string>()> copy);
  std::optional<std::string> materializeRulePacks() const;
  std::optional<std::string> materializeDataset() const;
  std::optional<std::filesystem::path> developmentFolder(const std::filesystem::path& relative,
                                                         const std::filesystem::path& marker) const;

  std::shared_ptr<const BuiltInAssets> assets_;
  std::filesystem::path supportFolder_;
  DataFolderLookups lookups_;
  Guard rulePacks_;
  Guard dataset_;
  SerialWorker worker_;
};

// The process's data folders over the built-in assets and the application-support folder.
extern const reactive::Provider<std::shared_ptr<BuiltInDataFolders>> builtInDataFoldersProvider;
// Kept alive: the rule-pack folder, or none.
extern const reactive::FutureProvider<std::optional<std::string>> taxRulePackBaseDirectoryProvider;
// Kept alive: the localities the rule packs list (the engine's default folder when there is none).
extern const reactive::FutureProvider<std::vector<engine::LocalTaxJurisdictionEntry>> localTaxJurisdictionsProvider;

}  // namespace kestrova::app
