#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "ui/controls/own_echoes.h"
#include "ui/pages/plansettings/plan_assumption_rates.h"

namespace kestrova::ui {

class CollapsibleSection;
class TextController;

// The "Projection Assumptions" section of the Plan Settings tab: the plan's six market rates as
// percent fields, applied together when one of them is left or submitted, and a reset to the
// product's defaults. The fields show the rates of what the card hands out at once; a plan of its
// own coming back (also after a newer edit) changes no field, and a plan from elsewhere changes
// only the fields of the rates it changed.
class AssumptionsCard : public QWidget {
  Q_OBJECT

 public:
  using OnSave = std::function<void(engine::FinancialPlanPtr)>;

  AssumptionsCard(OnSave onSave, QWidget* parent = nullptr);

  void setPlan(const engine::FinancialPlanPtr& plan);
  CollapsibleSection* section() const { return section_; }

 private:
  struct Field;
  QWidget* body();
  QWidget* group(const QString& title, const std::vector<const Field*>& fields, QWidget* parent);
  void applyTyped();
  void showRates(const AssumptionRateTexts& texts, const std::optional<AssumptionRateTexts>& before);
  void save(const engine::FinancialPlanPtr& plan);
  void reset();
  void fitGroups();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  OnSave onSave_;
  engine::FinancialPlanPtr plan_;
  OwnEchoes<engine::FinancialPlanPtr> echoes_;
  TextController* inflation_;
  TextController* growth_;
  TextController* dividendYield_;
  TextController* cashRate_;
  TextController* bondYield_;
  TextController* bondInterestYield_;
  CollapsibleSection* section_;
  // While the section is unfolded.
  QPointer<QWidget> groups_;
};

}  // namespace kestrova::ui
