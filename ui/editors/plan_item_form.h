#pragma once

#include <QLabel>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/services/app_error_log.h"
#include "engine/base/date_time.h"
#include "engine/base/errors.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/date_anchor.h"
#include "engine/state/user_account_context.h"
#include "ui/editors/item_form.h"
#include "ui/editors/plan_item_placement.h"

namespace kestrova::ui {

class AnchoredDateField;

// The plan and household an item form of a plan works against.
struct PlanItemFormContext {
  engine::FinancialPlanPtr plan;
  std::shared_ptr<const engine::UserAccountContext> household;
};

// The start and end of a plan row: dates, and the retirement links they may follow.
struct ItemDates {
  std::optional<engine::DateTime> start;
  std::optional<engine::DateTime> end;
  std::optional<engine::DateAnchor> startAnchor;
  std::optional<engine::DateAnchor> endAnchor;
};

// An item form of a plan (an income, an expense, an automatic investment): besides the item
// form's life cycle, the "Start date" and "End date" fields, which may follow a member's
// retirement, and the line that says when the plan's retirement-linked dates do not resolve.
// A save places the item in a copy of the plan and resolves every link of the plan with it.
class PlanItemForm : public ItemForm {
  Q_OBJECT

 protected:
  PlanItemForm(const QString& key, PlanItemFormContext context, ItemDates dates, std::function<void()> onCancel,
               QWidget* parent);

  // The two date fields, side by side where there is room; built once.
  QWidget* dateFields();
  // The line of the save's problem, shown only while there is one.
  QLabel* errorLine() const { return error_; }
  // The member a new retirement link goes to first; none lets the field choose.
  virtual std::optional<std::string> preferredUserId() const { return std::nullopt; }

  void appendDatesSnapshot(FormSnapshot& snapshot) const;
  void refreshDates();
  const ItemDates& dates() const { return dates_; }
  ItemDates& mutableDates() { return dates_; }
  const PlanItemFormContext& context() const { return context_; }

  // The item as it lands in the plan, its linked dates resolved; none (and the problem shown)
  // when a retirement link of the plan does not resolve.
  template <typename T>
  std::shared_ptr<const T> placedAndResolved(const std::shared_ptr<const T>& item) {
    try {
      const engine::FinancialPlanPtr resolved =
          withAnchorsResolved(withItemPlaced(*context_.plan, item, WhenMissing::append), context_.household.get());
      setProblem(false);
      return itemWithId<T>(*resolved, item->id);
    } catch (const engine::ArgumentError&) {
      app::reportUnexpectedError("Apply retirement-linked dates", std::current_exception());
      setProblem(true);
      return nullptr;
    }
  }

 private:
  void setProblem(bool shown);
  void datesChanged(bool start, std::optional<engine::DateTime> date, std::optional<engine::RetirementAnchor> anchor);

  PlanItemFormContext context_;
  ItemDates dates_;
  QLabel* error_;
  AnchoredDateField* startField_ = nullptr;
  AnchoredDateField* endField_ = nullptr;
};

// An anchor as its JSON text, or empty for none: the snapshot's form of a link.
QString anchorText(const std::optional<engine::DateAnchor>& anchor);
// A date as ISO-8601 text, or empty for none.
QString dateSnapshotText(const std::optional<engine::DateTime>& date);

}  // namespace kestrova::ui
