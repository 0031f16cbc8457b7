#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/date_anchor.h"
#include "engine/state/user_account_context.h"
#include "ui/controls/bounded_integer_dropdown_field.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/date_picker_field.h"
#include "ui/controls/derived_value.h"
#include "ui/controls/segmented_switch.h"

namespace kestrova::ui {

// Where a retirement-linked date lands relative to the retirement month.
enum class RetirementRelation { before, at, after };

// The start or end date of a plan row: a fixed calendar date ("On date"), or a date linked to a
// household member's retirement ("At retirement", or whole months before or after it), shown
// with the date the link resolves to. It keeps nothing between updates: the owner stores what
// `onChanged` reports and hands it back. Built once; an update that changes nothing leaves
// every part, and the focus, where it is.
class AnchoredDateField : public QWidget {
 public:
  struct Input {
    // The fixed date, or the last resolved date of the link.
    std::optional<engine::DateTime> date;
    std::optional<engine::DateAnchor> anchor;
    // The plan the row belongs to; never null.
    engine::FinancialPlanPtr plan;
    std::optional<engine::UserAccountContext> userContext;
    // The member to link to first (the row's owner).
    std::optional<std::string> preferredUserId;
  };
  // (picked date, none) for a fixed date; (none, none) when cleared; (resolved date or the
  // current date, link) for a link.
  using OnChanged = std::function<void(std::optional<engine::DateTime>, std::optional<engine::RetirementAnchor>)>;
  using ReportError = std::function<void(std::string_view context, const std::exception_ptr& error)>;

  // `label` ("Start date", "End date") is the caption, the prefix of every part's key and the
  // name of the date in the resolver's messages. An unresolvable link goes to `reportError`
  // (the app's error log unless given) once per distinct error.
  AnchoredDateField(const QString& label, Input input, OnChanged onChanged, QWidget* parent = nullptr,
                    ReportError reportError = {});

  void setInput(Input input);

 private:
  struct Resolution {
    std::optional<engine::DateTime> date;
    // The resolver's message when the link cannot be resolved.
    std::optional<std::string> error;
    std::exception_ptr failure;
  };

  Resolution resolve(const engine::RetirementAnchor& link) const;
  std::optional<std::string> defaultUserId() const;
  const std::vector<engine::UserProfile>& users() const;
  void refresh();
  void reportOnce(const Resolution& resolution);
  void emitAnchor(const engine::RetirementAnchor& link);
  void chooseMode(int index);
  void chooseUser(const std::string& userId);
  void chooseRelation(RetirementRelation relation);
  void chooseMonths(int64_t months);
  void pickDate();
  // Runs a user's action; a failure is reported, never let through the event loop.
  void guarded(const std::function<void()>& action);

  QString label_;
  // What a failed action of the user is reported as: "Change Start date".
  std::string changeContext_;
  Input input_;
  OnChanged onChanged_;
  ReportError reportError_;
  std::set<std::string> reportedErrors_;

  SegmentedSwitch* mode_;
  QWidget* datePart_;
  DatePickerField* picker_;
  QToolButton* clear_;
  QWidget* retirementPart_;
  ChoiceDropdown<std::string>* user_;
  ChoiceDropdown<RetirementRelation>* relation_;
  BoundedIntegerDropdownField* months_;
  DerivedValue* resolved_;
  QLabel* noUsers_;
};

}  // namespace kestrova::ui
