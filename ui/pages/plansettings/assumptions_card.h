#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "ui/pages/plansettings/plan_assumption_rates.h"

namespace kestrova::ui {

class CollapsibleSection;
class TextController;

// The "Projection Assumptions" section of the Plan Settings tab: the plan's six market rates as
// percent fields, applied together when one of them is left or submitted, and a reset to the
// product's defaults. The fields keep what is typed until a plan object comes in that the card
// has not filled them from.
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
  void showTexts(const AssumptionRateTexts& texts);
  void applyTyped();
  void reset();
  void fitGroups();
  bool eventFilter(QObject* watched, QEvent* event) override;

  OnSave onSave_;
  engine::FinancialPlanPtr plan_;
  TextController* inflation_;
  TextController* growth_;
  TextController* dividendYield_;
  TextController* cashRate_;
  TextController* bondYield_;
  TextController* bondInterestYield_;
  CollapsibleSection* section_;
  QWidget* groups_ = nullptr;
};

}  // namespace kestrova::ui
