#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "engine/solver/quick_plan_inputs.h"
#include "ui/pages/solver/solver_page_inputs.h"
#include "ui/pages/solver/solver_plan_question_form.h"

class QPushButton;

namespace kestrova::ui {

class DerivedValue;
class DisclosureSection;
class SolverNumberField;

// How markets are modelled for the question, with what the rows read from.
struct SolverMarketMode {
  bool quick = false;
  bool steady = false;
  bool historical = false;
  bool random = false;
  bool forReturn = false;
};

// "Portfolio and market assumptions": for quick numbers, the stock, bond and cash mix and the
// market rates as fields; for a saved plan, the rates it holds, read-only, with buttons to the
// plan's own pages. Which rows show follows how markets are modelled: steady rates, market
// history or random rates.
class SolverMarketAssumptionsPanel : public QWidget {
  Q_OBJECT
 public:
  SolverMarketAssumptionsPanel(app::reactive::ProviderContainer& container, OpenPlanTab openTab,
                               QWidget* parent = nullptr);
  void render(const SolverPageInputs& inputs);

 private:
  // One row: a field for quick numbers, a read-only value for a plan.
  struct Row {
    std::function<bool(const SolverMarketMode&)> visible;
    SolverNumberField* field = nullptr;
    DerivedValue* value = nullptr;
    std::function<double(const SolverPageInputs&, const SolverMarketMode&)> read;
    std::string touchedKey;
  };
  void addRate(const QString& key, const QString& label, std::function<bool(const SolverMarketMode&)> visible,
               std::function<double(const SolverPageInputs&, const SolverMarketMode&)> read,
               std::function<void(app::SolverDraft&, double)> write, const std::string& touchedKey);
  void addHistorical(const QString& label, std::function<bool(const SolverMarketMode&)> visible);
  void write(const std::function<void(app::SolverDraft&, double)>& change, double rate, const std::string& key);

  app::reactive::ProviderContainer& container_;
  OpenPlanTab openTab_;
  app::SolverDraft draft_;
  std::string planId_;
  DisclosureSection* section_;
  QWidget* rowsHost_;
  std::vector<Row> rows_;
  SolverNumberField* stockGrowth_ = nullptr;
  SolverNumberField* volatility_ = nullptr;
  DerivedValue* planStockGrowth_ = nullptr;
  DerivedValue* planVolatility_ = nullptr;
  SolverNumberField* bondYield_ = nullptr;
  SolverNumberField* bondInterest_ = nullptr;
  QPushButton* editSimulation_;
  QPushButton* editPlan_;
};

SolverMarketMode solverMarketMode(const app::SolverDraft& draft, bool quick);
// "60/30/10 stocks/bonds/cash · steady annual rates" and the like.
QString solverMarketSummary(const app::SolverDraft& draft, const SolverMarketMode& mode);
// The quick allocation after one share is set to `fraction`, the others moved so it stays whole.
engine::QuickPlanAllocation updatedAllocation(const std::optional<engine::QuickPlanAllocation>& stored,
                                              const std::string& key, double fraction);

}  // namespace kestrova::ui
