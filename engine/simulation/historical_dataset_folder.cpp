/*
 * Finds a historical dataset folder and hands out its parsed files and the indices built from
 * them. The constructor settles only the absolute path; parsing waits for the first request. Each
 * request locks one process-wide cache, looks up the entry of its path, and reads or builds what
 * is missing there. Results are shared pointers to const values, so callers can go on using them
 * after the lock is released.
 */
#include "engine/simulation/historical_dataset_folder.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/base/errors.h"
#include "engine/base/text.h"

namespace kestrova::engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view cpiFile = "dataset/cpi_data.csv";
constexpr std::string_view performanceFile = "dataset/financial_performance_data.csv";

// Joins with exactly one "/" between the parts.
std::string joinPath(const std::string& first, std::string_view second) {
  const bool firstHasSlash = !first.empty() && first.back() == '/';
  const bool secondHasSlash = !second.empty() && second.front() == '/';
  if (firstHasSlash && secondHasSlash) return first + std::string(second.substr(1));
  if (firstHasSlash || secondHasSlash) return first + std::string(second);
  return first + "/" + std::string(second);
}

// The CPI file alone marks a dataset folder; the performance file is not looked for, and a file
// system error counts as no dataset.
bool holdsDataset(const fs::path& folder) {
  std::error_code ignored;
  return fs::is_regular_file(folder / cpiFile, ignored);
}

std::string absoluteFolder(const std::string& folder) {
  if (fs::path(folder).is_absolute()) return folder;
  return joinPath(fs::current_path().string(), folder);
}

std::optional<std::string> readFile(const std::string& location) {
  std::error_code ignored;
  // Opening a directory as a stream can succeed on Linux, so anything but a regular file is turned
  // away first.
  if (!fs::is_regular_file(location, ignored)) return std::nullopt;
  std::ifstream file(location, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  // For an empty file this sets the fail bit of `text`, not of `file`, so the result is an empty
  // string rather than none, and the parser reports the empty file.
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return std::move(text).str();
}

// What has been read of one folder. Guarded by the cache's mutex, which is held while a file is
// read or an index built, so each is done once even when threads ask at the same time.
struct FolderContents {
  std::shared_ptr<const CpiDataset> cpi;
  std::shared_ptr<const FinancialPerformanceDataset> performance;
  std::map<std::string, std::shared_ptr<const WeightedMonthlyGrowthIndex>> growthIndices;
  std::shared_ptr<const MonthlyDividendYieldIndex> dividendYieldIndex;
};

// One mutex covers all folders, so a slow first read of one folder also holds up requests for
// another.
struct DatasetCache {
  std::mutex mutex;
  std::map<std::string, FolderContents> byFolder;
};

DatasetCache& datasetCache() {
  static DatasetCache cache;
  return cache;
}

// Called with the cache locked.
const std::shared_ptr<const FinancialPerformanceDataset>& loadedPerformance(FolderContents& contents,
                                                                            const std::string& folder) {
  if (contents.performance) return contents.performance;
  const std::string location = joinPath(folder, performanceFile);
  const std::optional<std::string> text = readFile(location);
  if (!text) throw ArgumentError("Financial performance data file not found: " + location);
  // Assigned only once parsing has succeeded: an exception leaves the pointer null, and the next
  // request starts over.
  contents.performance = std::make_shared<const FinancialPerformanceDataset>(FinancialPerformanceDataset::parse(*text));
  return contents.performance;
}

}  // namespace

HistoricalDatasetFolder::HistoricalDatasetFolder(const std::optional<std::string>& folder) {
  const std::string given = folder ? trim(*folder) : std::string();
  path_ = absoluteFolder(given.empty() ? defaultDirectory() : given);
}

