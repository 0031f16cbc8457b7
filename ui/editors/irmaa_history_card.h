#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "ui/controls/own_echoes.h"
#include "ui/editors/irmaa_history_rows.h"

class QPushButton;
class QVBoxLayout;

namespace kestrova::ui {

class CollapsibleSection;
class TextController;

// The "IRMAA MAGI History" section: up to two prior tax returns, each its year, MAGI and filing
// status, for the Medicare surcharge of the first two projected years. Every accepted edit hands
// the host the plan with the history replaced. The rows are read again when the plan is not one
// the card handed out (a plan of its own coming back after a newer edit changes nothing) and
// its history is neither what they would write nor what the card wrote last: after a discard or
// a change made elsewhere, the stored rows show and no old row is written back.
class IrmaaHistoryCard : public QWidget {
  Q_OBJECT

 public:
  IrmaaHistoryCard(engine::FinancialPlanPtr plan, std::function<void(engine::FinancialPlanPtr)> onSave,
                   QWidget* parent = nullptr);

  void setPlan(engine::FinancialPlanPtr plan);
  CollapsibleSection* section() const { return section_; }
  std::vector<IrmaaHistoryRow> rows() const;
  void addRow();

 private:
  struct Row {
    QPointer<TextController> magi;
    int64_t year;
    engine::TaxFilingStatus filingStatus;
  };

  QWidget* body();
  QWidget* rowWidget(size_t index);
  void readRows();
  void emitRows();
  void refresh();
  int64_t startYear() const;

  engine::FinancialPlanPtr plan_;
  std::function<void(engine::FinancialPlanPtr)> onSave_;
  std::vector<Row> rows_;
  std::vector<engine::IrmaaMagiHistoryEntry> lastEmitted_;
  OwnEchoes<engine::FinancialPlanPtr> echoes_;
  CollapsibleSection* section_ = nullptr;
  QPointer<QVBoxLayout> rowsLayout_;
};

}  // namespace kestrova::ui
