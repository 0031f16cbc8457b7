#pragma once

#include <QString>
#include <functional>
#include <string>

#include "ui/controls/clickable_area.h"

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace kestrova::ui {

class AppCard;

// What a plan's card on the dashboard shows.
struct PlanSummary {
  std::string planId;
  QString name;
  QString dateRange;
  QString currentNetWorth;
  // "Annual income (2026)" and its figure; the same for expenses.
  QString incomeLabel;
  QString income;
  QString expensesLabel;
  QString expenses;

  bool operator==(const PlanSummary&) const = default;
};

// One plan as a card 300 wide: its name, dates and three figures. Clicking it, or Enter or Space,
// opens the plan; hovering it draws a border in the primary colour, which fades in and out over
// 150 ms.
class PlanSummaryCard : public ClickableArea {
  Q_OBJECT

 public:
  static constexpr int cardWidth = 300;

  explicit PlanSummaryCard(std::function<void(const std::string& planId)> onOpen, QWidget* parent = nullptr);

  void setSummary(const PlanSummary& summary);
  const PlanSummary& summary() const { return summary_; }
  bool hovered() const { return hovered_; }
  // How far the hover border has faded in, from 0 to 1, and what fades it.
  double hoverShown() const { return hoverShown_; }
  QVariantAnimation* hoverFade() const { return hoverFade_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* metricRow(QVBoxLayout* column, QWidget* parent, QLabel*& label);
  void setHovered(bool hovered);

  PlanSummary summary_;
  QVBoxLayout* layout_;
  AppCard* card_ = nullptr;
  QLabel* netWorth_ = nullptr;
  QLabel* incomeLabel_ = nullptr;
  QLabel* income_ = nullptr;
  QLabel* expensesLabel_ = nullptr;
  QLabel* expenses_ = nullptr;
  bool hovered_ = false;
  double hoverShown_ = 0;
  QVariantAnimation* hoverFade_;
};

}  // namespace kestrova::ui