std::string HistoricalDatasetFolder::findDefaultDirectory(bool searchDevelopmentTree) {
  const fs::path dataset = fs::path("assets") / "historical_dataset";
  std::error_code error;
  // On Linux this link leads to the running program, which frees the search from the working
  // folder. If it cannot be read, programFolder stays empty and the two places relative to the
  // program are skipped.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  const fs::path programFolder = error ? fs::path() : program.parent_path();
  const fs::path besideProgram = programFolder / dataset;
  if (!programFolder.empty()) {
    if (holdsDataset(besideProgram)) return besideProgram.string();
    // A program in /usr/bin looks in /usr/share/kestrova/historical_dataset.
    const fs::path installed = programFolder.parent_path() / "share" / "kestrova" / "historical_dataset";
    if (holdsDataset(installed)) return installed.string();
  }
  // Without a program folder this is a relative path, which the constructor then makes absolute.
  if (!searchDevelopmentTree) return besideProgram.string();
  for (fs::path folder = programFolder; !folder.empty(); folder = folder.parent_path()) {
    if (holdsDataset(folder / dataset)) return (folder / dataset).string();
    // The parent of the root is the root itself, so without this break the climb would not end.
    if (folder == folder.parent_path()) break;
  }
  return absoluteFolder(dataset.string());
}

const std::string& HistoricalDatasetFolder::defaultDirectory() {
#ifdef KESTROVA_DEVELOPMENT_BUILD
  static const std::string folder = findDefaultDirectory(true);
#else
  static const std::string folder = findDefaultDirectory(false);
#endif
  return folder;
}

std::shared_ptr<const CpiDataset> HistoricalDatasetFolder::cpi() const {
  DatasetCache& cache = datasetCache();
  const std::lock_guard lock(cache.mutex);
  // The first request for a path adds an entry of null pointers. A failed read leaves that entry
  // in place, where null still means "not loaded".
  FolderContents& contents = cache.byFolder[path_];
  if (contents.cpi) return contents.cpi;
  const std::string location = joinPath(path_, cpiFile);
  const std::optional<std::string> text = readFile(location);
  if (!text) throw ArgumentError("CPI data file not found: " + location);
  contents.cpi = std::make_shared<const CpiDataset>(CpiDataset::parse(*text));
  return contents.cpi;
}

std::shared_ptr<const FinancialPerformanceDataset> HistoricalDatasetFolder::performance() const {
  DatasetCache& cache = datasetCache();
  const std::lock_guard lock(cache.mutex);
  return loadedPerformance(cache.byFolder[path_], path_);
}

// Nothing removes an index from the map, so each distinct key keeps its index for the rest of the
// process.
std::shared_ptr<const WeightedMonthlyGrowthIndex> HistoricalDatasetFolder::weightedGrowthIndex(
    std::span<const InvestmentCombo> combos) const {
  DatasetCache& cache = datasetCache();
  const std::lock_guard lock(cache.mutex);
  FolderContents& contents = cache.byFolder[path_];
  const std::string key = investmentComboCacheKey(combos);
  if (const auto found = contents.growthIndices.find(key); found != contents.growthIndices.end()) return found->second;
  // Uses loadedPerformance rather than performance(), which would lock the same non-recursive
  // mutex a second time on this thread.
  auto index = std::make_shared<const WeightedMonthlyGrowthIndex>(
      WeightedMonthlyGrowthIndex::build(*loadedPerformance(contents, path_), combos));
  contents.growthIndices.emplace(key, index);
  return index;
}

std::shared_ptr<const MonthlyDividendYieldIndex> HistoricalDatasetFolder::dividendYieldIndex() const {
  DatasetCache& cache = datasetCache();
  const std::lock_guard lock(cache.mutex);
  FolderContents& contents = cache.byFolder[path_];
  if (!contents.dividendYieldIndex) {
    contents.dividendYieldIndex = std::make_shared<const MonthlyDividendYieldIndex>(
        MonthlyDividendYieldIndex::build(*loadedPerformance(contents, path_)));
  }
  return contents.dividendYieldIndex;
}

}  // namespace kestrova::engine
