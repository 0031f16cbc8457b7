#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"
#include "ui/controls/own_echoes.h"
#include "ui/editors/milestone_rows.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrova::ui {

class BoundedIntegerDropdownField;
class CollapsibleSection;
class DerivedValue;
template <typename T>
class ChoiceDropdown;

// The "Milestones" section: each member's retirement year and month and longevity age. Every
// accepted choice hands the host a whole new plan whose end follows the longevity ages and
// whose retirement-linked dates are resolved; a choice that breaks a linked date is refused,
// shown and taken back. A member with work incomes that could end at their retirement gets a
// button that asks which of them should, and links those.
class PlanMilestonesCard : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    engine::FinancialPlanPtr plan;
    std::shared_ptr<const engine::UserAccountContext> household;
    engine::DateTime today;
  };

  PlanMilestonesCard(Input input, std::function<void(engine::FinancialPlanPtr)> onSave, QWidget* parent = nullptr);

  void setInput(Input input);
  CollapsibleSection* section() const { return section_; }
  const std::vector<MilestoneRow>& rows() const { return rows_; }
  const QString& error() const { return error_; }

 private:
  struct RowWidgets {
    std::string userId;
    QPointer<QWidget> row;
    QPointer<DerivedValue> age;
    QPointer<BoundedIntegerDropdownField> retirementYear;
    QPointer<ChoiceDropdown<int64_t>> retirementMonth;
    QPointer<DerivedValue> retirementAge;
    QPointer<BoundedIntegerDropdownField> longevity;
    QPointer<QPushButton> link;
  };

  QWidget* body();
  void buildRows();
  QWidget* rowWidget(size_t index, RowWidgets& widgets);
  void save(engine::FinancialPlanPtr plan);
  void choose(const std::string& userId, const std::function<void(MilestoneRow&)>& change);
  QCoro::Task<> linkRowsToRetirement(std::string userId, QString name);
  void refuseLinkedDates();
  void refresh();

  Input input_;
  std::function<void(engine::FinancialPlanPtr)> onSave_;
  std::string identityKey_;
  // The plan's id and its members.
  std::string membersKey_;
  OwnEchoes<engine::FinancialPlanPtr> echoes_;
  std::vector<MilestoneRow> rows_;
  QString error_;
  CollapsibleSection* section_ = nullptr;
  QPointer<QLabel> noUsers_;
  QPointer<QVBoxLayout> rowsLayout_;
  std::vector<RowWidgets> rowWidgets_;
  QPointer<QLabel> errorLabel_;
  QPointer<QLabel> horizon_;
};

}  // namespace kestrova::ui
