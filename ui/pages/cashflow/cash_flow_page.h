#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"
#include "ui/controls/next_turn_call.h"
#include "ui/pages/cashflow/cash_flow_view.h"

class QLabel;
class QVBoxLayout;

namespace kestrova::ui {

class CashFlowSection;
class MetricTile;
class VerdictBlock;

// The Income & Expenses tab of one plan: when spending first outruns income, the income and
// spending of the plan's first year, and a table each of incomes and expenses, where they are
// added, edited and deleted. Every change goes into the plan's draft; the workspace saves it.
// Built once; a change of the draft or the household updates it in place.
class CashFlowPage : public QWidget {
  Q_OBJECT

 public:
  CashFlowPage(app::reactive::ProviderContainer& container, std::string planId, QWidget* parent = nullptr);

  // What the page shows now.
  const std::optional<CashFlowView>& shown() const { return shown_; }
  CashFlowSection* incomes() const { return incomes_; }
  CashFlowSection* expenses() const { return expenses_; }

  // Opens the editor on the item of that id, or on a new item without one.
  void editIncome(const std::optional<std::string>& id);
  void editExpense(const std::optional<std::string>& id);

 private:
  template <typename T>
  void openEditor(const std::optional<std::string>& id);
  template <typename T>
  void upsert(const std::shared_ptr<const T>& item, bool editing);
  template <typename T>
  void remove(const std::string& id);
  void scheduleSync();
  void sync();
  engine::FinancialPlanPtr draft() const;
  std::shared_ptr<const engine::UserAccountContext> household() const;

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  NextTurnCall nextSync_{this, [this] { sync(); }};
  std::optional<CashFlowView> shown_;
  QWidget* column_;
  VerdictBlock* note_;
  MetricTile* incomeTile_ = nullptr;
  MetricTile* expenseTile_ = nullptr;
  QWidget* tiles_ = nullptr;
  QVBoxLayout* tilesSlot_;
  CashFlowSection* incomes_;
  CashFlowSection* expenses_;
};

}  // namespace kestrova::ui
