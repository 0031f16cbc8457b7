/*
 * Builds the controls for one household member and keeps them in step with the values the owner
 * hands over. Choices go out through the callbacks in Actions, and display() brings the resulting
 * state back in. The name takes another path: the line edit and the owner's TextController update
 * each other directly, so display() leaves it alone.
 */
#include "ui/pages/settings/household_member_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "app/plan/document_limits.h"
#include "ui/controls/bounded_integer_dropdown_field.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/flow_layout.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int nameWidth = 220;
constexpr int yearWidth = 120;
constexpr int monthWidth = 150;
// The Birth year list reaches this many years back from the current one.
constexpr int64_t birthYearSpan = 99;

// The names are English whatever the system's locale is, in line with the fixed English labels of
// the row. The stored value is the month's number from 1 to 12, not its place in the list.
std::vector<DropdownEntry<int64_t>> monthEntries() {
  std::vector<DropdownEntry<int64_t>> entries;
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  for (int64_t month = 1; month <= 12; ++month) {
    entries.push_back({month, english.standaloneMonthName(static_cast<int>(month), QLocale::LongFormat)});
  }
  return entries;
}

}  // namespace

// The row keeps a plain pointer to the controller and does not own it, so the controller has to
// stay alive as long as the name can be edited. The object names of the controls start with the
// member's id, which keeps rows apart.
HouseholdMemberRow::HouseholdMemberRow(const std::string& id, TextController* name, Actions actions, QWidget* parent)
    : QWidget(parent), name_(name) {
  const QString key = QStringLiteral("settings-user-") + QString::fromStdString(id);
  setObjectName(key);
  auto* layout = new FlowLayout(Spacing::md, Spacing::sm, this);
  layout->setContentsMargins(0, Spacing::xs, 0, Spacing::xs);

  nameEdit_ = new QLineEdit(name_->text());
  nameEdit_->setObjectName(key + QStringLiteral("-name"));
  nameEdit_->setAccessibleName(QStringLiteral("Name"));
  nameEdit_->setFixedWidth(nameWidth);
  // Within what a backup of the household may hold.
  nameEdit_->setMaxLength(static_cast<int>(app::documentlimits::maxNameCharacters));
  // textEdited comes from typing only, not from setText(), so a text put in by the controller is
  // not reported as an edit. The controller is updated before the callback, so the owner already
  // reads the new name there.
  connect(nameEdit_, &QLineEdit::textEdited, this, [this, edited = actions.nameEdited](const QString& text) {
    name_->setText(text);
    if (edited) edited();
  });
  connect(name_, &TextController::textChanged, nameEdit_, [this](const QString& text) {
    // Without the comparison each typed letter would come back through the controller and
    // setText() would move the cursor to the end.
    if (nameEdit_->text() != text) nameEdit_->setText(text);
  });
  layout->addWidget(labeledField(QStringLiteral("Name"), nameEdit_, this));

  birthYear_ = yearDropdownField({.key = key + QStringLiteral("-birth-year"),
                                  .labelText = QStringLiteral("Birth year"),
                                  .descending = true,
                                  .includeEmptyOption = true,
                                  .keepValueOutsideRange = true,
                                  .width = yearWidth,
                                  .onChanged = actions.birthYearChosen},
                                 this);
  layout->addWidget(birthYear_);

  birthMonth_ = new ChoiceDropdown<int64_t>(QStringLiteral("Birth month"),
                                            [chosen = actions.birthMonthChosen](const std::optional<int64_t>& month) {
                                              // An empty choice is not passed on, because a
                                              // member's month is a plain number with no empty
                                              // state.
                                              if (month && chosen) chosen(*month);
                                            });
  birthMonth_->setObjectName(key + QStringLiteral("-birth-month"));
  birthMonth_->setFixedWidth(monthWidth);
  birthMonth_->setEntries(monthEntries());
  layout->addWidget(labeledField(QStringLiteral("Birth month"), birthMonth_, this));

  primary_ = new QCheckBox(QStringLiteral("Primary"), this);
  primary_->setObjectName(key + QStringLiteral("-primary"));
  primary_->setAccessibleName(QStringLiteral("Primary"));
  primary_->setProperty("textRole", "small");
  // Unticking does nothing: some member is always primary.
  connect(primary_, &QCheckBox::clicked, this, [this, made = actions.madePrimary](bool checked) {
    if (checked && made) made();
    // By the time clicked arrives the box has already lost its tick, so it is put back here.
    if (!checked) primary_->setChecked(true);
  });
  layout->addWidget(primary_);

  remove_ = new QPushButton(QStringLiteral("Remove"), this);
  remove_->setObjectName(key + QStringLiteral("-remove"));
  remove_->setProperty("variant", "text");
  remove_->setToolTip(QStringLiteral("Remove user"));
  remove_->setAccessibleName(QStringLiteral("Remove user"));
  connect(remove_, &QPushButton::clicked, this, [requested = actions.removeRequested] {
    if (requested) requested();
  });
  layout->addWidget(remove_);
}

// Showing a member as primary does not call madePrimary: that callback hangs on clicked, which
// setChecked() does not emit.
void HouseholdMemberRow::display(const Shown& shown) {
  // Both ends belong to the range: with 2026 as the current year and a span of 99 it runs from
  // 1927 to 2026. The bounds are set before the value that is shown within them.
  birthYear_->setBounds(shown.currentYear - birthYearSpan, shown.currentYear);
  birthYear_->setValue(shown.birthYear);
  birthMonth_->setValue(shown.birthMonth);
  if (primary_->isChecked() != shown.primary) primary_->setChecked(shown.primary);
}

}  // namespace kestrova::ui
