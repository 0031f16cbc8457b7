#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"
#include "ui/controls/own_echoes.h"
#include "ui/editors/social_security_rows.h"

class QLabel;
class QVBoxLayout;

namespace kestrova::ui {

class BoundedIntegerDropdownField;
class CollapsibleSection;
class DerivedValue;
class TextController;

// The "Social Security" section: when each member claims and the expected monthly benefit in
// today's dollars. Every change hands the host the plan with the members' benefits replaced;
// a plan it handed out coming back (even after a newer edit) leaves the rows as they are, and a
// plan from elsewhere is read into the rows only when its benefits differ from what they would
// write, so the amount being typed stays in place.
class SocialSecurityCard : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    engine::FinancialPlanPtr plan;
    std::shared_ptr<const engine::UserAccountContext> household;
  };

  SocialSecurityCard(Input input, std::function<void(engine::FinancialPlanPtr)> onSave, QWidget* parent = nullptr);

  void setInput(Input input);
  CollapsibleSection* section() const { return section_; }
  const std::vector<SocialSecurityRow>& rows() const { return rows_; }

 private:
  struct RowWidgets {
    std::string userId;
    QPointer<QWidget> row;
    QPointer<BoundedIntegerDropdownField> claimYear;
    QPointer<DerivedValue> claimAge;
    QPointer<TextController> monthly;
    QPointer<QLabel> moved;
  };

  QWidget* body();
  void readRows();
  void buildRows();
  QWidget* rowWidget(size_t index, RowWidgets& widgets);
  void emitRows();
  void refresh();

  Input input_;
  std::function<void(engine::FinancialPlanPtr)> onSave_;
  std::string identityKey_;
  std::vector<SocialSecurityRow> rows_;
  OwnEchoes<engine::FinancialPlanPtr> echoes_;
  // A moved claim year waits to be written once the rows show.
  bool movedPending_ = false;
  CollapsibleSection* section_ = nullptr;
  QPointer<QLabel> noUsers_;
  QPointer<QVBoxLayout> rowsLayout_;
  QPointer<QWidget> hint_;
  std::vector<RowWidgets> rowWidgets_;
};

}  // namespace kestrova::ui
