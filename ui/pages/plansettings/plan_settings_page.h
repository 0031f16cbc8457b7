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
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"
#include "ui/controls/next_turn_call.h"
#include "ui/controls/own_echoes.h"
#include "ui/pages/plansettings/auto_investment_rows.h"

class QVBoxLayout;

namespace kestrova::ui {

class AssumptionsCard;
class CashPolicyEditor;
class IrmaaHistoryCard;
class PlanMilestonesCard;
class RothConversionCard;
class SocialSecurityCard;
class WithdrawalPolicyCard;
class CollapsibleSection;
class EntryTable;
class TextController;

// The Plan Settings tab of one plan: its name, milestones, market assumptions, cash band, automatic
// investments, withdrawal policy, Social Security, Roth conversions and IRMAA history, each change put into the plan's
// draft at once (the workspace saves or discards it). Built once; a change of the draft, today's finances or the known
// account names updates it in place.
class PlanSettingsPage : public QWidget {
  Q_OBJECT

 public:
  PlanSettingsPage(app::reactive::ProviderContainer& container, std::string planId, QWidget* parent = nullptr);

  PlanMilestonesCard* milestones() const { return milestones_; }
  AssumptionsCard* assumptions() const { return assumptions_; }
  CashPolicyEditor* cashPolicy() const { return cashPolicy_; }
  CollapsibleSection* autoInvestments() const { return autoInvestments_; }
  WithdrawalPolicyCard* withdrawalPolicy() const { return withdrawalPolicy_; }
  SocialSecurityCard* socialSecurity() const { return socialSecurity_; }
  RothConversionCard* rothConversions() const { return rothConversions_; }
  IrmaaHistoryCard* irmaaHistory() const { return irmaaHistory_; }
  // The table of the automatic investments while their section is open.
  EntryTable* autoInvestmentTable() const;

  // Opens the automatic-investment editor on the rule of that id, or on a new rule without one.
  void editAutoInvestment(const std::optional<std::string>& id);

 private:
  QWidget* autoInvestmentBody();
  void showAutoInvestmentRows();
  void saveAutoInvestment(const engine::AutoInvestmentPtr& rule, bool editing, QWidget* form);
  void deleteAutoInvestment(const std::string& id);
  void commitPlanName();
  void saveImmediately(const engine::FinancialPlanPtr& plan);
  void scheduleSync();
  void sync();
  engine::FinancialPlanPtr draft() const;
  std::shared_ptr<const engine::UserAccountContext> household() const;
  engine::CurrentFinancialState today() const;

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  NextTurnCall nextSync_{this, [this] { sync(); }};
  engine::FinancialPlanPtr plan_;
  TextController* name_;
  std::optional<std::string> lastCopiedName_;
  OwnEchoes<std::string> nameEchoes_;
  QVBoxLayout* milestonesSlot_;
  PlanMilestonesCard* milestones_ = nullptr;
  AssumptionsCard* assumptions_;
  CashPolicyEditor* cashPolicy_;
  WithdrawalPolicyCard* withdrawalPolicy_;
  QVBoxLayout* socialSecuritySlot_;
  SocialSecurityCard* socialSecurity_ = nullptr;
  RothConversionCard* rothConversions_;
  QVBoxLayout* irmaaSlot_;
  IrmaaHistoryCard* irmaaHistory_ = nullptr;
  CollapsibleSection* autoInvestments_;
  QPointer<EntryTable> autoInvestmentTable_;
  std::vector<AutoInvestmentRow> autoInvestmentRows_;
};

}  // namespace kestrova::ui
