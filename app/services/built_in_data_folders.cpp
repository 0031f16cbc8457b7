/*
 * Finds the tax rule-pack and historical-dataset folders for the finance engine, and writes them
 * from the built-in assets when no other source is usable. A resolve call first checks the places
 * that need no copying, then enters guarded(), which runs a materialize function on the worker
 * thread and remembers the path it returns. That function selects assets by key, compares them
 * with the folder on disk, and deletes and rewrites the folder when it does not fit. The Guard
 * records have no lock and are touched only by the coroutines, so calls and their resumptions must
 * stay on one thread.
 */
#include "app/services/built_in_data_folders.h"

#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "app/reactive/ref.h"
#include "app/services/application_support_folder.h"
#include "engine/api/finance_engine_api.h"
#include "engine/base/errors.h"
#include "engine/base/text.h"

namespace kestrova::app {

namespace {

namespace fs = std::filesystem;

// The asset keys of the built-in rule packs and dataset contain these folders.
constexpr std::string_view rulePackKeyFolder = "finance_engine/lib/src/core/tax/rule_packs/";
// Both key folders must be written in lower case, because assetsBelow() looks for them in a
// lowered copy of the key; a capital letter here would match nothing.
constexpr std::string_view datasetKeyFolder = "finance_engine/lib/src/core/historical/dataset/";
// Folder names below the support folder. Renaming one makes the next run write a new copy and
// leaves the old folder where it is.
constexpr const char* rulePackFolderName = "tavorin_tax_rule_packs";
constexpr const char* datasetFolderName = "tavorin_historical_dataset";
constexpr const char* cpiFile = "cpi_data.csv";
constexpr const char* performanceFile = "financial_performance_data.csv";

// Works byte by byte, so the result has the same length as `text` and a position found in it is
// valid in the original too; assetsBelow() relies on that. The lambda takes unsigned char because
// std::tolower is undefined for negative values.
std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// A relative path that stays inside its folder.
bool staysInside(const std::string& relative) {
  // An absolute path must be refused because `target / relative` would then drop `target`
  // altogether. A ".." part is refused wherever it stands, so even "a/../b.json" is left out.
  const fs::path path(relative);
  if (path.is_absolute()) return false;
  return std::none_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

// The assets whose key contains `keyFolder`, by the part of the key after the last occurrence
// of `lastFolder`; keys are compared without regard to case.
std::map<std::string, std::string> assetsBelow(const BuiltInAssets& assets, std::string_view keyFolder,
                                               std::string_view lastFolder, bool jsonOnly) {
  std::map<std::string, std::string> files;
  for (const std::string& key : assets.keys()) {
    const std::string lower = lowerAscii(key);
    if (lower.find(keyFolder) == std::string::npos) continue;
    if (jsonOnly && !lower.ends_with(".json")) continue;
    // The search runs on the lowered key but the cut is made in the original, so the case of file
    // names is kept: ".../tax/rule_packs/us/state/md/2025.JSON" gives "us/state/md/2025.JSON".
    // rfind() cannot fail here, since both callers pass a `lastFolder` that is the end of their
    // `keyFolder`.
    const std::string relative = key.substr(lower.rfind(lastFolder) + lastFolder.size());
    if (relative.empty() || !staysInside(relative)) continue;
    // When two keys reduce to the same relative path, emplace keeps the first one.
    files.emplace(relative, assets.bytes(key));
  }
  return files;
}

// Does not follow links, so a symbolic link to a folder is not a real folder; a missing path or a
// failed query also gives false.
bool isRealFolder(const fs::path& folder) {
  std::error_code ignored;
  return fs::symlink_status(folder, ignored).type() == fs::file_type::directory;
}

// Unlike isRealFolder(), this follows links, so a linked folder or file is accepted. Errors count
// as "not there".
bool holdsFile(const fs::path& folder, const fs::path& file) {
  std::error_code ignored;
  return fs::is_directory(folder, ignored) && fs::is_regular_file(folder / file, ignored);
}

// Deletes `folder` with its contents; a symbolic link is removed itself, never followed.
void removeFolder(const fs::path& folder) {
  fs::remove_all(folder);
}

void writeFiles(const fs::path& target, const std::map<std::string, std::string>& files) {
  for (const auto& [relative, bytes] : files) {
    const fs::path file = target / relative;
    fs::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Writes are buffered, so a full disk may show only at the flush; checking the stream before
    // it would miss that. The same check catches a file that could not be opened.
    stream.flush();
    if (!stream) throw fs::filesystem_error("Writing failed", file, std::make_error_code(std::errc::io_error));
  }
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Runs `work` on the worker and hands its result or its exception to the returned future. The
// promise is shared because a QPromise can be moved but not copied, which would make the lambda
// uncopyable as well.
template <typename Result>
QFuture<Result> runOn(SerialWorker& worker, std::function<Result()> work) {
  auto promise = std::make_shared<QPromise<Result>>();
  QFuture<Result> future = promise->future();
  promise->start();
  worker.run([promise, work = std::move(work)] {
    try {
      promise->addResult(work());
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

}  // namespace

BuiltInDataFolders::BuiltInDataFolders(std::shared_ptr<const BuiltInAssets> assets, fs::path supportFolder,
                                       DataFolderLookups lookups)
    : assets_(std::move(assets)), supportFolder_(std::move(supportFolder)), lookups_(std::move(lookups)) {}

// The environment variable and the development tree are checked on every call and never
// remembered, so either one takes precedence even after a built-in copy has been made.
QCoro::Task<std::optional<std::string>> BuiltInDataFolders::resolveTaxRulePackBaseDirectory() {
  if (const char* variable = std::getenv("TAVORIN_TAX_RULE_PACKS")) {
    const std::string folder = engine::trim(variable);
    if (!folder.empty() && holdsFile(folder, "manifest.json")) co_return folder;
  }
  if (auto folder = developmentFolder(fs::path("assets") / "rule_packs", "manifest.json")) co_return folder->string();
  co_return co_await guarded(rulePacks_, [this] { return materializeRulePacks(); });
}

// The CPI file alone marks a development dataset, whereas a materialized copy must also hold the
// performance file.
QCoro::Task<std::optional<std::string>> BuiltInDataFolders::resolveHistoricalDatasetBaseDirectory() {
  if (auto folder = developmentFolder(fs::path("assets") / "historical_dataset", fs::path("dataset") / cpiFile)) {
    co_return folder->string();
  }
  co_return co_await guarded(dataset_, [this] { return materializeDataset(); });
}

std::optional<fs::path> BuiltInDataFolders::developmentFolder(const fs::path& relative, const fs::path& marker) const {
  if (!lookups_.searchDevelopmentTree) return std::nullopt;
  const fs::path working = fs::absolute(lookups_.workingFolder);
  // For the working folder /src/build/app this tries /src/assets/... first and
  // /src/build/app/assets/... second.
  for (const fs::path& base : {working.parent_path().parent_path(), working}) {
    const fs::path candidate = (base / relative).lexically_normal();
    if (holdsFile(candidate, marker)) return candidate;
  }
  return std::nullopt;
}

// Answers from the record, joins the copy in progress or starts a new one. `guard` is a member
// held by reference across the suspension, so this object must outlive the tasks it returns.
QCoro::Task<std::optional<std::string>> BuiltInDataFolders::guarded(Guard& guard,
                                                                    std::function<std::optional<std::string>()> copy) {
  // A copy: QCoro's co_return moves from any non-const lvalue, which would empty the record.
  if (guard.materialized) co_return std::optional<std::string>(guard.materialized);
  if (!guard.inProgress) {
    guard.inProgress = runOn<std::optional<std::string>>(worker_, std::move(copy));
    ++guard.generation;
  }
  // A local handle to the same shared state, because the first waiter to resume resets
  // guard.inProgress while others may still be waiting.
  const QFuture<std::optional<std::string>> copying = *guard.inProgress;
  // Tells this copy from a later one. If copy 1 fails for two waiters, the first clears the record
  // and a retry may start copy 2; the second waiter still holds 1, sees 2 and leaves the new copy
  // alone.
  const uint64_t generation = guard.generation;
  // Every waiter settles the record the same way; the first to resume does it.
  auto settle = [&guard, generation](const std::optional<std::string>& result) {
    if (guard.generation != generation || !guard.inProgress) return;
    guard.inProgress.reset();
    // An empty result is not remembered, so the next call runs the copy again.
    if (result) guard.materialized = result;
  };
  try {
    const std::optional<std::string> result = co_await copying;
    settle(result);
    co_return result;
  } catch (...) {
    settle(std::nullopt);
    throw;
  }
}

// Each path on disk is visited once and counted only if it equals a built-in file, so a count
// equal to files.size() proves that none is missing. File-system errors throw instead of counting
// as a mismatch.
bool BuiltInDataFolders::materializedRulePacksMatch(const fs::path& target,
                                                    const std::map<std::string, std::string>& files) {
  if (!isRealFolder(target)) return false;
  std::size_t matching = 0;
  // By default the iterator does not descend into linked folders, so files behind such a link are
  // neither compared nor counted.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(target)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    if (!lowerAscii(entry.path().filename().string()).ends_with(".json")) continue;
    const auto found = files.find(entry.path().lexically_relative(target).generic_string());
    if (found == files.end()) return false;
    // The size is compared first, so a file is read only when its length already agrees.
    if (entry.file_size() != found->second.size() || readFile(entry.path()) != found->second) return false;
    ++matching;
  }
  return matching == files.size();
}

std::optional<std::string> BuiltInDataFolders::materializeRulePacks() const {
  const std::map<std::string, std::string> files = assetsBelow(*assets_, rulePackKeyFolder, "rule_packs/", true);
  // Tested before the disk is touched: without a manifest, an existing folder is neither used nor
  // deleted.
  if (!files.contains("manifest.json")) return std::nullopt;
  const fs::path target = supportFolder_ / rulePackFolderName;
  if (materializedRulePacksMatch(target, files)) return target.string();
  // The whole folder goes, because overwriting alone would leave a JSON file that is no longer
  // built in, and the match would then fail on every run.
  removeFolder(target);
  fs::create_directories(target);
  writeFiles(target, files);
  if (holdsFile(target, "manifest.json")) return target.string();
  removeFolder(target);
  return std::nullopt;
}

// Judges an existing copy by the presence of its two files, not by their contents, so a changed
// CSV file stays as it is. If the assets supply only one of the two, the folder is written, found
// incomplete and removed again, and the result is none.
std::optional<std::string> BuiltInDataFolders::materializeDataset() const {
  const std::map<std::string, std::string> files = assetsBelow(*assets_, datasetKeyFolder, "dataset/", false);
  if (files.empty()) return std::nullopt;
  const fs::path base = supportFolder_ / datasetFolderName;
  const fs::path data = base / "dataset";
  const auto complete = [&] {
    return isRealFolder(data) && holdsFile(data, cpiFile) && holdsFile(data, performanceFile);
  };
  if (complete()) return base.string();
  removeFolder(data);
  fs::create_directories(data);
  writeFiles(data, files);
  if (complete()) return base.string();
  removeFolder(data);
  return std::nullopt;
}

const reactive::Provider<std::shared_ptr<BuiltInDataFolders>> builtInDataFoldersProvider(
    "builtInDataFoldersProvider", [](reactive::Ref& ref) {
      ref.keepAlive();
#ifdef KESTROVA_DEVELOPMENT_BUILD
      const DataFolderLookups lookups{.searchDevelopmentTree = true, .workingFolder = fs::current_path()};
#else
      const DataFolderLookups lookups{};
#endif
      return std::make_shared<BuiltInDataFolders>(ref.watch(builtInAssetsProvider),
                                                  ref.watch(applicationSupportFolderProvider), lookups);
    });

const reactive::FutureProvider<std::optional<std::string>> taxRulePackBaseDirectoryProvider(
    "taxRulePackBaseDirectoryProvider", [](reactive::Ref& ref) -> QCoro::Task<std::optional<std::string>> {
      ref.keepAlive();
      // The local shared pointer keeps the object alive while this coroutine is suspended in it.
      const std::shared_ptr<BuiltInDataFolders> folders = ref.watch(builtInDataFoldersProvider);
      co_return co_await folders->resolveTaxRulePackBaseDirectory();
    });

const reactive::FutureProvider<std::vector<engine::LocalTaxJurisdictionEntry>> localTaxJurisdictionsProvider(
    "localTaxJurisdictionsProvider",
    [](reactive::Ref& ref) -> QCoro::Task<std::vector<engine::LocalTaxJurisdictionEntry>> {
      ref.keepAlive();
      const std::optional<std::string> folder = co_await ref.watchFuture(taxRulePackBaseDirectoryProvider);
      co_return engine::FinanceEngineApi::listLocalTaxJurisdictions(folder);
    });

}  // namespace kestrova::app
