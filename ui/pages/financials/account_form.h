#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace kestrova::ui {

class DirtyFormActions;
class PlanOwnerDropdown;
class TextController;
struct OwnerSelection;
struct PlanOwnerOptions;

// A form's values as one comparable list: fixed keys in a fixed order, each with its value's
// text (trimmed field texts, enum names, ids, ISO dates).
using AccountFormSnapshot = std::vector<std::pair<std::string, QString>>;

// What the account and debt forms share: their values count as changed while their snapshot
// differs from the one taken at start, and they end in a "Save" / "Cancel" bar whose "Save" is
// enabled only while changed and savable. Built once: a change updates the shown widgets in
// place. The form never closes its dialog; the host's callbacks do.
class AccountForm : public QWidget {
  Q_OBJECT

 public:
  bool isDirty() const;
  QPushButton* saveButton() const;
  QPushButton* cancelButton() const;

 protected:
  // `key` names the form; its buttons are the key followed by "-save" and "-cancel".
  AccountForm(const QString& key, std::function<void()> onCancel, QWidget* parent);
  ~AccountForm() override;

  // The controller's text without surrounding white space.
  static QString trimmed(const TextController* controller);
  // A text controller the form owns, created with the initial text; its changes count.
  TextController* textController(const QString& initialText);
  QVBoxLayout* column() const { return column_; }
  // The owner drop-down, keyed: a choice is written to `selection`, which the form keeps.
  PlanOwnerDropdown* ownerField(const QString& key, const PlanOwnerOptions& owners, OwnerSelection* selection,
                                QWidget* parent);
  // Called once at the end of the form's constructor: the initial snapshot, the listeners and
  // the save bar.
  void start();
  // After every change of a choice, switch or date.
  void changed();

  virtual AccountFormSnapshot snapshot() const = 0;
  virtual bool canSave() const { return true; }
  virtual void submit() = 0;
  // Sets what the widgets show from the working values; never recreates a text field.
  virtual void refresh() {}
  // What a failure of `submit` is logged as.
  virtual std::string saveContext() const = 0;

 private:
  void save();

  QString key_;
  std::function<void()> onCancel_;
  QVBoxLayout* column_;
  DirtyFormActions* actions_ = nullptr;
  std::vector<TextController*> controllers_;
  AccountFormSnapshot initialSnapshot_;
};

}  // namespace kestrova::ui
