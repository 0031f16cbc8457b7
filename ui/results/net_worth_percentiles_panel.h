#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "app/shaping/money_display_mode.h"
#include "engine/simulation/simulation_result.h"
#include "ui/results/net_worth_percentile_model.h"
#include "ui/results/net_worth_percentile_rows.h"

class QLabel;
class QTableView;

namespace kestrova::ui {

// "Final Net Worth Distribution": the net worth at the end of the horizon at each computed
// percentile. The runs standing for the percentiles are ranked once per result and basis. The
// percentiles are a table view's rows, changed in place by label, so the current cell, the
// selection and the page's scroll stay through another result or money mode.
class NetWorthPercentilesPanel : public QWidget {
  Q_OBJECT

 public:
  explicit NetWorthPercentilesPanel(QWidget* parent = nullptr);

  void setInput(std::shared_ptr<const engine::SimulationResult> result, app::MoneyDisplayMode mode);
  const std::vector<NetWorthPercentileRow>& rows() const { return rows_; }
  QTableView* view() const { return view_; }

 private:
  const std::map<int, engine::SimulationRunResult>& rankedRuns(engine::SimulationRunRankingBasis basis);

  std::shared_ptr<const engine::SimulationResult> result_;
  std::map<engine::SimulationRunRankingBasis, std::map<int, engine::SimulationRunResult>> ranked_;
  std::vector<NetWorthPercentileRow> rows_;
  NetWorthPercentileModel model_;
  QLabel* empty_;
  QWidget* content_;
  QLabel* subtitle_;
  QTableView* view_;
};

}  // namespace kestrova::ui
