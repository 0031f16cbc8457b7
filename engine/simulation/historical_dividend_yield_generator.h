#pragma once

#include <memory>
#include <optional>

#include "engine/plan/financial_assumption_generator.h"
#include "engine/simulation/asked_period.h"
#include "engine/simulation/historical_dataset_folder.h"
#include "engine/simulation/historical_window_mapping.h"

namespace kestrova::engine {

// The stock market's dividend yield over a period: the mean of the monthly yields of the months
// its window samples, or the fallback when none of them has one.
//
// Belongs to one run on one thread: it shares the path's lookup hint and keeps the last yield.
class HistoricalDividendYieldGenerator final : public FinancialAssumptionGenerator {
 public:
  // Reads the folder's performance file (its errors stop the construction); ArgumentError when it
  // has no dividend yield at all.
  HistoricalDividendYieldGenerator(std::shared_ptr<HistoricalPath> path, const DateTime& startDate,
                                   double fallbackDividendYield, const HistoricalDatasetFolder& folder);

  FinancialAssumption generate(const DateTime& date, const TimeSpan& timeSpan) override;
  AssumptionKind assumptionType() const override { return AssumptionKind::dividendYield; }

 private:
  // The period asked for last and its yield: the run's capital growth generator asks for the
  // yield of each period the run asks this one for.
  struct LastPeriod {
    AskedPeriod period;
    double yield;
  };

  double yieldOver(const DateTime& date, const TimeSpan& timeSpan);

  HistoricalWindowMapping mapping_;
  double fallbackDividendYield_;
  std::optional<LastPeriod> last_;
  std::shared_ptr<const MonthlyDividendYieldIndex> index_;
};

}  // namespace kestrova::engine
