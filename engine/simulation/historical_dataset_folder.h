#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/simulation/historical_cpi_dataset.h"
#include "engine/simulation/historical_dividend_yield_index.h"
#include "engine/simulation/historical_growth_index.h"
#include "engine/simulation/historical_performance_dataset.h"
#include "engine/simulation/investment_combo.h"

namespace kestrova::engine {

// A historical dataset folder, which holds dataset/cpi_data.csv and
// dataset/financial_performance_data.csv. Its only state is the absolute folder: the files, and
// the indices built from them, are read once per process and folder and shared by every thread
// as immutable values. A failed read keeps nothing, so the next request reads the file again.
class HistoricalDatasetFolder {
 public:
  // The given folder (trimmed; blank means none), or `defaultDirectory()`, made absolute against
  // the working folder.
  explicit HistoricalDatasetFolder(const std::optional<std::string>& folder = std::nullopt);

  // The first of assets/historical_dataset beside the program and share/kestrova/historical_dataset
  // in its install prefix that holds dataset/cpi_data.csv. Only when `searchDevelopmentTree`: else
  // assets/historical_dataset in a folder above the program, else the one in the working folder.
  // Without any, the folder beside the program, so that a failed read names where it looked.
  static std::string findDefaultDirectory(bool searchDevelopmentTree);
  // findDefaultDirectory, searching the development tree only in development builds; worked out
  // once per process.
  static const std::string& defaultDirectory();

  const std::string& path() const { return path_; }

  // ArgumentError "CPI data file not found: <file>" when the file is missing, else the errors of
  // CpiDataset::parse.
  std::shared_ptr<const CpiDataset> cpi() const;
  // ArgumentError "Financial performance data file not found: <file>" when the file is missing,
  // else the errors of FinancialPerformanceDataset::parse.
  std::shared_ptr<const FinancialPerformanceDataset> performance() const;
  // The growth index of a mix, shared by every mix with the same investmentComboCacheKey.
  std::shared_ptr<const WeightedMonthlyGrowthIndex> weightedGrowthIndex(std::span<const InvestmentCombo> combos) const;
  std::shared_ptr<const MonthlyDividendYieldIndex> dividendYieldIndex() const;

 private:
  std::string path_;
};

}  // namespace kestrova::engine
