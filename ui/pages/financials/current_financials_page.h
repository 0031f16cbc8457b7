#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "ui/controls/next_turn_call.h"
#include "ui/controls/owner_selector.h"
#include "ui/controls/reporting_failure.h"
#include "ui/pages/financials/current_financials_rows.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace kestrova::ui {

class AccountCard;
class MetricTile;

// Today's cash accounts, investment accounts, real assets and debts with their totals. There is
// no draft: every change is saved at once as today's state and today's history snapshot, each
// worked out from the state stored when its save runs, so quick changes never undo one another.
// Deleting an account first shows what every plan loses, then removes it from the state and the
// plans together. The shown balances can also be recorded as the snapshot of another day.
class CurrentFinancialsPage : public QWidget {
  Q_OBJECT

 public:
  explicit CurrentFinancialsPage(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);
  ~CurrentFinancialsPage() override;

  // Renders what the containers hold now; the watchers call it once per turn of the event loop.
  void sync();

 private:
  enum class Card { cash, investment, asset, debt };

  QWidget* buildContent();
  QWidget* buildBanner();
  void scheduleSync();
  void showError();
  void renderState(const engine::CurrentFinancialState& state);

  void editCash(const engine::SavingAccountPtr& account);
  void editInvestment(const engine::InvestmentAccountPtr& account);
  void editAsset(const engine::AssetPtr& asset);
  void editDebt(const engine::DebtPtr& debt);
  void openEditor(QWidget* form, const QString& itemLabel, const std::optional<std::string>& itemName);
  // Closes the form's dialog at once and saves; the message follows the save.
  void saveAndClose(QWidget* form, app::CurrentFinancialsChange change, const QString& message, const char* action);
  void save(app::CurrentFinancialsChange change, const QString& message, const char* action);
  void deleteAccount(const QString& accountLabel, const std::string& accountId, const std::string& accountName);
  void saveSnapshotForAnotherDay();

  QCoro::Task<> saveState(app::CurrentFinancialsChange change, QString message);
  QCoro::Task<> confirmDeleteAccount(QString accountLabel, std::string accountId, QString accountName);
  QCoro::Task<> confirmAndRecordSnapshotForDay(QDate day);

  // Logs the failure under the action and tells the user, while the page is there.
  FailureReport reportFailure(const char* action);
  app::CurrentFinancialStatePtr shownState() const;
  PlanOwnerOptions ownerOptions() const;
  QDate today() const;

  app::reactive::ProviderContainer& container_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  NextTurnCall nextSync_{this, [this] { sync(); }};
  QStackedLayout* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* errorSlot_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* callout_ = nullptr;
  QLabel* savingTo_ = nullptr;
  MetricTile* totalAssets_ = nullptr;
  MetricTile* debtsTotal_ = nullptr;
  MetricTile* netWorth_ = nullptr;
  std::array<AccountCard*, 4> cards_{};
};

}  // namespace kestrova::ui
