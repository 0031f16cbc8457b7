#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/plan/financial_assumption_generator.h"
#include "engine/simulation/historical_dataset_folder.h"
#include "engine/simulation/historical_dividend_yield_generator.h"
#include "engine/simulation/historical_window_mapping.h"
#include "engine/simulation/investment_combo.h"

namespace kestrova::engine {

// What the stock and bond generators share: a mix of return columns and the annualised return of
// that mix over the months a period's window samples.
//
// Belongs to one run on one thread: it shares the path's lookup hint.
class HistoricalBasePerformanceGenerator : public FinancialAssumptionGenerator {
 public:
  // The annualised growth of the mix over the path months startK to endK; 0 when the product of
  // the monthly factors is not positive. ArgumentError "Invalid period: startK must not be after
  // endK" when endK is before startK.
  double computePortfolioReturn(int64_t startK, int64_t endK) const;

 protected:
  // Checks the combos (validateInvestmentCombos) and reads the folder's performance file (its
  // errors stop the construction). ArgumentError when a combo's column is not in the file
  // ("Historical financial performance dataset has no \"<column>\" column") or has no value at
  // all ("... has no values in column \"<column>\""): such a mix would silently earn nothing.
  HistoricalBasePerformanceGenerator(std::vector<InvestmentCombo> combos, std::shared_ptr<HistoricalPath> path,
                                     const DateTime& startDate, const HistoricalDatasetFolder& folder);

  const HistoricalWindowMapping& windowMapping() const { return mapping_; }

 private:
  HistoricalWindowMapping mapping_;
  std::vector<InvestmentCombo> combos_;
  std::shared_ptr<const WeightedMonthlyGrowthIndex> index_;
};

// Capital growth: the stock mix's total return with the run's dividend yield taken out,
// (1 + R) / (1 + y / 12)^12 - 1.
class HistoricalCapitalGrowthRateGenerator final : public HistoricalBasePerformanceGenerator {
 public:
  HistoricalCapitalGrowthRateGenerator(std::vector<InvestmentCombo> combos, std::shared_ptr<HistoricalPath> path,
                                       const DateTime& startDate, const HistoricalDatasetFolder& folder,
                                       std::shared_ptr<HistoricalDividendYieldGenerator> dividendYield);

  // StateError "Historical monthly dividend factor must be positive, got annual yield <y>" when
  // 1 + y / 12 is not positive.
  FinancialAssumption generate(const DateTime& date, const TimeSpan& timeSpan) override;
  AssumptionKind assumptionType() const override { return AssumptionKind::capitalGrowthRate; }

 private:
  std::shared_ptr<HistoricalDividendYieldGenerator> dividendYield_;
};

// The bond mix's total return.
class HistoricalBondYieldGenerator final : public HistoricalBasePerformanceGenerator {
 public:
  HistoricalBondYieldGenerator(std::vector<InvestmentCombo> combos, std::shared_ptr<HistoricalPath> path,
                               const DateTime& startDate, const HistoricalDatasetFolder& folder)
      : HistoricalBasePerformanceGenerator(std::move(combos), std::move(path), startDate, folder) {}

  FinancialAssumption generate(const DateTime& date, const TimeSpan& timeSpan) override;
  AssumptionKind assumptionType() const override { return AssumptionKind::bondYield; }
};

}  // namespace kestrova::engine
