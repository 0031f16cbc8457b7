#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/controls/text_controller.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kestrova::ui {

class BoundedIntegerDropdownField;
template <typename T>
class ChoiceDropdown;

// One member of the household being edited: name, birth year and month, whether it is the
// primary member, and its removal. The name lives in the card's controller; the row shows what
// the card hands it and reports each choice.
class HouseholdMemberRow : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> nameEdited;
    std::function<void(std::optional<int64_t>)> birthYearChosen;
    std::function<void(int64_t)> birthMonthChosen;
    std::function<void()> madePrimary;
    std::function<void()> removeRequested;
  };

  struct Shown {
    std::optional<int64_t> birthYear;
    int64_t birthMonth = 1;
    bool primary = false;
    int64_t currentYear = 0;
  };

  HouseholdMemberRow(const std::string& id, TextController* name, Actions actions, QWidget* parent = nullptr);

  void display(const Shown& shown);

 private:
  TextController* name_;
  QLineEdit* nameEdit_;
  BoundedIntegerDropdownField* birthYear_;
  ChoiceDropdown<int64_t>* birthMonth_;
  QCheckBox* primary_;
  QPushButton* remove_;
};

}  // namespace kestrova::ui
